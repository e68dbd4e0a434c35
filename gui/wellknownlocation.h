// A place the open dialogs can show: a well-known location such as "Recent
// Files" or "Desktop", or any folder. A small value, copied freely.
#pragma once

#include <QDir>
#include <QString>

class WellKnownLocation
{
public:
    // The numbers are shared with the dialogs, which keep one action per kind.
    enum Kind {
        Macros = 0,
        Computer = 1,
        OpenFiles = 2,
        RecentFiles = 3,
        RecentPlaces = 4,
        RecentProjects = 5,
        ProjectFiles = 6,
        SolutionFiles = 7,
        ProjectFolder = 8,
        SolutionFolder = 9,
        InstallationFolder = 10,
        Home = 11,
        Desktop = 12,
        Documents = 13,
        Packages = 14,
        Samples = 15,
        Projects = 16,
        Folder = 17,
        Nowhere = 18
    };

    // The place the store starts at.
    WellKnownLocation() = default;
    // The folder of kinds 8 to 16 is looked up now; other kinds have none.
    explicit WellKnownLocation(int kind);
    // Classified by comparing with the folders of the well-known kinds; the
    // folder is kept as given.
    explicit WellKnownLocation(const QDir &directory);

    int kind() const { return m_kind; }
    // Whether the place has a folder at all. An unset option gives none,
    // which must not read as the working folder.
    bool hasDirectory() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QDir directory() const { return m_path.isEmpty() ? QDir() : QDir(m_path); }

    // Same kind and the same folder, compared by canonical path; a folder
    // that no longer exists is compared by its absolute path.
    bool isSamePlace(const WellKnownLocation &other) const;

    // The caption of the place.
    QString displayName() const;
    // "???" for an unknown kind; empty for kind 17, whose caption is its
    // folder's own name.
    static QString displayName(int kind);

    // The folder of a well-known kind now (empty when it has none).
    static QString folderOfKind(int kind);

private:
    int m_kind = Nowhere;
    QString m_path;
};
