/*
 * Checks how a request address is decided on and how a static page is served as a network reply.
 * The decision tests fill the two shared tables of WebRequestRules, static pages and rewrites, and
 * clear them after each case so that no entry reaches the next one. The reply tests get one reply
 * through the manager, which answers from the same table, and build the other by hand. The last
 * test takes addresses into the internal form and back.
 */
#include "web/webschemes.h"
#include "web/zorvannetworkaccessmanager.h"

#include <QNetworkRequest>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct DecisionRow
{
    const char *name;
    const char *url;
    RequestDecision::Kind kind;
    const char *result; // the page text or the rewrite target
};

class RequestDecisionTest : public ::testing::TestWithParam<DecisionRow>
{
protected:
    void SetUp() override
    {
        // The entries overlap so that the rows can tell which one wins: static/b matches the first
        // two patterns, and /both stands here and among the rewrites.
        WebRequestRules::staticContent = {
            { QRegularExpression(QStringLiteral("http://host/static/.*")), QStringLiteral("first") },
            { QRegularExpression(QStringLiteral("http://host/static/b")), QStringLiteral("second") },
            { QRegularExpression(QStringLiteral("http://host/both")), QStringLiteral("static wins") },
            { QRegularExpression(QStringLiteral("http://host/part")), QStringLiteral("whole only") },
        };
        WebRequestRules::urlRewrites = {
            { QRegularExpression(QStringLiteral("http://host/both")), QUrl(QStringLiteral("http://other/both")) },
            { QRegularExpression(QStringLiteral("http://host/old/(.*)")), QUrl(QStringLiteral("http://other/new")) },
            { QRegularExpression(QStringLiteral("http://host/same")), QUrl(QStringLiteral("http://host/same")) },
        };
    }
    void TearDown() override
    {
        WebRequestRules::staticContent.clear();
        WebRequestRules::urlRewrites.clear();
    }
};

TEST_P(RequestDecisionTest, Decides)
{
    const RequestDecision decision =
            WebRequestRules::decide(QUrl(QString::fromUtf8(GetParam().url)));
    EXPECT_EQ(decision.kind, GetParam().kind);
    // The page text and the target are compared only for the kind they belong to; a PassThrough
    // row leaves its result empty.
    if (GetParam().kind == RequestDecision::StaticPage)
        EXPECT_EQ(decision.html, QString::fromUtf8(GetParam().result));
    if (GetParam().kind == RequestDecision::Rewritten)
        EXPECT_EQ(decision.target, QUrl(QString::fromUtf8(GetParam().result)));
}

INSTANTIATE_TEST_SUITE_P(
        Tables, RequestDecisionTest,
        ::testing::Values(
                DecisionRow { "StaticPage", "http://host/static/a", RequestDecision::StaticPage, "first" },
                DecisionRow { "EarlierEntryWins", "http://host/static/b", RequestDecision::StaticPage, "first" },
                DecisionRow { "StaticBeforeRewrite", "http://host/both", RequestDecision::StaticPage, "static wins" },
                DecisionRow { "PatternMatchesWholeUrl", "http://host/partial", RequestDecision::PassThrough, "" },
                DecisionRow { "Rewrite", "http://host/old/x", RequestDecision::Rewritten, "http://other/new" },
                DecisionRow { "RewriteToItselfPasses", "http://host/same", RequestDecision::PassThrough, "" },
                DecisionRow { "NoMatch", "http://elsewhere/", RequestDecision::PassThrough, "" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(StaticContentNetworkReply, EmptyPageSignalsAfterTheCallReturns)
{
    // A null text is still an entry: the request must be answered with an empty page, not passed
    // on.
    WebRequestRules::staticContent = {
        { QRegularExpression(QStringLiteral("http://host/empty")), QString() }
    };
    ZorvanNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://host/empty"))));
    // The table may be emptied here, since the reply was settled inside get().
    WebRequestRules::staticContent.clear();
    QStringList order;
    // Signals sent inside get() would be lost to these connections, so the reply has to hold them
    // back until the event loop turns.
    QObject::connect(reply, &QIODevice::readyRead, [&] { order << QStringLiteral("readyRead"); });
    QObject::connect(reply, &QNetworkReply::finished, [&] { order << QStringLiteral("finished"); });
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(reply->bytesAvailable(), 0);
    char buffer[4];
    // Reading past the end gives -1 rather than 0, even before finished has been sent.
    EXPECT_EQ(reply->read(buffer, sizeof buffer), -1);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(order, QStringList({ QStringLiteral("readyRead"), QStringLiteral("finished") }));
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/html"));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    delete reply;
}

TEST(StaticContentNetworkReply, ReadsThePageInPieces)
{
    // Each accented letter takes two bytes in UTF-8, so the page has 10 characters but 12 bytes,
    // and the length header must count bytes. The first read of 4 takes the tag and half a letter,
    // leaving 8, which shows that the pieces are cut by bytes.
    const QByteArray page = "<p>\xc3\xa9t\xc3\xa9</p>";
    QNetworkRequest request(QUrl(QStringLiteral("http://host/x")));
    StaticContentNetworkReply reply(request, page);
    EXPECT_EQ(reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(), page.size());
    EXPECT_EQ(reply.read(4), page.left(4));
    EXPECT_EQ(reply.bytesAvailable(), page.size() - 4);
    EXPECT_EQ(reply.readAll(), page.mid(4));
    char c;
    EXPECT_EQ(reply.read(&c, 1), -1);
}

TEST(InternalPageUrl, CarriesTheOriginalUrl)
{
    // Query, fragment, a space in the path and a scheme other than http or file must all survive
    // the way there and back.
    for (const char *text : { "http://host/a?b=c#d", "file:///opt/z/page one.html", "zorvan-static:/x" }) {
        const QUrl original(QString::fromUtf8(text));
        const QUrl internal = internalPageUrl(original);
        EXPECT_EQ(internal.scheme(), QLatin1String(InternalScheme));
        EXPECT_EQ(originalUrlOfInternalPage(internal), original) << text;
    }
    // An unreadable address and one that is not internal both give an empty QUrl, so callers can
    // test for that.
    EXPECT_EQ(originalUrlOfInternalPage(QUrl(QStringLiteral("zorvan-static:/%%%"))), QUrl());
    EXPECT_EQ(originalUrlOfInternalPage(QUrl(QStringLiteral("http://host/x"))), QUrl());
}

} // namespace
