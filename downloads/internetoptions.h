// The environment options under "Environment/Internet/": how downloads go
// out (downloader kind, caching, proxy, network log), the downloads window's
// history and the address of the release-update file. One set for the whole
// process, made on first use.
#pragma once

#include <QString>

#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;

class InternetOptions
{
public:
    static InternetOptions &instance();

    // "Qt" (the default) or "Threaded" (createDownloader in downloader.h).
    EnvironmentPropertyValue *downloaderKind() const { return m_values[DownloaderKind].get(); }
    EnvironmentPropertyValue *allowCaching() const { return m_values[AllowCaching].get(); }
    EnvironmentPropertyValue *proxyHost() const { return m_values[ProxyHost].get(); }
    EnvironmentPropertyValue *proxyPort() const { return m_values[ProxyPort].get(); }
    EnvironmentPropertyValue *networkLog() const { return m_values[NetworkLog].get(); }
    // One entry per finished, shown download: URL, ",", path, ",", description.
    EnvironmentPropertyValue *history() const { return m_values[History].get(); }
    // The most history entries kept; 0 keeps every one.
    EnvironmentPropertyValue *historySize() const { return m_values[HistorySize].get(); }
    // Where the release-update file is fetched from; empty: never.
    EnvironmentPropertyValue *releaseUpdateUrl() const { return m_values[ReleaseUpdateUrl].get(); }

    // Every option back to its default (tests start from there).
    void reset();

private:
    InternetOptions();
    ~InternetOptions();

    enum Option { DownloaderKind, AllowCaching, ProxyHost, ProxyPort, NetworkLog, History, HistorySize,
                  ReleaseUpdateUrl, OptionCount };
    std::unique_ptr<PropertyClass> m_classes[OptionCount];
    std::unique_ptr<EnvironmentPropertyValue> m_values[OptionCount];
};
