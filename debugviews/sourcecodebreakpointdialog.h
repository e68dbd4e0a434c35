// "Break at source line": picks a source file the debugger knows, and one of
// its breakpointable lines (or any typed line), for a new or edited source
// breakpoint.
#pragma once

#include "debugviews/breakpointdialog.h"

class SourceCodeBreakpointDialog : public BreakpointDialog
{
    Q_OBJECT
public:
    explicit SourceCodeBreakpointDialog(QWidget *parent);

    ZorvanLineEdit *fileEdit() const { return edit(); }
    QComboBox *lineBox() const { return m_lineBox; }
    // The line box's text as a number; 0 when it is none.
    int line() const;

public slots:
    void selectionChanged(Q3ListViewItem *item) override;

protected:
    QStringList names(DebuggerInterface *debugger) const override;

private:
    QComboBox *m_lineBox;
};
