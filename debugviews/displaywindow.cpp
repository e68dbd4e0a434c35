#include "debugviews/displaywindow.h"

#include "debugviews/exportlinestotextfile.h"
#include "foundation/savefile.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/commandguard.h"
#include "gui/filedialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"

#include <QFile>
#include <QTextStream>

DisplayWindow::DisplayWindow(QWidget *parent, const char *name) : ZorvanDockWindow(parent, name) {}

DisplayWindow::~DisplayWindow() = default;

void DisplayWindow::update() {}

QStringList DisplayWindow::lines()
{
    return {};
}

void DisplayWindow::guardedUpdate()
{
    CommandGuard::run([this] { update(); });
}

void DisplayWindow::invalidate()
{
    m_upToDate = false;
    if (!isVisible())
        return;
    guardedUpdate();
    m_upToDate = true;
}

void DisplayWindow::onConnect() {}

void DisplayWindow::onDisconnect() {}

void DisplayWindow::start(ProjectElement *, const QString &) {}

void DisplayWindow::switched(ProjectElement *, const QString &) {}

void DisplayWindow::reset() {}

void DisplayWindow::targetExecuting() {}

void DisplayWindow::refresh()
{
    guardedUpdate();
}

void DisplayWindow::showEvent(QShowEvent *event)
{
    ZorvanDockWindow::showEvent(event);
    // A window invalidated while hidden catches up when it is shown.
    if (!m_upToDate) {
        guardedUpdate();
        m_upToDate = true;
    }
}

void DisplayWindow::saveToFile()
{
    FileDialogRequest request;
    request.save = true;
    request.title = tr("Save Display As");
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    const QString fileName = answer.files.first();
    if (!ZorvanCheckedFile::confirmWrite(fileName, QIODevice::WriteOnly, false))
        return;
    // Replaced whole or not at all (the checked file's own open would ask
    // again); a failure leaves the old file and says why.
    QByteArray bytes;
    for (const QString &line : lines())
        bytes += line.toUtf8() + '\n';
    QString reason;
    if (!QTx::writeFileSafely(fileName, bytes, &reason))
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(), tr("Cannot save display"),
                                QTx::cannotWriteText(fileName, reason).toHtmlEscaped(),
                                int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                    | ZorvanDialog::EscapeButton);
}

void DisplayWindow::exportToZorvan()
{
    ExportedLines exported;
    exported.lines = lines();
    if (exported.lines.isEmpty())
        return;
    openLinesInNewEditor(exported);
}

void connectDisplayWindow(ZorvanWindow *window, DisplayWindow *display)
{
    QObject::connect(window, &ZorvanWindow::invalidateDisplayWindows, display, &DisplayWindow::invalidate);
    QObject::connect(window, &ZorvanWindow::onConnect, display, &DisplayWindow::onConnect);
    QObject::connect(window, &ZorvanWindow::onDisconnect, display, &DisplayWindow::onDisconnect);
    QObject::connect(window, &ZorvanWindow::startingDebugger, display, &DisplayWindow::start);
    QObject::connect(window, &ZorvanWindow::switchingDebugger, display, &DisplayWindow::switched);
    QObject::connect(window, &ZorvanWindow::stoppingDebugger, display, &DisplayWindow::reset);
    QObject::connect(window, &ZorvanWindow::startingExecution, display, &DisplayWindow::targetExecuting);
}
