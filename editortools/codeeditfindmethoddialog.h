// The code editor's chooser of its functions or of its included files:
// typing narrows the list, moving through it previews the function in the
// editor, choosing a row goes there (or opens the included file).
#pragma once

#include "editor/codeedit.h"
#include "gui/lists/choicenarrowingwidget.h"

#include <QPointer>

class CodeEditFindMethodDialog : public ChoiceNarrowingWidget
{
    Q_OBJECT
public:
    // The entries are the editor's function or include list (0-based lines,
    // negative when unknown).
    CodeEditFindMethodDialog(bool functions, CodeEdit *editor,
                             const QList<CodeEdit::ListEntry> &entries, QWidget *parent,
                             const char *name = nullptr, Qt::WindowFlags flags = {},
                             bool popup = false);
    ~CodeEditFindMethodDialog() override;

    bool listsFunctions() const { return m_functions; }

public slots:
    void itemClicked(Q3ListBoxItem *item) override;
    void syncItem(int index) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<CodeEdit> m_editor;
    bool m_functions;
};
