// The program-wide exception: components throw it with a byte-text message and
// the user-interface boundary turns the message into a message box, a log line
// or a report section.
#pragma once

#include <QString>
#include <string>

class HException
{
public:
    explicit HException(std::string message) : m_message(std::move(message)) {}
    explicit HException(const char *message) : m_message(message ? message : "") {}
    explicit HException(const QString &message) : m_message(message.toStdString()) {}
    // Appends " line: <line> column: <column>" to the message.
    HException(const std::string &message, int line, int column);
    HException(const HException &other) = default;
    HException &operator=(const HException &other) = default;
    virtual ~HException();

    const std::string &message() const { return m_message; }
    QString text() const { return QString::fromStdString(m_message); }

private:
    std::string m_message;
};
