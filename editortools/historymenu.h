// A popup menu listing the entries of a history store under headings the
// host's formatter chooses; choosing one opens it. Filled anew each time it
// is about to show.
#pragma once

#include "editortools/historymanager.h"
#include "gui/zorvanpopupmenu.h"

class QAction;

// The host's texts for one entry of a history menu.
class HistoryMenuFormatter
{
public:
    virtual ~HistoryMenuFormatter() = default;
    // The heading the entry is listed under; empty for none.
    virtual QString heading(const Bookmark &entry) const = 0;
    virtual QString text(const Bookmark &entry) const = 0;
    virtual QString toolTip(const Bookmark &entry) const = 0;
};

class HistoryMenu : public ZorvanPopupMenu
{
    Q_OBJECT
public:
    // The store, keys and formatter are not owned and must outlive the menu.
    HistoryMenu(HistoryManager *store, int maximumCount, const HistorySortKeys *keys,
        const HistoryMenuFormatter *formatter, QWidget *parent = nullptr,
        QAction *manageAction = nullptr);
    ~HistoryMenu() override;

    // "&1 " to "&9 " before the first nine entries.
    void setNumbered(bool numbered) { m_numbered = numbered; }

public slots:
    void populateMenu();
    void selectMenuItem(int index);
    void selectMenuAction();

private:
    HistoryManager *m_store;
    int m_maximumCount;
    QAction *m_manageAction;
    const HistorySortKeys *m_keys;
    const HistoryMenuFormatter *m_formatter;
    bool m_numbered = false;
};
