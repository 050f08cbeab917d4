#pragma once
// Installs itself as the message sink for its lifetime and keeps every message that would have
// been shown, so tests can read them instead of answering dialogs.
#include "services/message.h"
#include <QList>

struct RecordedMessage {
    QString text;
    MsgIcon icon;
    QString caption;
};

class MessageRecorder {
public:
    MessageRecorder() {
        m_previous = Msg::setSink([this](const QString& t, MsgIcon i, const QString& c) {
            messages.append({t, i, c});
        });
    }
    ~MessageRecorder() { Msg::setSink(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QStringList texts() const {
        QStringList out;
        for (const auto& m : messages)
            out << m.text;
        return out;
    }
    QList<RecordedMessage> messages;

private:
    Msg::Sink m_previous;
};
