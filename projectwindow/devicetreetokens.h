// The tokens of device-tree source text, read in order by the overlay and
// tree readers: quoted strings with their quotes, runs of name characters,
// and every other visible character on its own. Each token keeps where it
// starts and ends, so a reader can take the raw text between two tokens.
#pragma once

#include <QList>
#include <QString>

class DeviceTreeTokens
{
public:
    // A forged file cannot exhaust memory through its token count.
    static constexpr qsizetype MaxTokens = 4 * 1024 * 1024;

    struct Token
    {
        QString text;
        qsizetype start = 0;
        qsizetype end = 0; // one past the last character
    };

    // Runs of letters, digits and ",._+-#"; a quote without its closing
    // quote ends the scan. truncated: set when MaxTokens was reached.
    static QList<Token> tokenizeDeviceTree(const QString &text, bool *truncated = nullptr);

    explicit DeviceTreeTokens(const QString &text);
    // The next token's text; empty after the last one.
    QString next();
    QString peek() const;
    bool atEnd() const { return m_index >= m_tokens.size(); }
    // The token last returned by next().
    const Token &last() const { return m_tokens.at(m_index - 1); }
    bool truncated() const { return m_truncated; }
    const QList<Token> &tokens() const { return m_tokens; }

private:
    QList<Token> m_tokens;
    qsizetype m_index = 0;
    bool m_truncated = false;
};
