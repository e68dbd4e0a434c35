// The view of the quick watch dialog: one expression, evaluated in the file
// and line the dialog was opened from, shown as an expandable tree.
#pragma once

#include "debugviews/watchvariableview.h"
#include "foundation/path.h"

class QuickWatchVariableView : public WatchVariableView
{
public:
    // file is the editor's, mapped here to the name the debug information
    // uses.
    QuickWatchVariableView(QWidget *parent, const Path &file, int line);
    ~QuickWatchVariableView() override;

    // Evaluates the text as the view's only expression; a failure shows as
    // the row's value.
    void setExpression(const QString &text);
    const QString &expression() const { return m_expression; }
    const Path &file() const { return m_file; }
    int line() const { return m_line; }

private:
    QString m_expression;
    Path m_file;
    int m_line;
};
