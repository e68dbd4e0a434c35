// The error of the Forth interpreter: a numeric code in the usual Forth
// numbering (-13 undefined word, -3 stack underflow, ...) and an optional
// text, usually the word concerned. forthErrorText makes the message.
#pragma once

#include <QString>

class ForthException
{
public:
    explicit ForthException(int code) : m_code(code) {}
    ForthException(int code, const QString &text) : m_code(code), m_text(text) {}

    int code() const { return m_code; }
    const QString &text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

// The message of the error: the code's fixed text, then ": " and the
// exception's text when it carries one.
QString forthErrorText(const ForthException &exception);
