/*
 * Judges a typed name in two passes: the whole text must hold permitted characters only, then its
 * trimmed form must hold something besides dots, so "a.b" is Acceptable while ".." stays
 * Intermediate.
 */
#include "gui/filenamevalidator.h"

FileNameValidator::FileNameValidator(QObject *parent, const char *name)
    : QValidator(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

QValidator::State FileNameValidator::validate(QString &text, int &) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Intermediate;
    bool dotsOnly = true;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u' ' || c == u'.' || c == u'-'))
            return Invalid;
    }
    for (const QChar c : trimmed)
        dotsOnly = dotsOnly && c == u'.';
    return dotsOnly ? Intermediate : Acceptable;
}
