/*
 * Supplies quotation marks and dashes either as typographic Unicode characters or as plain ASCII,
 * depending on one flag. The joining and quoting methods build on the single-mark methods, so both
 * styles stay consistent.
 */
#include "foundation/punctuationprovider.h"

QString PunctuationProvider::openingSingleQuote() const
{
    return m_typographic ? QString(QChar(0x2018)) : QStringLiteral("'");
}

QString PunctuationProvider::closingSingleQuote() const
{
    return m_typographic ? QString(QChar(0x2019)) : QStringLiteral("'");
}

QString PunctuationProvider::openingDoubleQuote() const
{
    return m_typographic ? QString(QChar(0x201C)) : QStringLiteral("\"");
}

QString PunctuationProvider::closingDoubleQuote() const
{
    return m_typographic ? QString(QChar(0x201D)) : QStringLiteral("\"");
}

QString PunctuationProvider::joinWithDash(const QString &a, const QString &b) const
{
    // No blanks are added around the dash: "a" and "b" give "a--b" in plain style.
    return a + emDash() + b;
}

QString PunctuationProvider::emDash() const
{
    return m_typographic ? QString(QChar(0x2014)) : QStringLiteral("--");
}

QString PunctuationProvider::doubleQuoted(const QString &text) const
{
    // Quotes already inside the text are left as they are.
    return openingDoubleQuote() + text + closingDoubleQuote();
}

QString PunctuationProvider::singleQuoted(const QString &text) const
{
    return openingSingleQuote() + text + closingSingleQuote();
}

QString PunctuationProvider::quoted(const QString &text) const
{
    return singleQuoted(text);
}

PunctuationProvider &PunctuationProvider::instance()
{
    // Built on the first call and shared by all callers afterwards.
    static PunctuationProvider provider(true);
    return provider;
}
