// Qt's network access manager for the IDE's network users: the pages the
// web request rules answer come from their table, and the addresses they
// rewrite go to the rewritten address. It lives in the library of Qt Network's
// users that the levels load on first use (libzorvan_network.so), so that
// no start loads Qt Network.
#pragma once

#include "web/webrequestrules.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

class ZorvanNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit ZorvanNetworkAccessManager(QObject *parent = nullptr);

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
