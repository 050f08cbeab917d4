#pragma once

// The school every desk test starts from: classes 4A (amy 陳美美, ben 李小明, cat 張小貓) and 4B (dan 何大文)
// on a throw-away cluster, and a teacher of 4A who signs in with a password.

#include "results/roster.h"
#include "support/pgcluster.h"

#include <QtTest>

namespace deskfixture {

inline void makeSchool(PgCluster& cluster, const QString& teacher, const QString& password) {
    QVERIFY2(cluster.create(), qPrintable(cluster.lastError()));
    QVERIFY2(cluster.init(), qPrintable(cluster.lastError()));
    results::Roster roster;
    QVERIFY(results::parseRoster(
                "班別,學號,帳戶,姓名\n4A,1,amy,陳美美\n4A,2,ben,李小明\n4A,3,cat,張小貓\n4B,1,dan,何大文\n",
                QStringLiteral("roster.csv"), &roster)
                .isOk());
    results::RosterChanges changes;
    QVERIFY(results::applyRoster(cluster.superConninfo(), &roster, {}, &changes).isOk());
    QVERIFY(results::addTeacher(cluster.superConninfo(), teacher, {QStringLiteral("4A")}).isOk());
    QVERIFY(cluster.psql(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(teacher, password)));
}

} // namespace deskfixture
