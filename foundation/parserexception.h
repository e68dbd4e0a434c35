// The expression evaluator's exception, carrying the message shown to the user.
#pragma once

#include <QString>

class ParserException
{
public:
    explicit ParserException(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
