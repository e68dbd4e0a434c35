// The execution count window: lists code addresses with how often the target
// executed them, refreshes itself every second while the target runs when
// the user asks for it, clears the counts, and goes to a row's code.
#pragma once

#include "debugviews/displaywindow.h"

class Q3ListViewItem;
class QTimer;
class ZorvanListView;

class ExecutionCountWindow : public DisplayWindow
{
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 1000;

    explicit ExecutionCountWindow(QWidget *parent = nullptr, const char *name = "ExecutionCounts");
    ~ExecutionCountWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    QTimer *refreshTimer() const { return m_timer; }
    bool autoRefreshOn() const { return m_autoRefresh; }

    void update() override;
    using QWidget::update;
    QStringList lines() override;

public slots:
    void timerUpdate();
    void switched(ProjectElement *project, const QString &configuration) override;
    void gotoSource(Q3ListViewItem *item);
    void autoRefresh();
    void clear();

private:
    ZorvanListView *m_listView;
    QTimer *m_timer;
    bool m_autoRefresh = false;
};
