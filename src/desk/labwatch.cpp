#include "desk/labwatch.h"

#include "results/pgconnection.h"

#include <QMetaObject>
#include <QTimeZone>

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace desk {

Status readLabNow(results::PgConnection& server, LabNow* now) {
    QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone.isEmpty())
        zone = "UTC";
    results::PgRows rows;
    TAMO_RETURN_IF_ERROR(server.exec(labNowStatement(), {zone}, std::chrono::seconds(30), &rows));
    // Per pupil: the game of the last answer, with that game's rounds today.
    QHash<QString, LabRow> byAccount;
    LabNow out;
    for (const QList<QByteArray>& r : std::as_const(rows.rows)) {
        LabRow row;
        row.account = QString::fromUtf8(r[0]);
        row.name = QString::fromUtf8(r[1]);
        row.className = QString::fromUtf8(r[2]);
        row.number = r[3].isNull() ? -1 : r[3].toInt();
        row.game = r[4].toInt();
        row.rounds = r[5].toLongLong();
        row.correct = r[6].toLongLong();
        row.lastReceived = r[7].toDouble();
        row.host = QString::fromUtf8(r[8]);
        out.serverTime = r[9].toDouble();
        auto found = byAccount.find(row.account);
        if (found == byAccount.end() || found->lastReceived < row.lastReceived)
            byAccount.insert(row.account, row);
    }
    out.pupils = byAccount.values();
    std::sort(out.pupils.begin(), out.pupils.end(), [](const LabRow& a, const LabRow& b) {
        if (a.className != b.className)
            return a.className < b.className;
        return a.number != b.number ? a.number < b.number : a.account < b.account;
    });
    *now = std::move(out);
    return Status::ok();
}

LabWatcher::LabWatcher(QString conninfo, QObject* parent, std::chrono::milliseconds refresh)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_refresh(refresh) {
    qRegisterMetaType<desk::LabNow>();
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

LabWatcher::~LabWatcher() {
    m_leaving = true;
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void LabWatcher::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

bool LabWatcher::sleepFor(std::chrono::milliseconds time) {
    pollfd fd = {m_wake[0], POLLIN, 0};
    return ::poll(&fd, 1, int(time.count())) == 0 && !m_leaving;
}

void LabWatcher::run() {
    results::PgConnection server(m_wake[0]);
    const auto say = [this](const Status& status) {
        const QString message = status.message();
        QMetaObject::invokeMethod(
            this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
    };
    while (!m_leaving) {
        if (!server.isOpen()) {
            Status opened = server.open(m_conninfo, std::chrono::seconds(10));
            if (opened)
                opened = server.exec("LISTEN tamo_answer", {}, std::chrono::seconds(10));
            if (!opened) {
                if (m_leaving)
                    return;
                say(opened);
                if (!sleepFor(std::chrono::seconds(5)))
                    return;
                continue;
            }
        }
        LabNow now;
        if (const Status read = readLabNow(server, &now); !read) {
            if (m_leaving)
                return;
            say(read);
            server.close();
            continue;
        }
        QMetaObject::invokeMethod(
            this, [this, now] { emit updated(now); }, Qt::QueuedConnection);
        QList<QByteArray> channels;
        if (const Status waited = server.waitForNotifications(m_refresh, &channels); !waited) {
            if (m_leaving || waited.code() == Status::Code::Cancelled)
                return;
            say(waited);
        }
    }
}

} // namespace desk
