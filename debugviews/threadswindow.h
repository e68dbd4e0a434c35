// The threads window: lists the threads (tasks) of the program on the target
// as the project's threads script describes them, in a main list and up to
// 16 further tables the user shows from a menu. Picking a thread shows the
// target as that thread would be, from the registers the script gives.
#pragma once

#include "debugviews/displaywindow.h"
#include "debugviews/threadswindowscriptobjectclass.h"
#include "foundation/path.h"

#include <array>
#include <memory>
#include <vector>

struct ESCompletion;
class ESContext;
class QMenu;
class QToolButton;
class ThreadsWindowListViewItem;
class ZorvanListView;

class ThreadsWindow : public DisplayWindow
{
    Q_OBJECT
public:
    static constexpr int tableCount = ThreadsWindowScriptObjectClass::tableCount;
    // The most rows under one parent when the project sets no Thread Maximum.
    static constexpr int DefaultMaximum = 100;

    explicit ThreadsWindow(QWidget *parent = nullptr, const char *name = "Threads");
    ~ThreadsWindow() override;

    // The threads script and the most rows it may add under one parent.
    void setScript(const Path &script, int maximum);
    // Takes the script and the maximum from the project's settings in the
    // configuration (the project window's active project when null): the
    // script relative to the project's folder, the maximum DefaultMaximum
    // when unset or not a number of at least 1. start and switched do this.
    void readProjectSettings(ProjectElement *project, const QString &configuration);
    const Path &scriptPath() const { return m_scriptPath; }
    int maximum() const { return m_maximum; }
    ZorvanListView *listView() const { return m_mainList; }
    ZorvanListView *table(int number) const { return m_tables[number]; }
    QMenu *tablesMenu() const { return m_tablesMenu; }
    QToolButton *tablesButton() const { return m_tablesButton; }
    // The window's commands, enabled while there is a script.
    QToolButton *reloadButton() const { return m_reloadButton; }
    QToolButton *editScriptButton() const { return m_editScriptButton; }
    ThreadsWindowListViewItem *currentThread() const { return m_currentThread; }
    bool scriptActive() const { return m_scriptActive; }

    // Lists the threads again by running the script.
    void update() override;
    using QWidget::update;
    QStringList lines() override;

public slots:
    void start(ProjectElement *project, const QString &configuration) override;
    void switched(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void switchToThread();
    void editScript();
    void reload();
    void activated(QAction *action);

private:
    // Runs the script text followed by the extra line; failures are shown
    // here and come back as the throw completion.
    ESCompletion runScript(ESContext *context, const QString &extra);
    void reportThrow(ESContext *context, const ESCompletion &completion, bool limitReached);
    std::unique_ptr<ESContext> newContext();
    void clearRows();
    // Deletes the context, then the classes its objects pointed at.
    void discard(std::unique_ptr<ESContext> &context);
    int registerCount() const;

    Path m_scriptPath;
    int m_maximum = 0;
    bool m_limitReported = false;
    bool m_scriptActive = false;
    ThreadsWindowListViewItem *m_currentThread = nullptr;
    ZorvanListView *m_mainList;
    std::array<ZorvanListView *, tableCount> m_tables {};
    QMenu *m_tablesMenu;
    QToolButton *m_tablesButton;
    QToolButton *m_reloadButton;
    QToolButton *m_editScriptButton;
    std::vector<std::unique_ptr<ThreadsWindowScriptObjectClass>> m_retiredClasses;
};

// The process's threads window, or null.
ThreadsWindow *threadsWindow();
