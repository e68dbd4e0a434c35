// The seam through which the program asks the desktop to open a link (web
// pages, mail links, folders). Tests install a recorder in its place.
#pragma once

#include <QUrl>

class ShellOpener
{
public:
    virtual ~ShellOpener() = default;
    // True when the desktop accepted the link.
    virtual bool openUrl(const QUrl &url) = 0;

    // The opener in use: the desktop's own (QDesktopServices) unless one was
    // installed. The installed opener is not owned; passing null restores
    // the desktop's.
    static ShellOpener *instance();
    static void setInstance(ShellOpener *opener);
};
