/*
 * Fills a popup menu from a history store and opens the entry that is chosen. The formatter
 * supplies headings, texts and tool tips, while an entry's action carries only its position in the
 * listing. When it is triggered, the store is listed again by the same keys, just far enough to
 * reach that position, so filling and choosing rely on the same order.
 */
#include "editortools/historymenu.h"

#include "editortools/historylistview.h"
#include "gui/menutitle.h"

#include <QAction>
#include <QPixmap>
#include <QSet>

#include <algorithm>

HistoryMenu::HistoryMenu(HistoryManager *store, int maximumCount, const HistorySortKeys *keys,
    const HistoryMenuFormatter *formatter, QWidget *parent, QAction *manageAction)
    : ZorvanPopupMenu(parent)
    , m_store(store)
    , m_maximumCount(maximumCount)
    , m_manageAction(manageAction)
    , m_keys(keys)
    , m_formatter(formatter)
{
    connect(this, &QMenu::aboutToShow, this, &HistoryMenu::populateMenu);
}

HistoryMenu::~HistoryMenu() = default;

void HistoryMenu::populateMenu()
{
    // Only what the menu shows is listed, as the store's own entries: a
    // store of thousands costs a show no more than a store of a few.
    const int shown = std::min(m_maximumCount, int(HistoryListView::MaximumRows));
    const QList<const Bookmark *> listed = m_store->listing(*m_keys, shown);
    // The manage action belongs to its owner; it must survive the clearing.
    if (m_manageAction)
        removeAction(m_manageAction);
    clear();
    if (listed.isEmpty()) {
        addAction(QStringLiteral("(No History)"))->setEnabled(false);
        return;
    }
    QSet<QString> headings;
    // A heading gets a title only where it first occurs, so the keys must bring entries with the
    // same heading together: headings A, B, A give two titles, and the third entry stands under B.
    for (int i = 0; i < shown && i < listed.size(); ++i) {
        const Bookmark &entry = *listed.at(i);
        const QString heading = m_formatter->heading(entry);
        if (!heading.isEmpty() && !headings.contains(heading)) {
            headings.insert(heading);
            auto *title = new MenuTitleAction(heading, this);
            title->setSeparator(true);
            addAction(title);
        }
        const QPixmap *picture = Bookmark::icon(entry, 1);
        const QString text = m_formatter->text(entry);
        // The first entry gets "&1 ", the ninth "&9 ", the tenth its bare text. The text is put in
        // last, so a "%1" inside it stays as it is.
        const QString label
            = i < 9 && m_numbered ? QStringLiteral("&%1 %2").arg(i + 1).arg(text) : text;
        QAction *action = addAction(picture ? QIcon(*picture) : QIcon(), label);
        action->setToolTip(m_formatter->toolTip(entry));
        action->setData(i);
        connect(action, &QAction::triggered, this, &HistoryMenu::selectMenuAction);
    }
    if (m_manageAction) {
        auto *title = new MenuTitleAction(
            QStringLiteral("Manage %1  ").arg(m_manageAction->text()), this);
        title->setSeparator(true);
        addAction(title);
        addAction(m_manageAction);
    }
}

void HistoryMenu::selectMenuItem(int index)
{
    if (index < 0 || index >= HistoryListView::MaximumRows)
        return;
    const QList<const Bookmark *> listed = m_store->listing(*m_keys, index + 1);
    if (index < listed.size()) {
        // A copy, because a change to the store while the entry is being opened could leave the
        // listed pointer dangling.
        const Bookmark entry = *listed.at(index);
        HistoryListView::openEntry(entry, m_store->holdsOutsideLinks());
    }
}

void HistoryMenu::selectMenuAction()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        selectMenuItem(action->data().toInt());
}
