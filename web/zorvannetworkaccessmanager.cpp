/*
 * Answers a request with a static page, sends it to a rewritten address or passes it on unchanged,
 * as WebRequestRules decides from the URL alone. A static answer never reaches the network: its
 * reply is already finished when returned and hands out its bytes from memory, with m_position
 * marking how far the caller has read.
 */
#include "web/zorvannetworkaccessmanager.h"

#include <QTimer>

#include <cstring>

ZorvanNetworkAccessManager::ZorvanNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

QNetworkReply *ZorvanNetworkAccessManager::createRequest(Operation op,
                                                         const QNetworkRequest &request,
                                                         QIODevice *outgoingData)
{
    const RequestDecision decision = WebRequestRules::decide(request.url());
    switch (decision.kind) {
    case RequestDecision::StaticPage:
        return new StaticContentNetworkReply(request, decision.html.toUtf8());
    // Copying the request keeps its headers and attributes; only the address changes.
    case RequestDecision::Rewritten: {
        QNetworkRequest rewritten(request);
        rewritten.setUrl(decision.target);
        return QNetworkAccessManager::createRequest(op, rewritten, outgoingData);
    }
    case RequestDecision::PassThrough:
        break;
    }
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

StaticContentNetworkReply::StaticContentNetworkReply(const QNetworkRequest &request,
                                                     const QByteArray &content, QObject *parent)
    : QNetworkReply(parent)
    , m_content(content)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    // Unbuffered, so QIODevice holds no bytes of its own and m_position alone tells what is left.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/html"));
    setHeader(QNetworkRequest::ContentLengthHeader, m_content.size());
    setFinished(true);
    // Both signals wait for the event loop, so the caller can connect to the reply first.
    QTimer::singleShot(0, this, &QIODevice::readyRead);
    QTimer::singleShot(0, this, &QNetworkReply::finished);
}

StaticContentNetworkReply::~StaticContentNetworkReply() = default;

qint64 StaticContentNetworkReply::bytesAvailable() const
{
    return m_content.size() - m_position;
}

qint64 StaticContentNetworkReply::readData(char *data, qint64 maxSize)
{
    if (m_position >= m_content.size())
        return -1;
    // A 10-byte page read 4 bytes at a time gives 4, 4, 2 and then -1 for the end.
    const qint64 count = qMin(maxSize, qint64(m_content.size()) - m_position);
    std::memcpy(data, m_content.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}
