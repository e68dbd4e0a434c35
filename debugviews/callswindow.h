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
class ZorvanListView;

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

    void update() override;
    using QWidget::update;
    QStringList lines() override;

public slots:
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void switchToFrame();
    void goToSource();
    void toggleBreakpoint();
    void setUpColumns();
    void settingChanged(const QString &key);

private:
    ZorvanListView *m_listView;
    std::array<std::unique_ptr<PropertyClass>, ColumnCount> m_settingClasses;
    std::array<std::unique_ptr<EnvironmentPropertyValue>, ColumnCount> m_settings;
    std::array<int, ColumnCount> m_columnNumbers {};
};

// The process's call stack window, or null.
CallsWindow *callsWindow();
