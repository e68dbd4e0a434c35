// The icon that shows while a newer release of the product is on offer. It
// fetches the release-update file (an XML document whose "download"
// elements name releases by version and address) through the downloads
// window, picks the release to offer and records it for the whole process;
// a click opens the release's address.
#pragma once

#include "downloads/downloadinfo.h"
#include "downloads/zorvanupdateicon.h"
#include "foundation/version.h"

class ReleaseUpdateIcon : public ZorvanUpdateIcon
{
    Q_OBJECT
public:
    // A release file larger than this is not read.
    static constexpr qint64 MaxFileSize = 1 << 20;
    // Nor more "download" elements than this.
    static constexpr int MaxReleases = 10000;

    explicit ReleaseUpdateIcon(QWidget *parent = nullptr);
    ~ReleaseUpdateIcon() override;

    // Reads a release-update file: a newer release of the running major
    // version comes first, else the newest other major version. A missing,
    // oversized or malformed file changes nothing.
    void readReleaseFile(const QString &path);

    QString releaseUrl() const { return m_releaseUrl; }
    Version releaseVersion() const { return m_releaseVersion; }

    // Whether the release's version is newer than the product's: parts
    // compared in order, an absent minor or revision on either side never
    // newer, builds only when both have one.
    static bool isNewer(const Version &release, const Version &product);

public slots:
    // Fetches the file named by the release-update option (empty: nothing)
    // into the user's downloads folder, hidden and overwriting.
    void refresh() override;
    void downloadFinished(const DownloadInfo &download);

protected:
    void activate() override;

private:
    QString m_releaseUrl;
    Version m_releaseVersion;
};
