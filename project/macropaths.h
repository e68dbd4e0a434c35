// Paths written through a path macro ("$(MyLib)/x/y.c"), so that a project
// keeps working when the folder the macro names moves. The macro's value is
// the global macro of that name, else the system macro.
#pragma once

#include <QString>
#include <QStringList>

// The directory as "$(name)" or "$(name)/sub/dirs" when it lies in the
// macro's folder; false (out untouched) when it does not, or the macro is unset.
bool relativePathUnder(const QString &macroName, const QString &directory, QString &out);
// The same for a file: "$(name)/sub/dirs/file" or "$(name)/file".
bool relativeFilePathUnder(const QString &macroName, const QString &filePath, QString &out);
// The first of the macro names that holds the file gives its form; false
// when none does.
bool macroFormOfFile(const QStringList &macroNames, const QString &filePath, QString &out);
bool macroFormOfDirectory(const QStringList &macroNames, const QString &directory, QString &out);
