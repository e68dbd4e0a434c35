// The call stack window: one row per call frame of the stopped target, with
// the optional columns the user turned on in the environment settings. From
// a row the user selects that frame for the other debug views, opens its
// source line, or toggles a breakpoint there.
#pragma once

#include "debugviews/displaywindow.h"

#include <array>
#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;
class Q3ListViewItem;
class ZorvanAction;
class ZorvanListView;
class ZorvanPopupMenu;

class CallsWindow : public DisplayWindow
{
    Q_OBJECT
public:
    // The optional columns, in the order they are shown.
    enum Column { CallAddress, File, StackPointer, FrameSize, StackUsed, ColumnCount };

    explicit CallsWindow(QWidget *parent = nullptr, const char *name = "CallStack");
    ~CallsWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    // The environment setting that shows a column.
    EnvironmentPropertyValue *columnSetting(Column column) const;
    // The list column showing an optional column; 0 when it is not shown.
    int columnNumber(Column column) const { return m_columnNumbers[column]; }

    // The main window's command the context menu offers after the frame's
    // own two: Toggle Breakpoint, which reaches this window's toggleBreakpoint().
    static const char *sharedCommandName();
    ZorvanAction *switchToFrameAction() const { return m_switchAction; }
    ZorvanAction *goToSourceAction() const { return m_goToSourceAction; }
    // The context menu of a row: switch to its frame, go to its source, and
    // the shared command when the main window has it.
    std::unique_ptr<ZorvanPopupMenu> contextMenu();

    // Wide enough for a frame's line ("function at file.c:123") before a
    // session has filled the list, so that a dock opened at the hint shows
    // the frames whole.
    QSize sizeHint() const override;

    void update() override;
    using QWidget::update;
    QStringList lines() override;

public slots:
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void switchToFrame();
    void goToSource();
    void toggleBreakpoint();
    void callContextMenuRequested(Q3ListViewItem *row, const QPoint &point, int column);
    void setUpColumns();
    void settingChanged(const QString &key);

private:
    ZorvanListView *m_listView;
    ZorvanAction *m_switchAction;
    ZorvanAction *m_goToSourceAction;
    std::array<std::unique_ptr<PropertyClass>, ColumnCount> m_settingClasses;
    std::array<std::unique_ptr<EnvironmentPropertyValue>, ColumnCount> m_settings;
    std::array<int, ColumnCount> m_columnNumbers {};
};

// The process's call stack window, or null.
CallsWindow *callsWindow();
