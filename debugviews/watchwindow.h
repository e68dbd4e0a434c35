// The watch window: expressions the user chose, each evaluated in the file
// and line it was added from. The code editor, the registers and symbols
// windows add and remove watches; the user types, renames and deletes them
// in place; the watches' lines follow edits of their files; and a timer can
// re-evaluate them while the target runs (the engine reads memory live).
#pragma once

#include "debugviews/variablewindow.h"
#include "foundation/linechange.h"
#include "foundation/path.h"

#include <QPoint>
#include <QPointer>

#include <map>
#include <vector>

class Q3ListViewItem;
class QComboBox;
class QTimer;
class VariableViewItem;
class WatchVariableView;

class WatchWindow : public VariableWindow
{
    Q_OBJECT
public:
    explicit WatchWindow(QWidget *parent = nullptr, const char *name = "Watch");
    ~WatchWindow() override;

    WatchVariableView *watchView() const { return m_view; }
    QComboBox *refreshCombo() const { return m_combo; }
    QTimer *refreshTimer() const { return m_refreshTimer; }

    // Adds a watch, or selects the one of that expression.
    void addWatch(const Path &file, int line, const QString &name, const QString &expression);
    // Removes the watch named by the expression.
    void removeWatch(const Path &file, int line, const QString &expression);

protected:
    bool clearsOnReset() const override { return false; }

public slots:
    void editorLinesChanged(const Path &path, int line, int delta);
    // Watches of a line follow its text; those whose text is all gone go
    // at the next stop, unless the edit is undone before it.
    void editorLinesEdited(const Path &path, const LineChange &change);
    void timerUpdate();
    void renamedItem(Q3ListViewItem *item, int col, const QString &value);
    void clickedItem(Q3ListViewItem *item, const QPoint &pnt, int c);
    void comboActivated(int msec);

private:
    WatchVariableView *m_view;
    QPointer<VariableViewItem> m_errorItemToReuse;
    QTimer *m_refreshTimer;
    QComboBox *m_combo;
    QString m_clickedText;
    // The watches of the lines an edit took, by the edit's key (see
    // LineChange): the row, its distance from the edit's first line and the
    // state it had.
    struct KeptWatch
    {
        QPointer<VariableViewItem> row;
        int offset = 0;
        int state = 0;
    };
    std::map<quint64, std::vector<KeptWatch>> m_kept;
};
