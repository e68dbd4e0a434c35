// What the download tests share: a downloads window over a temporary
// folder, a loopback server, the options back at their defaults, a short
// transfer time-out, and a receiver that records what the rows report.
#pragma once

#include "common/shellopenerrecorder.h"
#include "common/testsupport.h"
#include "downloads/downloader.h"
#include "downloads/downloadslistview.h"
#include "downloads/downloadslistviewitem.h"
#include "downloads/downloadswindow.h"
#include "downloads/internetoptions.h"
#include "loopbackhttpserver.h"
#include "settings/environmentpropertyvalue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <memory>

namespace downloadtest {

using testsupport::waitUntil;

class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void onProgress(const DownloadInfo &download) { progress.append(download); }
    void onFinished(const DownloadInfo &download) { finished.append(download); }
    void onError(const DownloadInfo &download) { errors.append(download); }

public:
    QList<DownloadInfo> progress;
    QList<DownloadInfo> finished;
    QList<DownloadInfo> errors;
};


inline QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// The file a user had under a download's name before it came, its folder
// made; true when it was written.
inline bool writeOlderFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile older(path);
    return older.open(QIODevice::WriteOnly | QIODevice::Truncate) && older.write("older") == 5;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class DownloadsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        qunsetenv("HTTP_PROXY");
        qunsetenv("HTTPS_PROXY");
        InternetOptions::instance().reset();
        Downloader::setTransferTimeout(10000);
        window = std::make_unique<DownloadsWindow>();
        folder = temp.path() + QStringLiteral("/downloads");
    }
    void TearDown() override
    {
        window.reset();
        InternetOptions::instance().reset();
        Downloader::setTransferTimeout(60000);
    }

    DownloadInfo *download(const QUrl &url, int flags = 0, const QString &description = QString(),
                           const QString &md5 = QString(), const QString &directory = QString())
    {
        return window->download(url, directory.isEmpty() ? folder : directory, nullptr, flags, &receiver,
                                SLOT(onProgress(DownloadInfo)), &receiver, SLOT(onFinished(DownloadInfo)),
                                &receiver, SLOT(onError(DownloadInfo)), description, md5);
    }
    static bool waitFinished(const DownloadInfo *handle)
    {
        return waitUntil([handle] { return handle->finished; });
    }
    DownloadsListViewItem *item(const DownloadInfo *handle) const { return window->itemOf(handle); }

    QTemporaryDir temp;
    QString folder;
    LoopbackHttpServer server;
    Receiver receiver;
    std::unique_ptr<DownloadsWindow> window;
};

// The downloader kinds every transfer test runs with, side by side.
struct DownloaderKindCase
{
    const char *name;
    const char *kind; // the downloader-kind option's value
};

inline auto eachDownloaderKind()
{
    return ::testing::Values(DownloaderKindCase{ "Qt", QtDownloaderKind },
                             DownloaderKindCase{ "Threaded", ThreadedDownloaderKind });
}

// A download test run once with each downloader kind.
class EachKind : public DownloadsFixture, public ::testing::WithParamInterface<DownloaderKindCase>
{
protected:
    void SetUp() override
    {
        DownloadsFixture::SetUp();
        InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(GetParam().kind));
    }
};

inline std::string kindCaseName(const ::testing::TestParamInfo<DownloaderKindCase> &info)
{
    return info.param.name;
}

// A table of cases run once with each downloader kind; testCase() is the row.
template <typename Case>
class EachKindAndCase : public DownloadsFixture,
                        public ::testing::WithParamInterface<std::tuple<DownloaderKindCase, Case>>
{
protected:
    void SetUp() override
    {
        DownloadsFixture::SetUp();
        InternetOptions::instance().downloaderKind()->setValue(
                QString::fromLatin1(std::get<0>(this->GetParam()).kind));
    }
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

template <typename Case>
std::string kindAndCaseName(const ::testing::TestParamInfo<std::tuple<DownloaderKindCase, Case>> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

} // namespace downloadtest
