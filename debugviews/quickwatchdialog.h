// Evaluates one expression, typed or taken from the code editor, and shows
// its value as an expandable tree without adding a watch.
#pragma once

#include "gui/zorvandialog.h"

class QuickWatchVariableView;
class ZorvanLineEdit;

class QuickWatchDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // The file and line (1-based) of the editor the expression comes from.
    QuickWatchDialog(QWidget *parent, const QString &fileText, int line);
    ~QuickWatchDialog() override;

    ZorvanLineEdit *expressionEdit() const { return m_edit; }
    QuickWatchVariableView *view() const { return m_view; }

public slots:
    void updateExpression();

private:
    ZorvanLineEdit *m_edit;
    QuickWatchVariableView *m_view;
};
