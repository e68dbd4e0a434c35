// The process-wide knowledge of which packages exist: the installed ones,
// whose manifests lie in the packages directory, and those on offer in the
// package catalogue. It owns the records, rebuilds them on request and
// announces changes to the package screens, pages and help.
#pragma once

#include "downloads/downloadinfo.h"
#include "packages/packageinfo.h"

#include <QObject>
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
    bool readPackageListFile(const QString &path, bool installed);

    // Whether the product's target family has a package catalogue at all.
    static bool hasCatalogue();

    // The catalogue's folder on the package server, macros expanded.
    QString packagesUrl() const;
    EnvironmentPropertyValue *packagesUrlOption() const { return m_urlOption.get(); }
    EnvironmentPropertyValue *fetchOnRefreshOption() const { return m_fetchOption.get(); }

    QString packagesDirectory;
    PackageInfoList packages;

signals:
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

    std::unique_ptr<PropertyClass> m_urlClass;
    std::unique_ptr<PropertyClass> m_fetchClass;
    std::unique_ptr<EnvironmentPropertyValue> m_urlOption;
    std::unique_ptr<EnvironmentPropertyValue> m_fetchOption;
};

// The one package system, or null in a program without packages.
extern PackageSystem *packageSystem;
