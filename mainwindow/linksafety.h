// What a followed link may hand to the desktop. Links come from pages and
// messages the IDE did not write, and the desktop's "open" starts a program
// file (or a script, or a launcher) instead of showing it; such files are
// never handed over, whatever the link's origin.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Whether the local file is a program: a regular file with an execute bit,
// or one whose content or name says executable, library, script or launcher.
bool isProgramFile(const QString &path);
// When the address is a local program file, tells the user it is not opened
// and answers true; otherwise false and nothing is shown.
bool refuseProgramLink(const QUrl &url, QWidget *parent);
