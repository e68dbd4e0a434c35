// The record of one download, passed by value with every download signal:
// what is fetched, where it goes, how far it got and how it ended.
// Requesters may keep a pointer to the downloads window's own copy as the
// download's handle.
#pragma once

#include "foundation/path.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

struct DownloadInfo
{
    QUrl url;
    Path path;                  // the final file
    void *userData = nullptr;   // the requester's, handed back unchanged
    qint64 bytesDone = -1;      // -1 until the first progress
    qint64 bytesTotal = -1;     // -1 while unknown and after the end
    bool finished = false;      // ended, successfully or not
    QString errorText;          // empty unless it failed
    QString description;        // the requester's; kept in the history
};

Q_DECLARE_METATYPE(DownloadInfo)
