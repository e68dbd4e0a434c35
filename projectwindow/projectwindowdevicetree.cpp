// Editing the solution's device tree: the compiled tree is shown, and the
// changed values are written to the overlay file the build merges in.
#include "projectwindow/dtseditdialog.h"
#include "projectwindow/projectwindow.h"

#include "foundation/savefile.h"
#include "gui/edit.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Used both for writing the overlay and for recognising it when it is read again. The line break
// is not part of it: the writer adds one and the reader drops one.
const QString OverlayHeader = QStringLiteral("// Morvec Halvorin auto generated");
// 33,554,432 bytes; a file of exactly this size is still accepted.
constexpr qint64 MaxDeviceTreeSize = 32 * 1024 * 1024;

} // namespace

// Index 0 is the compiled tree and 1 the overlay. A relative name is joined to the solution's
// folder; an absolute one, or any name while no solution path is known, comes back as stored.
QString ProjectWindow::deviceTreeFile(int which) const
{
    const QString stored = m_dtsFileNames.value(which);
    if (stored.isEmpty() || !QFileInfo(stored).isRelative() || !projectSystem
        || projectSystem->currentSolutionPath().isEmpty())
        return stored;
    return QFileInfo(projectSystem->currentSolutionPath()).absolutePath() + QLatin1Char('/') + stored;
}

void ProjectWindow::editDTSFile()
{
    const QString compiled = deviceTreeFile(0);
    const QString overlay = deviceTreeFile(1);
    if (compiled.isEmpty() || overlay.isEmpty())
        return;
    auto refuse = [this](const QString &why) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                                QStringLiteral("Can't edit device tree"), why.toHtmlEscaped(),
                                ZorvanDialog::Ok);
    };
    QFile treeFile(compiled);
    if (!treeFile.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("The compiled device tree '%1' could not be read: %2.")
                   .arg(compiled, treeFile.errorString()));
        return;
    }
    QFile overlayFile(overlay);
    // Sizes are checked before readAll, so an oversized file is never loaded. An overlay that does
    // not exist yet has size 0 and passes.
    if (treeFile.size() > MaxDeviceTreeSize || overlayFile.size() > MaxDeviceTreeSize) {
        refuse(QStringLiteral("The device tree or its overlay is larger than %1 bytes.").arg(MaxDeviceTreeSize));
        return;
    }
    const QString tree = QString::fromUtf8(treeFile.readAll());
    QString overlayText;
    // The overlay need not exist: its text then stays empty and the dialog starts from the
    // compiled tree alone.
    if (overlayFile.open(QIODevice::ReadOnly))
        overlayText = QString::fromUtf8(overlayFile.readAll());
    // The header and its line break are taken off before the dialog sees the text. The writer puts
    // them back, so repeated saves keep one header instead of stacking them.
    if (overlayText.startsWith(OverlayHeader)) {
        overlayText.remove(0, OverlayHeader.size());
        if (overlayText.startsWith(QLatin1Char('\n')))
            overlayText.remove(0, 1);
    }

    DTSEditDialog dialog(mainWindow, tree, overlayText);
    if (!dialog.problem().isEmpty())
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(),
                                QStringLiteral("Device tree read in part"),
                                dialog.problem().toHtmlEscaped(), ZorvanDialog::Ok);
    // Written while the dialog is still open: a refused write keeps the edits.
    dialog.setWriter([this, overlay](const QString &text) {
        // Filled by the failed write and shown in the box. The overlay path is captured by value,
        // so the writer does not depend on the local variable.
        QString reason;
        if (QTx::writeFileSafely(overlay, (OverlayHeader + QLatin1Char('\n') + text).toUtf8(),
                                 &reason))
            return true;
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                                QStringLiteral("Can't save device tree overlay"),
                                (QTx::cannotWriteText(overlay, reason)
                                 + QStringLiteral("\n\nYour changes are still in the dialog."))
                                    .toHtmlEscaped(),
                                ZorvanDialog::Ok);
        return false;
    });
    // Leaving the dialog without accepting skips the editor reload and the CMake run below.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (mainWindow) {
        if (Edit *editor = mainWindow->findEditor(Path(overlay)))
            editor->load(Path(overlay));
        activateActionByName(QStringLiteral("RunCMakeDialog"));
    }
}
