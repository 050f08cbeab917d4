#include "record/teachermove.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace record {

QString teacherMovesText(const QList<TeacherMove>& moves) {
    QJsonArray array;
    for (const TeacherMove& m : moves)
        array.append(QJsonObject{{QStringLiteral("game"), m.game},
                                 {QStringLiteral("lesson"), m.lesson},
                                 {QStringLiteral("number"), m.number},
                                 {QStringLiteral("since"), double(m.since)}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<TeacherMove> teacherMovesOf(const QString& text) {
    QList<TeacherMove> moves;
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        TeacherMove m;
        m.game = o.value(QStringLiteral("game")).toInt();
        m.lesson = o.value(QStringLiteral("lesson")).toString();
        m.number = o.value(QStringLiteral("number")).toInt();
        m.since = qint64(o.value(QStringLiteral("since")).toDouble());
        if ((m.game == 2 || m.game == 3) && (!m.lesson.isEmpty() || m.number > 0))
            moves << m;
    }
    return moves;
}

std::optional<TeacherMove> teacherMoveOf(const QList<TeacherMove>& moves, int game) {
    for (const TeacherMove& m : moves)
        if (m.game == game)
            return m;
    return std::nullopt;
}

QString teacherMoveTakenKey(int game) {
    return QStringLiteral("path.game%1.teacher").arg(game);
}

int moveIndex(const QList<content::Lesson>& lessons, const TeacherMove& move) {
    for (qsizetype i = 0; i < lessons.size(); ++i)
        if (!move.lesson.isEmpty() && lessons.at(i).name == move.lesson)
            return int(i);
    if (lessons.isEmpty() || move.number < 1)
        return -1;
    return int(std::min<qsizetype>(move.number, lessons.size())) - 1;
}

PathPlacement
withTeacherMove(PathPlacement placement, const std::optional<TeacherMove>& move, qint64 taken,
                const QList<content::Lesson>& lessons,
                const std::function<QHash<QString, QList<RecentAnswer>>(const content::Lesson&)>& answersOf,
                bool* changed) {
    *changed = false;
    if (!move || move->since <= taken)
        return placement;
    const int index = moveIndex(lessons, *move);
    if (index < 0)
        return placement;
    const int reached = pathProgress(lessons, answersOf, placement).reached;
    *changed = true;
    return movedTo(placement, lessons, index, reached, QStringLiteral("teacher"));
}

} // namespace record
