// "Break at function" and "Break on data breakpoint": picks a function or
// data symbol the debugger knows (or any typed expression) and the trigger
// type, for a new or edited expression breakpoint.
#pragma once

#include "debugviews/breakpointdialog.h"

class ExpressionBreakpointDialog : public BreakpointDialog
{
    Q_OBJECT
public:
    ExpressionBreakpointDialog(QWidget *parent, bool isFunction);

    bool isFunction() const { return m_isFunction; }
    ZorvanLineEdit *expressionEdit() const { return edit(); }
    QComboBox *triggerBox() const { return m_triggerBox; }
    // The chosen trigger type; "Default" is the empty text.
    QString triggerType() const;

public slots:
    void selectionChanged(Q3ListViewItem *item) override;

protected:
    QStringList names(DebuggerInterface *debugger) const override;

private:
    bool m_isFunction;
    QComboBox *m_triggerBox;
};
