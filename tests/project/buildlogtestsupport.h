// What the build log suites share: a clock the tests move by hand, a menu
// chooser that records the entries and picks one, and a log with both.
#pragma once

#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "project/buildlog.h"
#include "project/buildlog_p.h"

#include <QAction>

class ManualClock : public BuildLogClock
{
public:
    ManualClock()
        : current(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)
    {
        setBuildLogClock(this);
    }
    ~ManualClock() override { setBuildLogClock(nullptr); }
    QDateTime now() const override { return current; }
    void advance(qint64 ms) { current = current.addMSecs(ms); }

    QDateTime current;
};

class RecordingChooser : public PopupMenuChooser
{
public:
    explicit RecordingChooser(int answer = -1)
        : answer(answer)
    {
        setBuildLogMenuChooser(this);
    }
    ~RecordingChooser() override { setBuildLogMenuChooser(nullptr); }
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        entries.clear();
        for (int i = 0; i < menu->count(); ++i) {
            const int id = menu->idAt(i);
            entries.append(qMakePair(id, menu->findActionForId(id)->text()));
        }
        return answer;
    }

    int answer;
    QList<QPair<int, QString>> entries;
};
