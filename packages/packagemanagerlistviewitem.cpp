/*
 * Fills the five columns of a package row from its record and answers the list's calls for order,
 * colour, badge and search text. Both constructors pass through init, which copies the record's
 * texts once, so a later change in the record does not reach the columns by itself. The marked
 * action lives in the item, and setAction keeps it and column 4 in step.
 */
#include "packages/packagemanagerlistviewitem.h"

#include "packages/packageinfo.h"

#include <QCollator>

PackageManagerListViewItem::PackageManagerListViewItem(Q3ListView *view, PackageInfo *package, bool grouped,
                                                       Q3ListViewItem *after)
    : ZorvanListViewItem(view, after)
    , m_package(package)
{
    init(grouped);
}

PackageManagerListViewItem::PackageManagerListViewItem(Q3ListViewItem *parent, PackageInfo *package,
                                                       bool grouped, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
    , m_package(package)
{
    m_badge = package->badge;
    init(grouped);
}

void PackageManagerListViewItem::init(bool grouped)
{
    QString title = m_package->title;
    if (grouped) {
        const QString company = m_package->company();
        // The extra one takes the character after the company name: for company "Acme", "Acme
        // Tools" loses five characters and becomes "Tools".
        if (title.startsWith(company))
            title.remove(0, company.size() + 1);
    }
    setText(0, title);
    setText(1, m_package->currentVersion().toString());
    QString type = m_package->typeText();
    if (m_package->type != PackageInfo::Other)
        type.remove(QLatin1String(" Package"));
    setText(2, type);
    setText(3, m_package->statusText());
    setText(4, actionText(NoAction));
}

QString PackageManagerListViewItem::actionText(int action)
{
    // Indexed by Action, so the order must follow the enum: 3 gives "Remove".
    static const char *const texts[] = { "No Action", "Install", "Download Only", "Remove", "Reinstall", "Update" };
    if (action < 0 || action >= int(std::size(texts)))
        return QStringLiteral("Unknown");
    return QLatin1String(texts[action]);
}

void PackageManagerListViewItem::setAction(int action)
{
    m_action = action;
    setText(4, actionText(action));
}

void PackageManagerListViewItem::cancelAction()
{
    // Saved before setAction overwrites it. A second call in a row leaves NoAction as the previous
    // action too.
    m_previousAction = m_action;
    setAction(NoAction);
}

int PackageManagerListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    // The kept keys serve only column 0 between two package rows of sort rank 0. The rtti check is
    // also what makes the static_cast below valid.
    if (column != 0 || other->rtti() != Rtti || sortRank() != 0)
        return ZorvanListViewItem::compare(other, column, ascending);
    const auto *item = static_cast<const PackageManagerListViewItem *>(other);
    if (item->sortRank() != 0)
        return ZorvanListViewItem::compare(other, column, ascending);
    // The collator of the default locale, which the text comparison uses.
    static const QCollator collator;
    for (const PackageManagerListViewItem *each : { this, item }) {
        // A key once made is not renewed, so the title must not change after the row has been
        // compared.
        if (!each->m_titleKey)
            each->m_titleKey = collator.sortKey(each->text(0));
    }
    return m_titleKey->compare(*item->m_titleKey);
}

QColor PackageManagerListViewItem::textColor(int column) const
{
    if (column == 3) {
        // The colour hangs on the words shown, so new wording in statusText must be repeated here.
        const QString status = text(3);
        if (status == QLatin1String("Installed"))
            return QColor(134, 210, 126);
        if (status == QLatin1String("Update Available"))
            return QColor(244, 151, 88);
    }
    return ZorvanListViewItem::textColor(column);
}

QString PackageManagerListViewItem::badgeText(int column, int index) const
{
    if (column != 0 || index != 0)
        return QString();
    if (!m_package->replacedBy.empty())
        return QStringLiteral(" Legacy ");
    if (!m_badge.isEmpty())
        return QLatin1Char(' ') + m_badge + QLatin1Char(' ');
    return QString();
}

const QByteArray &PackageManagerListViewItem::searchText() const
{
    // A flag rather than emptiness marks the text as made, so an empty one is not built again.
    if (!m_searchTextMade) {
        m_searchText = m_package->searchText();
        m_searchTextMade = true;
    }
    return m_searchText;
}
