// The process-wide knowledge of which packages exist: the installed ones,
// whose manifests lie in the packages directory, and those on offer in the
// package catalogue. It owns the records, rebuilds them on request and
// announces changes to the package screens, pages and help.
#pragma once

#include "downloads/downloadinfo.h"
#include "packages/packageinfo.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;

class PackageSystem : public QObject
{
    Q_OBJECT
public:
    // The first one made becomes packageSystem until it is destroyed.
    explicit PackageSystem(const QString &packagesDirectory = QString(), QObject *parent = nullptr);
    ~PackageSystem() override;

    // Deletes every record and reads the manifests again, then the local
    // catalogue, or asks for a fresh catalogue (forced, or by the setting)
    // and reads it when the download has finished. The error slot is called
    // by name with the DownloadInfo when that download fails.
    void refreshPackageList(bool forceDownload, QObject *errorReceiver, const char *errorSlot);
    // Reads a package description document into the records; false when it
    // cannot be read. Documents that are not manifests come from the package
    // server: their include directives are not applied.
    bool readPackageListFile(const QString &path, bool installed, QString *why = nullptr);

    // Finishes or undoes installations that a dying process left half-way
    // (their journal lies in the packages directory) and says so in the
    // log and the main window's note. Refreshing and installing do it first.
    void recoverInstallations();

    // Whether the product's target family has a package catalogue at all.
    static bool hasCatalogue();
    // Whether the next start lists the package of that name as installed,
    // reading a manifest of these bytes at path as it reads every manifest
    // (its conditionals processed, its own package element alone), the
    // package's compatibility with this product aside.
    static bool listsInstalled(const QByteArray &manifest, const QString &path, const QString &name);

    // The catalogue's folder on the package server, macros expanded.
    QString packagesUrl() const;
    EnvironmentPropertyValue *packagesUrlOption() const { return m_urlOption.get(); }
    EnvironmentPropertyValue *fetchOnRefreshOption() const { return m_fetchOption.get(); }
    // "Smart" (grouped while no filter text is typed), "Yes" or "No".
    EnvironmentPropertyValue *groupByCompanyOption() const { return m_options[GroupByCompany].get(); }
    // Whether a package download without a checksum is refused; a present
    // checksum is always checked.
    EnvironmentPropertyValue *verifyDownloadsOption() const { return m_options[VerifyDownloads].get(); }
    // Whether the packages page offers to fetch an old catalogue.
    EnvironmentPropertyValue *askToCheckOption() const { return m_options[AskToCheck].get(); }

    // While a hold lives (a question of the package list, the package
    // manager's page work), records must stay: a refresh asked meanwhile,
    // and a catalogue that arrives, wait until the last hold ends.
    class RefreshHold
    {
    public:
        explicit RefreshHold(PackageSystem *system);
        ~RefreshHold();
        RefreshHold(const RefreshHold &) = delete;
        RefreshHold &operator=(const RefreshHold &) = delete;

    private:
        PackageSystem *m_system;
    };
    bool isHeld() const { return m_holds > 0; }

    // Appends the HTML of the package page of a "dynamic://packages/..."
    // address and sets its title; an unknown package leaves both alone.
    void packagePageHtml(const QUrl &address, QString &html, QString &title) const;

    QString packagesDirectory;
    PackageInfoList packages;

signals:
    // Sent before records are deleted: lists drop their items.
    void packageListAboutToChange();
    void packageListChanged();
    void packageInstalled(PackageInfo *package);
    void packageRemoved(PackageInfo *package);
    void documentedFileInstalled(PackageInfo *package, const QString &url, const QString &title,
                                 const QString &group);
    void progress(int total, int done);

public slots:
    void refreshPackageList();
    void downloadFinished(const DownloadInfo &download);

private:
    QString localCataloguePath() const;
    void releaseHold();
    void readCatalogue();
    // Reads the local catalogue; one too large to read, or damaged, is
    // reported to the user and the log, and the last catalogue read stands
    // in for it. A damaged one is moved aside.
    void readLocalCatalogue();
    // why (optional) receives the parser's reason when the bytes are no document.
    bool readPackageListBytes(const QByteArray &bytes, const QString &path, bool installed,
                              QString *why = nullptr);
    // Moves a catalogue that cannot be read aside and tells the user;
    // whether it was moved.
    bool setDamagedCatalogueAside(const QString &path, const QString &why);
    // Reads the manifests of the installed packages; one that cannot be
    // read is moved aside and the user told once, for its package is no
    // longer listed as installed.
    bool readManifests();

    enum Option { GroupByCompany, VerifyDownloads, AskToCheck, OptionCount };
    std::unique_ptr<PropertyClass> m_optionClasses[OptionCount];
    std::unique_ptr<EnvironmentPropertyValue> m_options[OptionCount];
    int m_holds = 0;
    // What waits for the last hold to end.
    bool m_refreshPending = false;
    bool m_pendingForce = false;
    QPointer<QObject> m_pendingErrorReceiver;
    const char *m_pendingErrorSlot = nullptr;
    bool m_cataloguePending = false;
    // The text of the last catalogue read, for when its successor is refused.
    QByteArray m_lastCatalogue;
    // The damaged catalogue the user was told of that could not be moved
    // aside (path and time), so that the next refresh does not tell again.
    QString m_toldDamagedCatalogue;
    // The damaged manifests the user was told of that could not be moved
    // aside (path and time).
    QSet<QString> m_toldDamagedManifests;
    // Whether the catalogue last looked at was damaged and moved aside.
    bool m_catalogueSetAside = false;

    std::unique_ptr<PropertyClass> m_urlClass;
    std::unique_ptr<PropertyClass> m_fetchClass;
    std::unique_ptr<EnvironmentPropertyValue> m_urlOption;
    std::unique_ptr<EnvironmentPropertyValue> m_fetchOption;
};

// The one package system, or null in a program without packages.
extern PackageSystem *packageSystem;
