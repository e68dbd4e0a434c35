// The dashboard and the history windows it leads to.
#include "ide/dashboard.h"
#include "ide/ideoptions.h"
#include "ide/idewindow.h"

#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "settings/environmentpropertyvalue.h"

QWidget *IdeWindow::dashboardWindow()
{
    return dashboard();
}

Dashboard *IdeWindow::dashboard()
{
    if (m_dashboard)
        return m_dashboard;
    // The panels are rebuilt later than the change that asks for it: the
    // button that caused it (Clear List, the update switch) must outlive its
    // own click.
    auto *board = new Dashboard(this, this);
    m_dashboard = board;
    connect(board, qOverload<const QString &>(&Dashboard::linkClicked), this,
            [this](const QString &link) { linkClicked(link); });
    connect(m_solutions, &HistoryManager::changed, board, &Dashboard::populateProjects,
            Qt::QueuedConnection);
    connect(m_packageFiles, &HistoryManager::changed, board, &Dashboard::populateProjects,
            Qt::QueuedConnection);
    connect(m_favourites, &HistoryManager::changed, board, &Dashboard::favoritesChanged,
            Qt::QueuedConnection);
    connect(IdeOptions::checkForUpdates(), &EnvironmentPropertyValue::changed, board,
            &Dashboard::populateSoftwareUpdates, Qt::QueuedConnection);
    board->populateProjects();
    board->populateFavorites();
    board->populateSoftwareUpdates();
    return board;
}

HistoryWindow *IdeWindow::recentProjectsWindow()
{
    if (!m_recentProjectsWindow)
        m_recentProjectsWindow = new HistoryWindow(m_solutions, this, "RecentProjectsWindow");
    return m_recentProjectsWindow;
}

HistoryWindow *IdeWindow::newsWindow()
{
    if (!m_newsWindow)
        m_newsWindow = new HistoryWindow(m_news, this, "NewsWindow");
    return m_newsWindow;
}
