#include "editor/codeeditoptions.h"

#include <QRegularExpression>

int CodeEditOptions::parseCaretStyle(const QString &text)
{
    int style = 0;
    if (text.contains(QLatin1String("Vertical")))
        style = VerticalCaret;
    else if (text.contains(QLatin1String("Block")))
        style = BlockCaret;
    if (text.contains(QLatin1String("Blinking")))
        style |= caretBlinking;
    return style;
}

QList<int> CodeEditOptions::parseColumnGuides(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;:]"));
    QList<int> guides;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts))
        guides << part.trimmed().toInt();
    return guides;
}
