// What the source-code and expression breakpoint dialogs share: a list of
// what the debugger offers (source files or symbols) narrowed by a wildcard
// typed into the dialog's edit, and the hardware choices (the action taken
// when the breakpoint is hit and the comparator to use), which only become
// editable once "Use hardware breakpoint" is checked. Each dialog is made for
// one use; the breakpoint window reads its answers after OK.
#pragma once

#include "gui/zorvandialog.h"

#include <QStringList>

class DebuggerInterface;
class Q3ListViewItem;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class ZorvanLineEdit;
class ZorvanListView;

class BreakpointDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    ZorvanListView *listView() const { return m_list; }
    ZorvanLineEdit *edit() const { return m_edit; }
    QComboBox *actionBox() const { return m_actionBox; }
    QCheckBox *hardwareBox() const { return m_hardwareBox; }
    QComboBox *resourceBox() const { return m_resourceBox; }

    // Whether the name stays in the list under the typed pattern: a plain
    // word keeps the names that begin with it, "*word" those containing it.
    static bool keeps(const QString &pattern, const QString &name);

public slots:
    void actionChanged(const QString &action);
    virtual void selectionChanged(Q3ListViewItem *item) = 0;
    void filter();
    void toggled(bool on);

protected:
    BreakpointDialog(QWidget *parent, const char *name);

    // Builds the parts in order: the edit's row (made by the caller, the
    // edit given), the list, the caller's extra rows, the hardware rows and
    // the buttons; then connects them.
    QVBoxLayout *contentLayout() const { return m_layout; }
    void addList(const QString &columnTitle, bool sorted);
    void addHardwareRows();
    void finish(ZorvanLineEdit *edit);

    // The names the debugger offers now; empty without a debugger.
    virtual QStringList names(DebuggerInterface *debugger) const = 0;
    static DebuggerInterface *debugger();

private:
    QVBoxLayout *m_layout;
    ZorvanLineEdit *m_edit = nullptr;
    ZorvanListView *m_list = nullptr;
    QComboBox *m_actionBox = nullptr;
    QCheckBox *m_hardwareBox = nullptr;
    QComboBox *m_resourceBox = nullptr;
};
