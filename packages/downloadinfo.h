// The record of one download, passed by value with every download signal:
// what is fetched, where it goes, how far it got and how it ended.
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
    int bytesDone = -1;         // -1 until the first progress
    int bytesTotal = -1;        // -1 while unknown and after the end
    bool finished = false;      // ended, successfully or not
    QString errorText;          // empty unless it failed
    QString description;
};

Q_DECLARE_METATYPE(DownloadInfo)
