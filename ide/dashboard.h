// The welcome tool window: a projects panel (open or create a project,
// pinned, recent and example projects), a favourites panel (pinned links) and
// a software-updates panel (a newer release, or the update check's state with
// its switch). Every link it shows is reported through linkClicked(QString),
// which its owner connects to the main window's link dispatch.
#pragma once

#include "mainwindow/zorvandockwindow.h"
#include "packages/packageupdatebutton.h"

#include <QPointer>
#include <QString>

class DisclosurePanel;
class IdeWindow;
class QTimer;

class Dashboard : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // Reads the window's solution, favourites and package-documentation
    // stores; the panels are empty until their populate slots run.
    explicit Dashboard(IdeWindow *window, QWidget *parent = nullptr,
                       const char *name = "Dashboard");
    ~Dashboard() override;

    DisclosurePanel *projectsPanel() const { return m_projects; }
    DisclosurePanel *favoritesPanel() const { return m_favorites; }
    DisclosurePanel *softwareUpdatesPanel() const { return m_updates; }

    // A newer release of the IDE; an empty link means none is known.
    void setRelease(const QString &downloadLink, const QString &version);
    QString releaseLink() const { return m_releaseLink; }
    QString releaseVersion() const { return m_releaseVersion; }
    // The release button of the updates panel; null once it is gone.
    PackageUpdateButton *releaseButton() const { return m_releaseButton; }

signals:
    void linkClicked(const QString &link);

public slots:
    void populatePackages() { }
    void populateTasks() { }
    void newsFeedsUpdated() { }
    void populateSoftwareUpdates();
    void linkClicked();
    void projectClicked();
    void updateClicked();
    void tamsolinUpdateClicked();
    void populateProjects();
    void populateFavorites();
    void favoritesChanged();
    void manageFeeds();

private:
    DisclosurePanel *addSubPanel(DisclosurePanel *panel, const QString &title);
    void openSolution();
    void manageProjects();
    void clearProjects();

    IdeWindow *m_window;
    DisclosurePanel *m_projects;
    DisclosurePanel *m_favorites;
    DisclosurePanel *m_updates;
    QString m_releaseLink;
    QString m_releaseVersion;
    QPointer<PackageUpdateButton> m_releaseButton;
    QTimer *m_favoritesTimer;
};
