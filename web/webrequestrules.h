// What becomes of a web request, decided from its URL alone: pages answered
// from an in-process table of static HTML, and addresses rewritten before
// they reach the network. The tables are process-wide, filled by the host at
// start-up and only read afterwards; the web engine's pages and Qt's network
// users (ZorvanNetworkAccessManager) both go by them.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// What becomes of one request.
struct RequestDecision
{
    enum Kind {
        PassThrough, // the request goes out as it came
        StaticPage,  // answered from staticContent: html holds the page
        Rewritten    // sent to target instead
    };
    Kind kind = PassThrough;
    QString html;
    QUrl target;
};

class WebRequestRules
{
public:
    struct StaticContentEntry
    {
        QRegularExpression pattern; // matched against the URL's whole text
        QString html;
    };
    struct UrlRewriteEntry
    {
        QRegularExpression pattern; // matched against the URL's whole text
        QUrl target;
    };

    // The first static entry matching the URL wins and the rewrites are then
    // not consulted; else the first matching rewrite; a rewrite to the same
    // URL passes the request through.
    static RequestDecision decide(const QUrl &url);

    static QList<StaticContentEntry> staticContent;
    static QList<UrlRewriteEntry> urlRewrites;
};
