#include "editortools/historymenu.h"

#include "editortools/historylistview.h"
#include "gui/menutitle.h"

#include <QAction>
#include <QPixmap>
#include <QSet>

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
    QList<Bookmark> listed = m_store->history(*m_keys, HistoryListView::MaximumRows);
    // The manage action belongs to its owner; it must survive the clearing.
    if (m_manageAction)
        removeAction(m_manageAction);
    clear();
    if (listed.isEmpty()) {
        addAction(QStringLiteral("(No History)"))->setEnabled(false);
        return;
    }
    QSet<QString> headings;
    for (int i = 0; i < m_maximumCount && i < listed.size(); ++i) {
        Bookmark &entry = listed[i];
        const QString heading = m_formatter->heading(entry);
        if (!heading.isEmpty() && !headings.contains(heading)) {
            headings.insert(heading);
            auto *title = new MenuTitleAction(heading, this);
            title->setSeparator(true);
            addAction(title);
        }
        const QPixmap icon = entry.pixmap(1);
        const QString text = m_formatter->text(entry);
        const QString label
            = i < 9 && m_numbered ? QStringLiteral("&%1 %2").arg(i + 1).arg(text) : text;
        QAction *action = addAction(QIcon(icon), label);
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
    const QList<Bookmark> listed = m_store->history(*m_keys, HistoryListView::MaximumRows);
    if (index >= 0 && index < listed.size())
        HistoryListView::openEntry(listed.at(index), m_store->holdsOutsideLinks());
}

void HistoryMenu::selectMenuAction()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        selectMenuItem(action->data().toInt());
}
