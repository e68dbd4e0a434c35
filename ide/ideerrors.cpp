// The errors window: the last build's errors and warnings that name a file,
// grouped by file, each opening its file at its line.
#include "ide/idewindow.h"

#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "project/buildlog.h"

ErrorsWindow *IdeWindow::errorsWindow()
{
    if (!m_errorsWindow) {
        auto *window = new ErrorsWindow(m_errors, this, "ErrorsWindow");
        window->setWindowTitle(tr("Errors"));
        // Title, line and severity beside each message; the rows group by
        // file (or, from the header, by severity) and follow the lines.
        window->setGroupColumns({1, 20, 19});
        window->setGroupingCycle({5, 19});
        window->setGroupSortKeys({5, 20, 0});
        window->setFlatSortKeys({19, 20, 0});
        window->groupView();
        m_errorsWindow = window;
    }
    return m_errorsWindow;
}

void IdeWindow::viewErrors()
{
    focusWindow(errorsWindow());
}

void IdeWindow::collectBuildErrors()
{
    // One announcement for the whole refill, however many messages a
    // build left (or none while the display is held already).
    const bool announcing = m_errors->displayEnabled();
    m_errors->setDisplayEnabled(false);
    m_errors->clear();
    if (mainBuildLog) {
        for (int i = 0; i < mainBuildLog->messageCount(); ++i) {
            if (mainBuildLog->messageSeverity(i) < Bookmark::Warning)
                continue;
            Bookmark entry = mainBuildLog->messageBookmark(i);
            if (!entry.location().isEmpty())
                m_errors->storeEntry(entry);
        }
    }
    m_errors->setDisplayEnabled(announcing);
}
