#include "sourcecontrol/vcsguard.h"

#include "projectwindow/projectwindow.h"
#include "sourcecontrol/sourcecontrol.h"

#include <QCoreApplication>

VcsGuard::VcsGuard()
{
    SourceControl &control = SourceControl::instance();
    if (projectWindow)
        projectWindow->statusRefreshTimer()->stop();
    if (control.statusThread)
        control.statusThread->wait();
    // A finished query's results arrive through the event loop.
    while (!control.statusThreadIdle)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    control.mutex().lock();
    ++control.guardDepth;
    control.lockHeld = true;
    m_held = true;
}

VcsGuard::~VcsGuard()
{
    release();
}

void VcsGuard::release()
{
    if (!m_held)
        return;
    m_held = false;
    SourceControl &control = SourceControl::instance();
    if (projectWindow)
        projectWindow->statusRefreshTimer()->start(0);
    control.mutex().unlock();
    // An outer guard on the same thread still holds the lock.
    control.lockHeld = --control.guardDepth > 0;
}
