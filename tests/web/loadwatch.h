// Waiting for a web page's load to end, by the page's own loading reports;
// shared by every suite that drives a web view.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QTest>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <optional>
#include <utility>
#include <vector>

namespace webtest {

// Generous: the first page of a run starts the engine's processes.
constexpr int LoadWait = 60000;

// Made before a navigation is started, waits for that navigation's end;
// whether it loaded. It goes by the page's loading reports, address and
// status: an end reported before the wait began still counts, and the end
// of an earlier navigation is not taken for it. The engine reports a start
// only once the event loop turns, so a watch made straight after the
// navigation was asked for (by a constructor that loads its page) sees it
// too.
class LoadWatch
{
public:
    explicit LoadWatch(QWebEnginePage *page)
        : m_connection(QObject::connect(page, &QWebEnginePage::loadingChanged,
                                        [this](const QWebEngineLoadingInfo &info) {
                                            m_reports.append({ info.url(), info.status() });
                                        }))
    {
    }
    ~LoadWatch() { QObject::disconnect(m_connection); }
    LoadWatch(const LoadWatch &) = delete;
    LoadWatch &operator=(const LoadWatch &) = delete;

    bool wait(int limit = LoadWait) { return waitForEnds(1, limit) && outcomes().back().value(); }

    // Waits until at least the count of navigations have started since the
    // watch was made and the newest has ended (a failed page and the error
    // page shown for it are two); whether they did in time.
    bool waitForEnds(int count, int limit = LoadWait)
    {
        return QTest::qWaitFor(
                [this, count] {
                    const std::vector<std::optional<bool>> ended = outcomes();
                    return int(ended.size()) >= count && ended.back().has_value();
                },
                limit);
    }

    // Whether each navigation started since the watch was made loaded, oldest
    // first; nothing for one that has not ended. An end goes to the newest
    // navigation, whatever address it names (the page's scheme, a rewrite or
    // the base of a page given as text answered it), unless it names an
    // earlier one that has not ended: a replaced navigation's end comes late.
    std::vector<std::optional<bool>> outcomes() const
    {
        std::vector<std::pair<QUrl, std::optional<bool>>> started;
        for (const auto &[url, status] : m_reports) {
            if (status == QWebEngineLoadingInfo::LoadStartedStatus) {
                started.push_back({ url, std::nullopt });
                continue;
            }
            if (started.empty())
                continue; // the end of a navigation started before the watch
            auto ends = started.end() - 1;
            for (auto earlier = started.begin(); earlier != started.end() - 1; ++earlier)
                if (earlier->first == url && !earlier->second && ends->first != url)
                    ends = earlier;
            ends->second = status == QWebEngineLoadingInfo::LoadSucceededStatus;
        }
        std::vector<std::optional<bool>> loaded;
        for (const auto &navigation : started)
            loaded.push_back(navigation.second);
        return loaded;
    }

private:
    QList<std::pair<QUrl, QWebEngineLoadingInfo::LoadStatus>> m_reports;
    QMetaObject::Connection m_connection;
};

} // namespace webtest
