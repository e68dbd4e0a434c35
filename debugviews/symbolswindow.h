// The symbol browser: the symbols of one executable (those the debugger holds
// while debugging, else the active project's output file), filtered by name,
// grouped by section, source file or kind, with up to nine optional columns.
// From a symbol the user opens its source, watches it, sets a breakpoint on
// it, shows its bytes or code, searches for its name or views its
// properties. There is one symbols window per process; its rows read its
// column numbers.
#pragma once

#include "mainwindow/zorvandockwindow.h"

#include <array>
#include <memory>

class EnvironmentPropertyValue;
class OutputFileInfo;
class PropertyClass;
class Q3ListViewItem;
class QComboBox;
class QToolButton;
class SearchBox;
class SymbolInfo;
class ZorvanAction;
class ZorvanListView;

class SymbolsWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // The optional columns, in the order they are shown.
    enum Column { Value, Range, Size, Section, Type, FrameSize, Code, Data, Const, ColumnCount };
    enum Grouping { BySection = 0, BySourceFile = 1, ByType = 2, NoGrouping = 3 };

    explicit SymbolsWindow(QWidget *parent = nullptr, const char *name = "SymbolsWindow");
    ~SymbolsWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    QComboBox *executableBox() const { return m_executableBox; }
    SearchBox *filterBox() const { return m_filterBox; }
    EnvironmentPropertyValue *columnSetting(Column column) const;
    EnvironmentPropertyValue *groupingSetting() const { return m_grouping.get(); }
    // The list column showing an optional column; 0 when it is not shown.
    int columnNumber(Column column) const { return m_columnNumbers[column]; }
    // How often the optional columns were laid out anew.
    int columnRebuilds() const { return m_columnRebuilds; }
    ZorvanAction *goToDefinitionAction() const { return m_goToDefinition; }
    ZorvanAction *columnAction(Column column) const { return m_columnActions[column]; }
    ZorvanAction *groupingAction(Grouping grouping) const { return m_groupingActions[grouping]; }
    // The properties dialog's rows for a symbol row: (label, value).
    QList<QPair<QString, QString>> propertyRows(Q3ListViewItem *row) const;

public slots:
    void update();
    void invalidate();
    void find();
    void exportAsText();
    void groupByType();
    void groupBySection();
    void groupBySourceFile();
    void groupByNone();
    void cycleGroupByType();
    void settingChanged(const QString &name);
    void columnDisplayChanged();
    void findInSolution();
    void findInProject();
    void setUpColumns();
    void setUpGrouping();
    void popUpColumnsMenu();
    void setExpressionBreakpoint();
    void addToWatch();
    void locateMemory();
    void locateDisassembly();
    void noColumns();
    void allColumns();
    void selectionChanged(Q3ListViewItem *row);
    void goToDefinition();
    void contextMenuRequested(Q3ListViewItem *row, const QPoint &position, int column);
    void properties();
    void executableSelected(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addSymbol(std::unique_ptr<SymbolInfo> symbol, const QString &filter);
    void computeGroupTotals();
    void setAllColumns(bool on);
    void storeGrouping(int grouping);
    void refreshOrClear();
    void findInFiles(int scope);
    // The current row's symbol, or null (no row, a group row).
    SymbolInfo *currentSymbol() const;
    Q3ListViewItem *currentSymbolRow() const;

    ZorvanListView *m_listView;
    QComboBox *m_executableBox;
    SearchBox *m_filterBox;
    QToolButton *m_groupingButton;
    QToolButton *m_columnsButton;
    QList<OutputFileInfo *> m_tables;
    std::array<std::unique_ptr<PropertyClass>, ColumnCount> m_columnClasses;
    std::array<std::unique_ptr<EnvironmentPropertyValue>, ColumnCount> m_columnSettings;
    std::array<ZorvanAction *, ColumnCount> m_columnActions {};
    std::array<int, ColumnCount> m_columnNumbers {};
    std::unique_ptr<PropertyClass> m_groupingClass;
    std::unique_ptr<EnvironmentPropertyValue> m_grouping;
    std::array<ZorvanAction *, 4> m_groupingActions {};
    ZorvanAction *m_goToDefinition;
    ZorvanAction *m_watchAction;
    ZorvanAction *m_memoryAction;
    ZorvanAction *m_disassemblyAction;
    ZorvanAction *m_breakpointAction;
    // Group rows by text while the list fills: a large table has many.
    QHash<QString, Q3ListViewItem *> m_groups;
    Q3ListViewItem *m_lastTopLevel = nullptr;
    bool m_suppress = false;
    bool m_upToDate = false;
    int m_columnRebuilds = 0;
};

// The process's symbols window, or null.
SymbolsWindow *symbolsWindow();
