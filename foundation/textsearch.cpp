#include "foundation/textsearch.h"

namespace {

bool isIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

} // namespace

int searchRegExp(const QRegularExpression &pattern, const QString &text, int from, bool forwards,
                 bool wholeWords, QString *matched)
{
    if (!pattern.isValid())
        return -1;
    const int length = int(text.size());
    while (from >= 0 && from <= length) {
        QRegularExpressionMatch match;
        int index = -1;
        if (forwards) {
            match = pattern.match(text, from);
            if (match.hasMatch())
                index = int(match.capturedStart(0));
        } else {
            index = int(text.lastIndexOf(pattern, from, &match));
        }
        if (index < 0)
            return -1;
        const int end = index + int(match.capturedLength(0));
        bool accepted = end > index;
        if (accepted && wholeWords)
            accepted = (index == 0 || !isIdentifierChar(text.at(index - 1)))
                       && (end >= length || !isIdentifierChar(text.at(end)));
        if (accepted) {
            if (matched)
                *matched = match.captured(0);
            return index;
        }
        from = forwards ? index + 1 : index - 1;
    }
    return -1;
}
