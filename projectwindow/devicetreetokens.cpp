/*
 * Splits device-tree text into tokens in one forward scan and hands them out through a cursor. The
 * static scan can be used alone when a caller needs the offsets; next() and peek() serve callers
 * that read strictly in order. Offsets refer to the scanned text, so a="b"; gives a at 0 to 1, =
 * at 1 to 2, "b" at 2 to 5 and ; at 5 to 6.
 */
#include "projectwindow/devicetreetokens.h"

namespace {

// ASCII only. The characters @, : and / are not included, so serial@7e201000 becomes three tokens
// that a reader must join again.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ','
        || u == '.' || u == '_' || u == '+' || u == '-' || u == '#';
}

} // namespace

QList<DeviceTreeTokens::Token> DeviceTreeTokens::tokenizeDeviceTree(const QString &text,
                                                                    bool *truncated)
{
    QList<Token> tokens;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (tokens.size() >= MaxTokens) {
            if (truncated)
                *truncated = true;
            return tokens;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                break;
            tokens.append({ text.mid(i, close + 1 - i), i, close + 1 });
            i = close + 1;
        } else if (c.isSpace()) {
            ++i;
        } else if (isNameChar(c)) {
            const qsizetype start = i;
            while (i < size && isNameChar(text.at(i)))
                ++i;
            tokens.append({ text.mid(start, i - start), start, i });
        } else {
            tokens.append({ QString(c), i, i + 1 });
            ++i;
        }
    }
    if (truncated)
        *truncated = false;
    return tokens;
}

DeviceTreeTokens::DeviceTreeTokens(const QString &text)
    : m_tokens(tokenizeDeviceTree(text, &m_truncated))
{
}

// No token is ever empty, since even an empty quoted string keeps its two quotes; an empty result
// therefore means the end, and m_index stays put.
QString DeviceTreeTokens::next()
{
    if (m_index >= m_tokens.size())
        return QString();
    return m_tokens.at(m_index++).text;
}

QString DeviceTreeTokens::peek() const
{
    return m_index < m_tokens.size() ? m_tokens.at(m_index).text : QString();
}
