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

CodeEditLanguageSettings::Language CodeEditLanguageSettings::languageOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return DefaultLanguage;
    const QString extension = fileName.mid(dot + 1).toLower();
    static const QStringList cFamily = {"c", "h", "cpp", "hpp", "cxx", "hxx", "cc", "hh"};
    static const QStringList assembly = {"s", "asm", "inc"};
    if (extension == QLatin1String("java"))
        return Java;
    if (cFamily.contains(extension))
        return CFamily;
    if (assembly.contains(extension))
        return Assembly;
    return DefaultLanguage;
}
