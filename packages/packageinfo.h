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

    QMap<QString, quint32> installedFiles; // file name -> CRC-32
    QString md5;

    bool isInstalled() const { return !VersionRange::isUnset(installedVersion); }
    PackageStatus status() const;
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

// The value of the first pair whose key equals the key exactly, or the null
// text.
QString pairedValue(const QList<QPair<QString, QString>> &pairs, const QString &key);
