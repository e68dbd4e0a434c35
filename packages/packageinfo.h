// The record of one package as the package screens read it, and the list that
// turns package description documents (package files, manifests of installed
// packages, the catalogue) into records linked by their dependencies,
// replacements and evaluation editions.
#pragma once

#include "foundation/version.h"
#include "packages/versionrange.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QDomDocument;
class QDomElement;

class PackageInfo
{
public:
    enum PackageType { Cpu = 0, Board = 1, Library = 2, Core = 3, Staging = 4, Other = 5 };
    enum PackageStatus { NotInstalled, Installed, UpdateAvailable };

    // Sets of records are ordered by name, which is unique and never changes.
    struct NameLess
    {
        bool operator()(const PackageInfo *a, const PackageInfo *b) const { return a->name < b->name; }
    };
    using Set = std::set<PackageInfo *, NameLess>;

    QString name;
    QString fileName;
    bool isArchive = false;
    QString installationDirectory; // as written; empty means "$(PackagesDir)"

    QString title;
    QString description;
    QString companyName;
    QString cpuManufacturer;
    QString cpuName;
    QString cpuFamily;
    QString boardManufacturer;
    QString boardName;
    QString badge;

    QString releaseNotesHtml;
    QString author;
    QStringList keywords;
    QStringList trademarks;

    QMap<QString, QString> documentationLinks;         // group -> table rows
    QList<QPair<QString, QString>> documentationSections; // (title, HTML)
    QMap<QString, QString> releaseNotes;                // version text -> note

    PackageType type = Cpu;

    Version installedVersion;
    Version availableVersion;
    VersionRange compatibleVersions;

    Set dependencies;
    Set dependents;
    Set replaces;
    Set replacedBy;
    Set uninstalls;

    PackageInfo *evaluates = nullptr;
    PackageInfo *evaluatedBy = nullptr;

    bool uniqueTitle = true;

    QMap<QString, quint32> installedFiles; // file name -> CRC-32, as the manifest lists them
    QString md5;

    // What the installer recorded of its own work for an installed package,
    // read from the first package element of the manifest's bytes as they
    // lie on the disk, before any directive of the description is applied:
    // Remove Package and upgrades act on this alone.
    struct InstallerRecord
    {
        // The manifest it was read from and the SHA-256 of the bytes read:
        // the manifest goes with the package only while it holds them.
        QString manifestPath;
        QByteArray manifestChecksum;
        // InstallerRecordFormat for a manifest this installer wrote; 0 for
        // one of an earlier installer, whose file records may also name
        // files the user kept at the installation, with their own CRC, and
        // records the package's description brought along.
        int format = 0;
        QString installationDirectory; // as written
        QMap<QString, quint32> files;  // name -> CRC-32 of the bytes written; the manifest left out
        // The folders the installation made below the package's folder, by
        // their names relative to it, and whether it made the packages
        // directory's "packages" folder, where the manifests lie.
        QStringList folders;
        bool madeManifestFolder = false;
    };
    InstallerRecord installerRecord;

    bool isInstalled() const { return !VersionRange::isUnset(installedVersion); }
    bool isOffered() const { return !VersionRange::isUnset(availableVersion); }
    // Installed, offered and older than the offer.
    bool isOutdated() const { return status() == UpdateAvailable; }
    PackageStatus status() const;
    // "Not Installed", "Installed" or "Update Available".
    QString statusText() const;
    // "CPU Support Package", ..., "Package" for the type other.
    QString typeText() const;
    // The company the package screens group it under: the company, else the
    // board's maker, else the CPU's, else "Generic".
    QString company() const;
    // The installed version when installed, else the offered one.
    const Version &currentVersion() const { return isInstalled() ? installedVersion : availableVersion; }
    // Whether a search word finds the package: title, name, the keywords
    // (exactly, in lower case), release notes, board and CPU names and makers,
    // the documentation sections and, for a replaced package, "legacy".
    bool matches(const QString &word) const;
    // The searched texts that matches reads with "contains", case-folded and
    // joined by SearchSeparator, as UTF-8.
    QByteArray searchText() const;
    static constexpr char SearchSeparator = '\x1f';
    // What matches adds to the search text: the keyword and legacy rules.
    bool matchesBesidesText(const QString &word) const;
    // installationDirectory, or "$(PackagesDir)" when empty; not expanded.
    QString effectiveInstallationDirectory() const;
    // The recorded installed files (manifest left out) that exist and whose
    // CRC-32 differs from the recorded one, by their recorded names: those
    // of the installer's record when one was read, else those listed.
    QStringList modifiedFiles() const;
    // "cpu", "board", "library", "core", "staging" or "other".
    QString typeWord() const;

    void addDependency(PackageInfo *package) { dependencies.insert(package); }
    void addDependent(PackageInfo *package) { dependents.insert(package); }
    // Every direct and indirect dependency (dependent); a record already in
    // the set is not descended into again, so cycles end.
    void collectDependencies(Set &set) const;
    void collectDependents(Set &set) const;
};

class PackageInfoList
{
public:
    PackageInfoList();
    ~PackageInfoList();
    PackageInfoList(const PackageInfoList &) = delete;
    PackageInfoList &operator=(const PackageInfoList &) = delete;

    // Reads every "package" element of the document into records: a manifest
    // when installed is set, else a package file or the catalogue. With
    // checkCompatibility, elements made for another target family or product
    // version make no record; their links still attach to records of their
    // names. missing (optional) receives dependency names without a record.
    // Returns the record of the last element accepted, or null.
    PackageInfo *readPackages(const QDomDocument &document, bool installed, bool checkCompatibility,
                              bool readDocumentation, QStringList *missing);

    PackageInfo *find(const QString &name) const;
    // The records installed packages depend on that are not installed,
    // ordered by name.
    QList<PackageInfo *> missingDependencies() const;

    // Deletes every record.
    void clear();
    bool isEmpty() const { return m_byName.empty(); }
    int size() const { return int(m_byName.size()); }

    // Ordered by name, and by title ignoring case (the order of the package
    // screens); built on demand.
    QList<PackageInfo *> byName() const;
    const QList<PackageInfo *> &byTitle() const;

private:
    PackageInfo *createRecord(const QDomElement &element, const QString &name,
                              const QString &fileType);

    struct TitleLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };

    std::map<QString, std::unique_ptr<PackageInfo>> m_byName;
    std::multimap<QString, PackageInfo *, TitleLess> m_byTitle;
    mutable QList<PackageInfo *> m_byTitleList;
    mutable bool m_byTitleListValid = false;
};

// The format of the installer's records that this installer writes into
// a manifest, as the package element's "installer_records" attribute.
constexpr int InstallerRecordFormat = 2;

// The installer's record in a manifest document parsed from its bytes; the
// name of its package goes to name (empty without a package element). The
// manifest's path and checksum are left to the caller.
PackageInfo::InstallerRecord readInstallerRecord(const QDomDocument &manifest, QString *name);
// A manifest describes its own package alone: of its package elements only
// the first that bears the name (the first at all when name is empty) is
// read as installed; every other one, another package's or a second version
// of its own, is renamed "package_not_installed", so that nothing a package's
// description says makes another package look installed.
void keepOwnPackageElement(QDomDocument &manifest, const QString &name);
// The checksum InstallerRecord::manifestChecksum holds for these bytes.
QByteArray manifestChecksum(const QByteArray &bytes);

// The status text, or for an outdated package a link that updates it
// ("qk://update-package/" + name).
QString packageStatusHtml(const PackageInfo *package);

// The value of the first pair whose key equals the key exactly, or the null
// text.
QString pairedValue(const QList<QPair<QString, QString>> &pairs, const QString &key);
