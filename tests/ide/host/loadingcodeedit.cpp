/*
 * Reads and writes whole files as UTF-8, reporting a file that cannot be opened through the error
 * signal and a false return.
 */
#include "loadingcodeedit.h"

#include <QFile>

LoadingCodeEdit::LoadingCodeEdit(QWidget *parent)
    : CodeEdit(parent)
{
}

bool LoadingCodeEdit::load(const Path &path)
{
    QFile file(path.toString());
    if (!file.open(QIODevice::ReadOnly)) {
        emit error(tr("Cannot open %1").arg(path.toString()));
        return false;
    }
    setText(QString::fromUtf8(file.readAll()));
    setFileName(path.toString());
    core().resetModified();
    return true;
}

bool LoadingCodeEdit::save()
{
    QFile file(fileName().toString());
    // failSave is tested first, so a forced failure never opens, and so never truncates, the file.
    if (failSave || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit error(tr("Cannot save %1").arg(fileName().toString()));
        return false;
    }
    file.write(text().toUtf8());
    core().resetModified();
    emit saved(this);
    return true;
}

QString LoadingCodeEdit::statusText()
{
    return QStringLiteral("Ln %1, Col %2").arg(caretLine() + 1).arg(caretColumn() + 1);
}
