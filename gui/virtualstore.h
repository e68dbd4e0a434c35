// The navigation model behind the IDE's own open dialogs: the place shown,
// its entries, and a back and a forward history as in a web browser. A
// dialog goes to a place, the store lists it and emits refreshVisuals(), and
// the dialog rebuilds its view from entries(). Opening, going up and
// filtering by typed text are the dialog's business.
#pragma once

#include "gui/lists/match.h"
#include "gui/wellknownlocation.h"

#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <deque>

class VirtualStore : public QObject
{
    Q_OBJECT
public:
    VirtualStore();

    const WellKnownLocation &place() const { return m_place; }
    // Of each entry: the text shown, the value (full path or a macro's
    // value), the picture and the priority (folders -1 before files 0).
    const QList<Match> &entries() const { return m_entries; }
    bool backEmpty() const { return m_back.empty(); }
    bool forwardEmpty() const { return m_forward.empty(); }

    // A new step of navigation; going to the place shown does nothing.
    void forwardToPlace(const WellKnownLocation &place);
    // Shows and lists a place without touching the histories.
    void setPlace(const WellKnownLocation &place);

signals:
    void refreshVisuals();

public slots:
    void forward();
    void back();
    void forwardToPackages();
    void forwardToSamples();
    void forwardToDocuments();
    void forwardToZorvan();
    void forwardToRecentFiles();
    void forwardToRecentProjects();
    void forwardToComputer();
    void forwardToDesktop();
    void forwardToHome();

private:
    void listMacros();
    void listOpenFiles();
    void listHistory(bool projects);
    void listRecentPlaces();
    void listProjectFiles(bool wholeSolution);
    // What every entry of one listing needs.
    struct FolderListing
    {
        FolderListing();
        QStringList roots;
        QPixmap folder;
    };
    void listFolders(const QFileInfoList &infos);
    void listFolder(const QString &path);
    void addFolderEntry(const QFileInfo &info, const FolderListing &listing);

    WellKnownLocation m_place;
    QList<Match> m_entries;
    // Most recent first.
    std::deque<WellKnownLocation> m_back;
    // Most recent last.
    std::deque<WellKnownLocation> m_forward;
};
