// Preloaded into a program to time its start-up: when the program's event
// loop first runs, the hook ends it (rejecting a modal dialog if one is
// open, else quitting the application), so the whole process's time is the
// time to an idle event loop and back out.
#include <QApplication>
#include <QDialog>
#include <QTimer>

static void endAtFirstIdle()
{
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        else
            QCoreApplication::quit();
    });
}
Q_COREAPP_STARTUP_FUNCTION(endAtFirstIdle)
