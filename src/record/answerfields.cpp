#include "record/answerfields.h"

#include "sqlite/sqlite.h"

#include <sqlite3.h>

#include <type_traits>

namespace record {
namespace {

// Whether a member pointer of type M points at a T.
template <typename M, typename T> constexpr bool Holds = std::is_same_v<M, T Answer::*>;

} // namespace

QByteArray answerColumns(std::string_view prefix) {
    QByteArray out;
    for (const AnswerField& field : AnswerFields) {
        if (!out.isEmpty())
            out += ", ";
        out.append(prefix.data(), qsizetype(prefix.size()));
        out.append(field.name.data(), qsizetype(field.name.size()));
    }
    return out;
}

QByteArray answerInsertSql() {
    QByteArray values;
    for (std::size_t i = 1; i <= AnswerFields.size() + 1; ++i)
        values += (i > 1 ? ", ?" : "?") + QByteArray::number(qulonglong(i));
    return "INSERT INTO answer(" + answerColumns() + ", day) VALUES(" + values + ')';
}

void bindAnswer(sqlite3_stmt* statement, const Answer& answer) {
    int index = 0;
    for (const AnswerField& field : AnswerFields) {
        ++index;
        std::visit(
            [&](auto member) {
                const auto& value = answer.*member;
                if constexpr (Holds<decltype(member), QString>)
                    Sqlite::bindText(statement, index, value);
                else if constexpr (Holds<decltype(member), QDateTime>)
                    sqlite3_bind_int64(statement, index, value.toMSecsSinceEpoch());
                else if constexpr (Holds<decltype(member), double>)
                    sqlite3_bind_double(statement, index, value);
                else
                    sqlite3_bind_int64(statement, index, qint64(value));
            },
            field.member);
    }
    Sqlite::bindText(statement, index + 1, answer.answeredAt.toLocalTime().date().toString(Qt::ISODate));
}

Answer readAnswer(sqlite3_stmt* statement, int first) {
    Answer answer;
    int column = first;
    for (const AnswerField& field : AnswerFields) {
        std::visit(
            [&](auto member) {
                auto& value = answer.*member;
                if constexpr (Holds<decltype(member), QString>)
                    value = Sqlite::columnText(statement, column);
                else if constexpr (Holds<decltype(member), QDateTime>)
                    value = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), Qt::UTC);
                else if constexpr (Holds<decltype(member), double>)
                    value = sqlite3_column_double(statement, column);
                else if constexpr (Holds<decltype(member), bool>)
                    value = sqlite3_column_int(statement, column) != 0;
                else
                    value = sqlite3_column_int(statement, column);
            },
            field.member);
        ++column;
    }
    return answer;
}

QByteArray serverText(const AnswerField& field, const Answer& answer) {
    return std::visit(
        [&](auto member) -> QByteArray {
            const auto& value = answer.*member;
            if constexpr (Holds<decltype(member), QString>)
                return value.toUtf8();
            else if constexpr (Holds<decltype(member), QDateTime>)
                return value.toUTC().toString(Qt::ISODateWithMs).toLatin1();
            else if constexpr (Holds<decltype(member), double>)
                return QByteArray::number(value, 'g', 9);
            else if constexpr (Holds<decltype(member), bool>)
                return value ? "t" : "f";
            else
                return QByteArray::number(value);
        },
        field.member);
}

} // namespace record
