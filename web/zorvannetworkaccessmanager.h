// The IDE's network access: pages answered from an in-process table of static
// HTML, and addresses rewritten before they reach the network. The tables are
// process-wide, filled by the host at start-up and only read afterwards; the
// web engine's pages reach them through decideRequest, Qt's network users
// through createRequest.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// What becomes of one request, decided from the URL alone.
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

class ZorvanNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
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

    explicit ZorvanNetworkAccessManager(QObject *parent = nullptr);

    // The first static entry matching the URL wins and the rewrites are then
    // not consulted; else the first matching rewrite; a rewrite to the same
    // URL passes the request through.
    static RequestDecision decideRequest(const QUrl &url);

    static QList<StaticContentEntry> staticContent;
    static QList<UrlRewriteEntry> urlRewrites;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

// A finished reply holding one static page; readyRead() and finished() arrive
// after the request call has returned, as a network reply's would.
class StaticContentNetworkReply : public QNetworkReply
{
    Q_OBJECT
public:
    StaticContentNetworkReply(const QNetworkRequest &request, const QByteArray &content,
                              QObject *parent = nullptr);
    ~StaticContentNetworkReply() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void abort() override { }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QByteArray m_content;
    qint64 m_position = 0;
};
