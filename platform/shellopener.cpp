/*
 * Hands out the opener that link requests go through: the installed one, or a desktop opener built
 * on first use when none is installed.
 */
#include "platform/shellopener.h"

#include <QDesktopServices>

namespace {

class DesktopShellOpener final : public ShellOpener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

ShellOpener *g_installed = nullptr;

} // namespace

ShellOpener *ShellOpener::instance()
{
    static DesktopShellOpener desktop;
    return g_installed ? g_installed : &desktop;
}

void ShellOpener::setInstance(ShellOpener *opener)
{
    g_installed = opener;
}
