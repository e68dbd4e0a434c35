// The lines a build log keeps under a group instead of rows: a sweep over
// thousands of files logs a completed group or two per file, and a row
// each (with its texts, pixmaps and layout state) costs far more than the
// line, while the group usually stays closed. The rows are made when the
// group is opened or they are asked for.
#pragma once

#include <QDateTime>
#include <QString>

#include <deque>

class BuildLogItem;
class Q3ListViewItem;

struct BuildLogKeptRows
{
    struct Line
    {
        QString text;
        QDateTime start; // for timed lines only
        QDateTime end; // null while the line's group is open
        // The row the line follows when it sits directly under the group:
        // the group's last row when the line came, so that rows added to the
        // group later stay after it.
        Q3ListViewItem *after = nullptr;
        BuildLogItem *row = nullptr; // once made
        int parent = -1; // an earlier line, or -1 for the group itself
        int messageIndex = 0;
        quint32 flags = 0;
        bool completed = false;
    };

    // A deque: growing it neither moves nor copies the lines already kept
    // (a vector's regrowth was most of what keeping a line cost).
    std::deque<Line> lines;
    // Lines still without their row, and those of them directly under the
    // group.
    int pending = 0;
    int pendingTopLevel = 0;
};

// "1.2s" up to ten seconds, "42s" up to a minute, "1:15s" beyond.
QString buildLogDurationText(qint64 ms);
