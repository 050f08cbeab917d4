#include "shell/serverpassword.h"

#include "results/pgpass.h"
#include "results/sender.h"
#include "services/message.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {
std::optional<QString> nextAnswer;
} // namespace

ServerPassword::ServerPassword(results::Sender& sender, QString conninfo, std::function<void()> restart,
                               QObject* parent)
    : QObject(parent), m_sender(sender), m_conninfo(std::move(conninfo)), m_restart(std::move(restart)),
      m_timer(new QTimer(this)) {
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ServerPassword::check);
    m_timer->start();
}

void ServerPassword::setNextAnswer(const QString& password) {
    nextAnswer = password;
}

void ServerPassword::check() {
    using Password = results::PgConnection::Password;
    const Password state = m_sender.progress().password;
    if (m_gaveUp || state == Password::Fine || !m_sender.isRunning())
        return;
    // Two asks at most a start: a password refused twice is for the teacher to look at.
    if (m_asked >= 2) {
        m_gaveUp = true;
        return;
    }
    m_timer->stop();
    ++m_asked;
    results::PasswordTarget target;
    const Status known = results::passwordTarget(m_conninfo, &target);
    const QString password = known ? ask(state == Password::Refused) : QString();
    if (password.isEmpty()) {
        m_gaveUp = true;
        return;
    }
    if (const Status saved = results::savePassword(target, password); !saved) {
        Msg::ShowMessage(tr("無法保存密碼：%1").arg(saved.message()), MsgIcon::Exclamation);
        m_gaveUp = true;
        return;
    }
    m_restart();
    m_timer->start();
}

QString ServerPassword::ask(bool refusedBefore) {
    if (nextAnswer) {
        const QString answer = *nextAnswer;
        nextAnswer.reset();
        return answer;
    }
    QDialog dialog;
    dialog.setWindowTitle(tr("學校的成績伺服器"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(refusedBefore ? tr("密碼不對。請再輸入你的密碼：")
                                          : tr("請輸入你的密碼，你的成績就會送到學校的伺服器。\n"
                                               "密碼只保存在你自己的帳戶裏，下次不用再輸入。"));
    text->setWordWrap(true);
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(tr("密碼"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(text);
    layout->addWidget(field);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // A password file holds one line per server: a line end cannot be part of a password there.
    return field->text().remove(u'\n').remove(u'\r');
}
