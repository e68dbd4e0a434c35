// Paths written through the first of a list of path macros that holds them
// ("$(MyLib)/x/y.c"), so that a project keeps working when the folder the
// macro names moves.
#pragma once

#include <QString>
#include <QStringList>

// The first of the macro names that holds the file gives its form; false
// when none does.
bool macroFormOfFile(const QStringList &macroNames, const QString &filePath, QString &out);
bool macroFormOfDirectory(const QStringList &macroNames, const QString &directory, QString &out);
