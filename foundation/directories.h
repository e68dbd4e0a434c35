// Where the program is installed and where the user's files go: the
// installation root derived from the executable's path, the per-user data
// root, the temporary folder and the user's desktop, documents, home and
// application-data folders.
#pragma once

#include "foundation/path.h"

#include <QString>

// The running program's own file path.
QString executablePath();
// Takes the executable's folder, goes up `levelsUp` folders (a step that
// cannot go up stays) and keeps the canonical form as the installation root
// (empty when it does not exist).
void setInstallationDirectories(const QString &executablePath, int levelsUp);
// The installation root with "/" separators; empty until it has been set.
QString installationDirectory();

// The root of the user's data: the installation setting "root-user-dir",
// else TAMSOLIN_ROOT_USER_DIR when it exists (even empty), else the local
// application-data folder, "/" and the maker's name. A non-empty answer is
// kept for the rest of the process.
QString rootUserDirectory();
// Forgets the kept answer, so that the next call looks again.
void clearRootUserDirectoryCache();
// This product's own folder below the user's data root: the product name and
// "v" with the major version ("<root>/Morvec Halvorin/v8" for 8.x).
QString userDataDirectory();
// Where the IDE's downloads (feeds, packages) land.
QString downloadsDirectory();
// The user's own keyboard map, read after the installation's.
QString userKeyboardMapFile();

// The first non-empty of TMP, TEMP and TMPDIR, else "/tmp"; as found.
QString temporaryDirectory();
// Creates a new empty file "tmpXXXXXX" in the folder, exclusively, and
// returns its name; empty when none could be made.
QString uniqueTemporaryFileName(const QString &folder);

// The user's folders, with "/" separators; empty when unknown.
QString desktopDirectory();
QString documentsDirectory();
QString userProfileDirectory();
QString localAppDataDirectory();
QString localAppDataSubdirectory(const QString &name);
