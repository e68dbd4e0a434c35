// Paths written relative to the folder a global or system macro names
// ("$(Name)/sub"), so a project file stays valid when that folder moves.
#pragma once

#include <QString>

class QFileInfo;

// The folder as "$(macro)" or "$(macro)/relative"; false (the text left as
// it was) when the macro is unknown or the folder does not lie under its
// value.
bool relativePathUnder(const QString &macroName, const QString &directory, QString &text);
// The same for a file: "$(macro)/relative/name" or "$(macro)/name".
bool relativeFilePathUnder(const QString &macroName, const QFileInfo &file, QString &text);
