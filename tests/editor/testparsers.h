// Parsers for the editor tests: a small C-like one that knows block comments
// and brace depth, and one that also logs every line it was given.
#pragma once

#include "editor/codeeditparser.h"
#include "editor/spellchecker.h"

#include <QStringList>

// State 0: code; state 1: inside a block comment. Comments are style 1; a
// comment word the spelling checker does not know is underlined wavy.
class CLikeTestParser : public CodeEditParser
{
public:
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        delta = 0;
        int style = -1;
        auto switchTo = [&](int s) {
            if (s != style) {
                out += QChar(switchChar);
                out += QChar(char16_t(s));
                style = s;
            }
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (state == 1) {
                switchTo(1);
                const qsizetype close = text.indexOf(QLatin1String("*/"), i);
                const qsizetype end = close < 0 ? text.size() : close + 2;
                appendComment(text.mid(i, end - i), out);
                i = end - 1;
                if (close >= 0)
                    state = 0;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                switchTo(1);
                out += c;
                out += next;
                ++i;
                state = 1;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                switchTo(1);
                appendComment(text.mid(i), out);
                break;
            }
            switchTo(0);
            if (c == QLatin1Char('{'))
                ++delta;
            else if (c == QLatin1Char('}'))
                --delta;
            out += c;
        }
    }

private:
    static void appendComment(const QString &piece, QString &out)
    {
        const SpellChecker *checker = SpellChecker::current();
        qsizetype i = 0;
        while (i < piece.size()) {
            if (!piece.at(i).isLetter()) {
                out += piece.at(i++);
                continue;
            }
            qsizetype j = i;
            while (j < piece.size() && piece.at(j).isLetter())
                ++j;
            const QString word = piece.mid(i, j - i);
            if (checker && checker->isMisspelled(word)) {
                out += QChar(switchChar);
                out += QChar(char16_t(0x0100 | '%'));
                out += word;
                out += QChar(switchChar);
                out += QChar(char16_t(0x0100 | '&'));
            } else {
                out += word;
            }
            i = j;
        }
    }
};

class LoggingTestParser : public CLikeTestParser
{
public:
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        parsed << text;
        CLikeTestParser::colourLine(text, out, delta);
    }
    QStringList parsed;
};

// Writes far more than four code units per character, as a careless parser
// might; the output buffer must grow with it.
class VerboseTestParser : public CodeEditParser
{
public:
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        delta = 0;
        for (const QChar c : text) {
            for (int i = 0; i < 20; ++i) {
                out += QChar(switchChar);
                out += QChar(char16_t(i % styleCount));
            }
            out += c;
        }
    }
};
