/*
 * Fills a list view with a row per package record and lets the user mark the rows for actions.
 * refresh() drops all rows and builds them anew, under company rows or flat, then applyFilter()
 * sets which are visible and repairs the selection. Clicks go through cycleAction() and menu
 * entries through the slots ending in Selected; both reach the mark methods, which also mark
 * related packages and emit actionsChanged(). Where a question may open, a Busy object postpones
 * rebuilds, because a rebuild deletes the items the method still holds.
 */
#include "packages/packagemanagerlistview.h"

#include "gui/qt3/q3header.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "packages/packagemanagercompanylogolistviewitem.h"
#include "packages/packagemanagerlistviewitem.h"
#include "packages/packagesystem.h"
#include "settings/environmentpropertyvalue.h"

#include <QHeaderView>

namespace {

using Items = QList<PackageManagerListViewItem *>;

// Without a package system the answer is "Smart", so the constructor and filterStringChanged()
// need no null check of their own.
QString groupingOption()
{
    return packageSystem ? packageSystem->groupByCompanyOption()->value() : QStringLiteral("Smart");
}

// One line per package, indented by two spaces and in quotes, with no newline after the last;
// question() adds that itself. Titles are HTML-escaped so that a character such as "<" in a title
// cannot be taken for markup.
QString quotedLines(const QList<PackageInfo *> &packages)
{
    QStringList lines;
    for (const PackageInfo *package : packages)
        lines.append(QStringLiteral("  \"") + package->title.toHtmlEscaped() + QLatin1Char('"'));
    return lines.join(QLatin1Char('\n'));
}

// Puts the message for settle() together: the opening with the quoted title, the reason on the
// next line, a blank line, the package list, the question right below it, another blank line and
// the explanation of the answers. Only the titles are escaped, so the other texts must be fit for
// display as they are.
QString question(const QString &opening, const PackageInfo *package, const QString &reason,
                 const QList<PackageInfo *> &packages, const QString &ask, const QString &answers)
{
    return opening + QLatin1Char('"') + package->title.toHtmlEscaped() + QStringLiteral("\".\n") + reason
            + QStringLiteral("\n\n") + quotedLines(packages) + QLatin1Char('\n') + ask + QStringLiteral("\n\n")
            + answers;
}

} // namespace

PackageManagerListView::PackageManagerListView(QWidget *parent)
    : ZorvanListView(parent, "PackageManagerListView")
{
    // Fixed widths that fit each column's longest text: measuring every row
    // of a large catalogue to widen the columns would cost more than the
    // rows themselves.
    const QFontMetrics metrics(font());
    // The widest text is a sample, not a limit: a column gets the larger of its heading and its
    // sample, plus the margins and 12 pixels. "Version" is thus measured against "00.00.000".
    // Title has an empty sample because it stretches anyway. The order here fixes the column
    // numbers used elsewhere, such as sortColumn() == 0 for Title.
    const struct
    {
        const char *title;
        const char *widest;
    } columns[] = { { "Title", "" }, { "Version", "00.00.000" }, { "Type", "Board Support" },
                    { "Status", "Update Available" }, { "Action", "Download Only" } };
    // itemMargin() is read before setItemMargin(1) below, so the widths include the margin that is
    // in force at this point.
    for (const auto &column : columns)
        addColumn(QLatin1String(column.title),
                  std::max(metrics.horizontalAdvance(QLatin1String(column.title)),
                           metrics.horizontalAdvance(QLatin1String(column.widest)))
                          + 2 * itemMargin() + 12);
    setAllColumnsShowFocus(true);
    setSelectionMode(Extended);
    setItemMargin(1);
    setTreeStepSize(40);
    // The titles take what the other columns leave: the last column keeps
    // its width instead of sharing the room.
    setResizeMode(NoColumn);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);

    connect(this, &Q3ListView::contextMenuRequested, this, &PackageManagerListView::contextMenuRequested);
    connect(this, &Q3ListView::mouseButtonClicked, this, &PackageManagerListView::mouseButtonClicked);
    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::doubleClicked), this,
            &PackageManagerListView::doubleClicked);
    // Every header click sorts ascending and rebuilds, instead of the base
    // view's turning the order round.
    disconnect(header(), &QHeaderView::sectionClicked, this, nullptr);
    // Must come after the disconnect above, which removes every connection from this signal to
    // this object and would take this one along.
    connect(header(), &QHeaderView::sectionClicked, this, &PackageManagerListView::headerClicked);

    // Every value but "No" starts grouped. That suits "Smart" too, since the filter text is still
    // empty here and filterStringChanged() switches to a flat list only once there is text.
    m_groupByCompany = groupingOption() != QLatin1String("No");
    // The items point to the package system's records, so they have to go before those records
    // change. The list then stays empty until refresh() is called.
    if (packageSystem)
        connect(packageSystem, &PackageSystem::packageListAboutToChange, this, &PackageManagerListView::dropItems);
}

PackageManagerListView::~PackageManagerListView() = default;

void PackageManagerListView::setStatusFilterState(bool enabled, PackageInfo::PackageStatus status)
{
    m_statusFilterEnabled = enabled;
    m_statusFilter = status;
}

// Only stores the values; the next refresh() that really rebuilds applies them. An action of 0
// turns the preselection off.
void PackageManagerListView::setPreselection(int action, const QStringList &names)
{
    m_preselectAction = action;
    m_preselectNames = names;
}

// ---- rebuilding and filtering ----

void PackageManagerListView::dropItems()
{
    // The containers are emptied before clear(), which deletes the items, so that nothing reached
    // during the deletion can find a dangling pointer in them.
    m_items.clear();
    m_groups.clear();
    m_itemByName.clear();
    clear();
}

// Rebuilds the whole list from the records, which come in title order. While a Busy lives it only
// notes the request, and endBusy() carries it out. Without a package system the list ends up
// empty.
void PackageManagerListView::refresh(bool selectFirst)
{
    if (m_busy > 0) {
        m_rebuildPending = true;
        // Several postponed requests become one rebuild, and it selects the first row if at least
        // one of them asked for that: refresh(false) followed by refresh(true) runs as
        // refresh(true).
        m_rebuildSelectFirst = m_rebuildSelectFirst || selectFirst;
        return;
    }
    dropItems();
    if (packageSystem) {
        const QList<PackageInfo *> &records = packageSystem->packages.byTitle();
        m_items.reserve(size_t(records.size()));
        m_itemByName.reserve(records.size());
        // Company rows are built only while sorting by title. With another sort column the list is
        // flat even though m_groupByCompany stays set, so going back to the Title column brings
        // the groups back.
        const bool grouped = m_groupByCompany && sortColumn() == 0;
        // Remembers the last child of each company row, so that the next package of that company
        // can be inserted after it. Records of different companies are mixed in title order, so
        // one shared "last item" would not do.
        struct Group
        {
            PackageManagerCompanyLogoListViewItem *item;
            Q3ListViewItem *last;
        };
        QHash<QString, Group> groups;
        Q3ListViewItem *lastTopLevel = nullptr;
        for (PackageInfo *record : records) {
            PackageManagerListViewItem *item;
            if (!grouped) {
                item = new PackageManagerListViewItem(this, record, m_groupByCompany, lastTopLevel);
                lastTopLevel = item;
            } else {
                const QString company = record->company();
                auto it = groups.find(company);
                // The first record of a company creates its row. Later records with exactly the
                // same company text find it in the hash, so the rows are created in the order in
                // which the companies first appear by title.
                if (it == groups.end()) {
                    auto *group = new PackageManagerCompanyLogoListViewItem(this, lastTopLevel, company);
                    lastTopLevel = group;
                    group->setOpen(true);
                    // Two kinds of company rows get a rank of their own: -2 for exactly "Generic",
                    // and -1 for names with the given prefix in upper or lower case. The other
                    // rows keep the rank they were created with.
                    if (company == QLatin1String("Generic"))
                        group->setSortRank(-2);
                    else if (company.toLower().startsWith(QLatin1String("morvec")))
                        group->setSortRank(-1);
                    m_groups.push_back(group);
                    it = groups.insert(company, Group { group, nullptr });
                }
                item = new PackageManagerListViewItem(it->item, record, true, it->last);
                it->last = item;
            }
            m_items.push_back(item);
            // Records refer to each other by pointer but items are looked up by name, which is how
            // itemOf() gets from a dependency to its row. If two records had the same name, the
            // later one would win the lookup.
            m_itemByName.insert(record->name, item);
        }
    }
    applyFilter(selectFirst);

    // Runs after applyFilter(), and findPackageItem() looks at every item, so a preselected
    // package is marked even when the filter hides it. Names without a record are skipped.
    if (m_preselectAction != 0) {
        for (const QString &name : std::as_const(m_preselectNames)) {
            PackageManagerListViewItem *item = findPackageItem(name);
            if (!item)
                continue;
            // The mark methods bring the related packages along; a code not listed here marks the
            // item alone, through setAction() below.
            switch (m_preselectAction) {
            case PackageManagerListViewItem::Install: markForInstall({ item }); break;
            case PackageManagerListViewItem::DownloadOnly: markForDownloadOnly(item); break;
            case PackageManagerListViewItem::Remove: markForRemoval({ item }); break;
            case PackageManagerListViewItem::Reinstall: markForReinstall({ item }); break;
            case PackageManagerListViewItem::Update: markForUpdate({ item }); break;
            default: break;
            }
            // Sets the code once more on the item itself, because a mark method can leave it
            // unset: markForInstall(), for example, passes over a package that is already
            // installed.
            item->setAction(m_preselectAction);
        }
    }
}

// Decides by the filter text alone; the status filter and the legacy option are applied in
// applyFilter(). A text that starts with a keyword is taken as a whole: for "status:inst" the
// first 7 characters are cut off and the status text must start with "inst" in any case. Other
// texts are split into words, and an item must match all of them. Both lists must have the same
// length, as they are read by the same index.
bool PackageManagerListView::visibleByFilter(PackageManagerListViewItem *item, const QStringList &words,
                                             const QList<QByteArray> &foldedWords) const
{
    const PackageInfo *package = item->package();
    // The position of a keyword is its case number in the switch below, so the two have to be
    // changed together.
    static const char *const keywords[] = { "Status:", "Type:", "Action:", "Title:", "Depends:" };
    for (int k = 0; k < int(std::size(keywords)); ++k) {
        const QLatin1String keyword(keywords[k]);
        if (!m_filterString.startsWith(keyword, Qt::CaseInsensitive))
            continue;
        const QString rest = m_filterString.mid(keyword.size());
        switch (k) {
        case 0: return package->statusText().startsWith(rest, Qt::CaseInsensitive);
        case 1: return package->typeText().startsWith(rest, Qt::CaseInsensitive);
        case 2: return item->actionText().startsWith(rest, Qt::CaseInsensitive);
        case 3: return package->title.startsWith(rest, Qt::CaseInsensitive);
        default:
            // "Depends:" with nothing after it shows every package. Otherwise one entry of the
            // dependencies list must have a title that starts with the rest. Unlike the other
            // keywords, this comparison is case-sensitive: "Depends:abc" does not find a title
            // "Abc".
            if (rest.isEmpty())
                return true;
            for (const PackageInfo *dependency : package->dependencies) {
                if (dependency->title.startsWith(rest))
                    return true;
            }
            return false;
        }
    }
    if (words.isEmpty())
        return true;
    const QByteArray &text = item->searchText();
    for (int w = 0; w < words.size(); ++w) {
        const QByteArray &folded = foldedWords.at(w);
        // A word holding the separator could match across two fields.
        const bool found = folded.isNull() ? package->matches(words.at(w))
                                           : (text.contains(folded) || package->matchesBesidesText(words.at(w)));
        if (!found)
            return false;
    }
    return true;
}

// Sets the visibility of every package item, then of the company rows, then repairs the selection.
// This order matters: a company row is shown only for its visible children, and an item counts as
// shown only if its company row is visible too. No items are created or deleted here, so it may
// run while a Busy lives.
void PackageManagerListView::applyFilter(bool selectFirst)
{
    const QStringList words = m_filterString.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QByteArray> foldedWords;
    foldedWords.reserve(words.size());
    // Folding once here avoids doing it again for each item. The entry for a word with the
    // separator is a null array rather than a missing one, which keeps both lists in step.
    for (const QString &word : words)
        foldedWords.append(word.contains(QLatin1Char(PackageInfo::SearchSeparator)) ? QByteArray()
                                                                                  : word.toCaseFolded().toUtf8());

    for (PackageManagerListViewItem *item : m_items) {
        const PackageInfo *package = item->package();
        bool visible = visibleByFilter(item, words, foldedWords);
        if (visible && m_statusFilterEnabled) {
            const PackageInfo::PackageStatus status = package->status();
            // A package with an update available is installed as well, so the filter for Installed
            // lets both states through. The other filters need the exact status.
            visible = status == m_statusFilter
                    || (m_statusFilter == PackageInfo::Installed && status == PackageInfo::UpdateAvailable);
        }
        // A package that has replacements counts as legacy and is hidden unless the option is on.
        // An installed one stays visible, so that it can still be removed.
        if (visible && !m_showLegacyPackages && !package->replacedBy.empty() && !package->isInstalled())
            visible = false;
        item->setVisible(visible);
    }

    if (m_groupByCompany && sortColumn() == 0) {
        bool firstMarked = false;
        // Walks the rows in list order instead of using m_groups, which is in creation order,
        // because setFirstGroup() must go to the topmost company row that is visible. If the first
        // company has no visible package and the second has one, the second gets the mark.
        for (Q3ListViewItem *top = firstChild(); top; top = top->nextSibling()) {
            if (top->rtti() != PackageManagerCompanyLogoListViewItem::Rtti)
                continue;
            auto *group = static_cast<PackageManagerCompanyLogoListViewItem *>(top);
            bool anyVisible = false;
            for (Q3ListViewItem *child = group->firstChild(); child && !anyVisible; child = child->nextSibling())
                anyVisible = child->isVisible();
            group->setVisible(anyVisible);
            group->setFirstGroup(anyVisible && !firstMarked);
            firstMarked = firstMarked || anyVisible;
        }
    } else {
        // A flat rebuild leaves m_groups empty, so this does something only while company rows of
        // an earlier build still stand, for instance when the rebuild is waiting for a Busy to
        // end.
        for (PackageManagerCompanyLogoListViewItem *group : m_groups)
            group->setVisible(true);
    }

    bool selectionLeft = false;
    for (PackageManagerListViewItem *item : m_items) {
        if (!item->isSelected())
            continue;
        // An item keeps its own visible flag when its company row is hidden, so both must be
        // checked. Items of a flat list have no parent.
        const bool shown = item->isVisible() && (!item->parent() || item->parent()->isVisible());
        if (shown)
            selectionLeft = true;
        else
            setSelected(item, false);
    }
    // The first shown item is selected only if the filter left nothing of the old selection and
    // the caller asked for it. packageItems() gives list order, so this is the topmost one.
    if (!selectionLeft && selectFirst) {
        const Items items = packageItems();
        for (PackageManagerListViewItem *item : items) {
            if (item->isVisible() && (!item->parent() || item->parent()->isVisible())) {
                setSelected(item, true);
                setCurrentItem(item);
                ensureItemVisible(item);
                break;
            }
        }
    }
}

// With the "Smart" option the list is grouped while the filter is empty and flat while it has
// text. Only a change between the two needs a rebuild: going from "" to "a" rebuilds, from "a" to
// "ab" just filters. The old text is needed for this test, so the new one is stored afterwards and
// then applied.
void PackageManagerListView::filterStringChanged(const QString &text)
{
    if (groupingOption() == QLatin1String("Smart") && text.isEmpty() != m_filterString.isEmpty()) {
        m_groupByCompany = text.isEmpty();
        refresh(true);
    }
    m_filterString = text;
    applyFilter(true);
}

void PackageManagerListView::setStatusFilter(PackageInfo::PackageStatus status)
{
    m_statusFilter = status;
    m_statusFilterEnabled = true;
    applyFilter(true);
}

void PackageManagerListView::clearStatusFilter()
{
    m_statusFilterEnabled = false;
    applyFilter(true);
}

void PackageManagerListView::setShowLegacyPackages(bool show)
{
    m_showLegacyPackages = show;
    applyFilter(true);
}

void PackageManagerListView::setShowEvaluationAndFullPackages(bool show)
{
    m_showEvaluationAndFullPackages = show;
    applyFilter(true);
}

void PackageManagerListView::headerClicked(int column)
{
    // The sort column must be set before the rebuild, because refresh() reads it to choose between
    // groups and a flat list. A click on another heading than Title therefore dissolves the
    // groups.
    setSorting(column, true);
    refresh(false);
}

// ---- looking items up ----

Items PackageManagerListView::packageItems() const
{
    Items result;
    result.reserve(qsizetype(m_items.size()));
    // Walks the rows themselves because m_items is in creation order, which need not be the order
    // on screen. A top-level row is either a package item, as in the flat list, or a company row
    // whose children are the package items.
    for (Q3ListViewItem *top = firstChild(); top; top = top->nextSibling()) {
        if (auto *item = PackageManagerListViewItem::cast(top)) {
            result.append(item);
            continue;
        }
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling()) {
            if (auto *item = PackageManagerListViewItem::cast(child))
                result.append(item);
        }
    }
    return result;
}

Items PackageManagerListView::selectedPackageItems() const
{
    Items result;
    const Items items = packageItems();
    for (PackageManagerListViewItem *item : items) {
        if (item->isSelected() && item->isVisible() && (!item->parent() || item->parent()->isVisible()))
            result.append(item);
    }
    return result;
}

// Gives null for a name that has no item, as value() returns a default pointer for an unknown key.
PackageManagerListViewItem *PackageManagerListView::findPackageItem(const QString &name) const
{
    return m_itemByName.value(name);
}

// Accepts null and answers null, so callers can pass optional links between packages straight in
// and test only the result.
PackageManagerListViewItem *PackageManagerListView::itemOf(const PackageInfo *package) const
{
    return package ? m_itemByName.value(package->name) : nullptr;
}

// ---- marking ----

PackageManagerListView::Busy::Busy(PackageManagerListView *view)
    : m_view(view)
    , m_hold(std::make_unique<PackageSystem::RefreshHold>(packageSystem))
{
    ++m_view->m_busy;
}

// While the hold is released m_busy is still above zero, so a refresh() called during that time is
// only noted. endBusy() has to follow for that note to be acted on.
PackageManagerListView::Busy::~Busy()
{
    // The package system's waiting refresh drops the items first; the list's
    // own rebuild then runs once.
    m_hold.reset();
    m_view->endBusy();
}

// Only the last Busy triggers the rebuild: with two nested ones the count goes from 2 to 1 and
// nothing happens, then from 1 to 0 and the list is rebuilt. Item pointers taken before that are
// no longer valid.
void PackageManagerListView::endBusy()
{
    if (--m_busy > 0 || !m_rebuildPending)
        return;
    // Both flags are cleared before refresh(), which can itself create a Busy when it applies a
    // preselection. With the flag still set, the end of that one would start another rebuild, and
    // so on.
    m_rebuildPending = false;
    const bool selectFirst = m_rebuildSelectFirst;
    m_rebuildSelectFirst = false;
    refresh(selectFirst);
}

// Needs a Busy in the caller, since the items must outlive the time the message box is open. Yes
// leaves the item's own action as it is and changes the kept packages; any other answer changes
// only the item. Each kept package must have an item, because itemOf() is not checked here; the
// callers put in only packages for which they found one.
void PackageManagerListView::settle(PackageManagerListViewItem *item, const QList<PackageInfo *> &kept,
                                    const QString &message, int yesAction, int otherAction)
{
    const bool yes = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QStringLiteral("Package Manager"),
                                             QStringLiteral("Removing required package"), message, 0x503, 0x204)
            == 3;
    if (!yes) {
        item->setAction(otherAction);
        return;
    }
    for (PackageInfo *package : kept)
        itemOf(package)->setAction(yesAction);
}

// Marks the packages that are not installed, then their dependencies: missing ones for install,
// outdated ones for update. Installed packages that the newly marked ones uninstall are marked for
// removal. Nothing is asked on the way, so no Busy is needed.
void PackageManagerListView::markForInstall(const Items &items)
{
    // All chosen packages are marked before dependencies are looked at. A dependency that was also
    // chosen is then already set to Install and is passed over below; its own turn in the second
    // loop takes care of what it uninstalls.
    for (PackageManagerListViewItem *item : items) {
        if (!item->package()->isInstalled())
            item->setAction(PackageManagerListViewItem::Install);
    }
    for (PackageManagerListViewItem *item : items) {
        const PackageInfo *package = item->package();
        if (package->isInstalled())
            continue;
        QList<PackageInfo *> removals(package->uninstalls.begin(), package->uninstalls.end());
        PackageInfo::Set dependencies;
        package->collectDependencies(dependencies);
        for (PackageInfo *dependency : dependencies) {
            PackageManagerListViewItem *dependencyItem = itemOf(dependency);
            if (!dependencyItem)
                continue;
            if (!dependency->isInstalled() && dependencyItem->action() != PackageManagerListViewItem::Install) {
                dependencyItem->setAction(PackageManagerListViewItem::Install);
                // A dependency pulled in here gets no turn of its own in the outer loop, so the
                // packages it uninstalls are collected together with those of the chosen package.
                removals.append(QList<PackageInfo *>(dependency->uninstalls.begin(), dependency->uninstalls.end()));
            } else if (dependency->isOutdated() && dependencyItem->action() != PackageManagerListViewItem::Update) {
                dependencyItem->setAction(PackageManagerListViewItem::Update);
            }
        }
        // The other edition of an evaluation pair goes the way of the uninstalled packages.
        removals << package->evaluatedBy << package->evaluates;
        for (PackageInfo *other : std::as_const(removals)) {
            PackageManagerListViewItem *otherItem = itemOf(other);
            // otherItem is tested first because the list can hold entries for which itemOf() finds
            // nothing; other is read only after that. Packages that are not installed need no
            // removal.
            if (otherItem && other->isInstalled() && otherItem->action() != PackageManagerListViewItem::Remove)
                otherItem->setAction(PackageManagerListViewItem::Remove);
        }
    }
    emit actionsChanged();
}

void PackageManagerListView::markForDownloadOnly(PackageManagerListViewItem *item)
{
    item->setAction(PackageManagerListViewItem::DownloadOnly);
    emit actionsChanged();
}

// Leaves dependencies alone, as a package that is already installed is put back; packages that are
// not installed are passed over.
void PackageManagerListView::markForReinstall(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        if (item->package()->isInstalled())
            item->setAction(PackageManagerListViewItem::Reinstall);
    }
    emit actionsChanged();
}

// Spreads in both directions from each outdated package. Dependencies are installed if missing or
// updated if outdated, and outdated packages that depend on it are updated as well. Packages that
// are up to date get no mark, and unlike markForInstall() this does not follow the uninstall
// links.
void PackageManagerListView::markForUpdate(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        const PackageInfo *package = item->package();
        if (!package->isOutdated())
            continue;
        item->setAction(PackageManagerListViewItem::Update);
        PackageInfo::Set dependencies;
        package->collectDependencies(dependencies);
        for (PackageInfo *dependency : dependencies) {
            PackageManagerListViewItem *dependencyItem = itemOf(dependency);
            if (!dependencyItem)
                continue;
            if (!dependency->isInstalled() && dependencyItem->action() != PackageManagerListViewItem::Install)
                dependencyItem->setAction(PackageManagerListViewItem::Install);
            else if (dependency->isOutdated() && dependencyItem->action() != PackageManagerListViewItem::Update)
                dependencyItem->setAction(PackageManagerListViewItem::Update);
        }
        PackageInfo::Set dependents;
        package->collectDependents(dependents);
        for (PackageInfo *dependent : dependents) {
            PackageManagerListViewItem *dependentItem = itemOf(dependent);
            if (dependentItem && dependent->isOutdated()
                && dependentItem->action() != PackageManagerListViewItem::Update)
                dependentItem->setAction(PackageManagerListViewItem::Update);
        }
    }
    emit actionsChanged();
}

// Marks the installed packages and asks about those that still need them. If A is required by B
// and C, and A and B are chosen, only C is listed. Yes marks C as well; No takes the mark off A,
// while B stays marked.
void PackageManagerListView::markForRemoval(const Items &items)
{
    // The message box in settle() can stay open for a long time, and a rebuild meanwhile would
    // delete the items in the list being walked. Being a local object, it ends after
    // actionsChanged() has been emitted, so listeners still see the present items.
    Busy busy(this);
    // Marking everything first keeps packages that were chosen together out of the question, since
    // the loop below lists only dependents not yet marked for removal. Packages added by a Yes are
    // likewise not asked about again for a later item.
    for (PackageManagerListViewItem *item : items) {
        if (item->package()->isInstalled())
            item->setAction(PackageManagerListViewItem::Remove);
    }
    for (PackageManagerListViewItem *item : items) {
        const PackageInfo *package = item->package();
        if (!package->isInstalled())
            continue;
        PackageInfo::Set dependents;
        package->collectDependents(dependents);
        QList<PackageInfo *> kept;
        for (PackageInfo *dependent : dependents) {
            PackageManagerListViewItem *dependentItem = itemOf(dependent);
            if (dependent->isInstalled() && dependentItem
                && dependentItem->action() != PackageManagerListViewItem::Remove)
                kept.append(dependent);
        }
        if (kept.isEmpty())
            continue;
        settle(item, kept, question(
                QStringLiteral("You are removing the package "), package,
                QStringLiteral("This package is required by the following installed packages:"), kept,
                QStringLiteral("Do you want to remove these packages as well?"),
                QStringLiteral("Click Yes to remove the dependent packages or click No to cancel removal of package.")),
               PackageManagerListViewItem::Remove, PackageManagerListViewItem::NoAction);
    }
    emit actionsChanged();
}

// Takes the marks back and then checks both directions: packages still to be installed that need a
// cancelled one, and packages still to be removed that a kept one needs. Each case asks once per
// item, and No puts the item's mark back.
void PackageManagerListView::cancelActions(const Items &items)
{
    Busy busy(this);
    // All marks are cancelled before the checks, so packages cancelled together do not show up in
    // each other's questions. previousAction() then tells the first check which items had been set
    // to Install.
    for (PackageManagerListViewItem *item : items)
        item->cancelAction();
    for (PackageManagerListViewItem *item : items) {
        if (item->previousAction() != PackageManagerListViewItem::Install)
            continue;
        PackageInfo::Set dependents;
        item->package()->collectDependents(dependents);
        QList<PackageInfo *> kept;
        for (PackageInfo *dependent : dependents) {
            PackageManagerListViewItem *dependentItem = itemOf(dependent);
            if (dependentItem && dependentItem->action() == PackageManagerListViewItem::Install)
                kept.append(dependent);
        }
        if (kept.isEmpty())
            continue;
        settle(item, kept, question(
                QStringLiteral("You are cancelling the installation of the package "), item->package(),
                QStringLiteral("This package is required by the following packages you have selected to install:"),
                kept, QStringLiteral("Do you want to cancel the installation of these packages as well?"),
                QStringLiteral("Click Yes to cancel the installation of the dependent packages or click No "
                               "continue installation of package.")),
               PackageManagerListViewItem::NoAction, PackageManagerListViewItem::Install);
    }
    // The reverse case: if B depends on A, both are marked for removal and only B is cancelled, A
    // would be taken away from under it. Yes clears the mark on A too; No sets B back to Remove.
    for (PackageManagerListViewItem *item : items) {
        if (!item->package()->isInstalled())
            continue;
        PackageInfo::Set dependencies;
        item->package()->collectDependencies(dependencies);
        QList<PackageInfo *> kept;
        for (PackageInfo *dependency : dependencies) {
            PackageManagerListViewItem *dependencyItem = itemOf(dependency);
            if (dependency->isInstalled() && dependencyItem
                && dependencyItem->action() == PackageManagerListViewItem::Remove)
                kept.append(dependency);
        }
        if (kept.isEmpty())
            continue;
        settle(item, kept, question(
                QStringLiteral("You are cancelling the removal of the package "), item->package(),
                QStringLiteral("This package is dependent on the following packages you have marked for removal:"),
                kept, QStringLiteral("Do you want cancel the removal these packages as well?"),
                QStringLiteral("Click Yes to cancel the removal of the dependent packages or click No to remove "
                               "package.")),
               PackageManagerListViewItem::NoAction, PackageManagerListViewItem::Remove);
    }
    emit actionsChanged();
}

// Works out the next action after a click. With a mode set, a click switches between that action
// and none. Otherwise a package that is not installed switches between none and Install, and an
// installed one goes from none to Remove, Reinstall and back to none, with Update as an extra
// first step if it is outdated.
void PackageManagerListView::cycleAction(PackageManagerListViewItem *item)
{
    const PackageInfo *package = item->package();
    const int current = item->action();
    int next;
    if (m_mode != 0)
        next = current == m_mode ? PackageManagerListViewItem::NoAction : m_mode;
    else if (!package->isInstalled())
        next = current == PackageManagerListViewItem::NoAction ? PackageManagerListViewItem::Install
                                                               : PackageManagerListViewItem::NoAction;
    else if (current == PackageManagerListViewItem::NoAction)
        next = package->isOutdated() ? PackageManagerListViewItem::Update : PackageManagerListViewItem::Remove;
    else if (current == PackageManagerListViewItem::Update)
        next = PackageManagerListViewItem::Remove;
    else if (current == PackageManagerListViewItem::Remove)
        next = PackageManagerListViewItem::Reinstall;
    else
        next = PackageManagerListViewItem::NoAction;
    if (next == current)
        return;
    // Goes through the mark methods rather than setAction(), so that related packages follow and
    // actionsChanged() is emitted. They also check the package state, which the mode above does
    // not: with the mode at Install, a click on an installed package marks nothing.
    switch (next) {
    case PackageManagerListViewItem::NoAction: cancelActions({ item }); break;
    case PackageManagerListViewItem::Install: markForInstall({ item }); break;
    case PackageManagerListViewItem::DownloadOnly: markForDownloadOnly(item); break;
    case PackageManagerListViewItem::Remove: markForRemoval({ item }); break;
    case PackageManagerListViewItem::Reinstall: markForReinstall({ item }); break;
    case PackageManagerListViewItem::Update: markForUpdate({ item }); break;
    default: break;
    }
}

// ---- user input ----

void PackageManagerListView::mouseButtonClicked(int button, Q3ListViewItem *item, const QPoint &, int column)
{
    // The cast gives null for a company row, so clicks on those never change an action.
    PackageManagerListViewItem *packageItem = PackageManagerListViewItem::cast(item);
    if (button == Qt::LeftButton && packageItem && (column == 2 || column == 3))
        cycleAction(packageItem);
}

void PackageManagerListView::doubleClicked(Q3ListViewItem *item, const QPoint &, int)
{
    if (PackageManagerListViewItem *packageItem = PackageManagerListViewItem::cast(item))
        cycleAction(packageItem);
}

// Offers only what at least one selected package can use. With one outdated installed package and
// one that is not installed, the menu has Install, Update, Remove and Reinstall; each mark method
// then picks the packages that fit it. The entry to collapse or expand depends on the row under
// the mouse, not on the selection.
void PackageManagerListView::contextMenuRequested(Q3ListViewItem *item, const QPoint &position, int)
{
    int notInstalled = 0;
    int installed = 0;
    int outdated = 0;
    int withAction = 0;
    const Items selected = selectedPackageItems();
    for (PackageManagerListViewItem *packageItem : selected) {
        const PackageInfo *package = packageItem->package();
        (package->isInstalled() ? installed : notInstalled) += 1;
        outdated += package->isOutdated() ? 1 : 0;
        withAction += packageItem->action() != PackageManagerListViewItem::NoAction ? 1 : 0;
    }
    ZorvanPopupMenu menu(this);
    if (notInstalled > 0)
        menu.addAction(QStringLiteral("&Install Selected Packages"), this, &PackageManagerListView::installSelected);
    if (outdated > 0)
        menu.addAction(QStringLiteral("&Update Selected Packages"), this, &PackageManagerListView::updateSelected);
    if (installed > 0) {
        menu.addAction(QStringLiteral("&Remove Selected Packages"), this, &PackageManagerListView::removeSelected);
        menu.addAction(QStringLiteral("Re&install Selected Packages"), this,
                       &PackageManagerListView::reinstallSelected);
    }
    if (withAction > 0)
        menu.addAction(QStringLiteral("&Cancel Action for Selected Packages"), this,
                       &PackageManagerListView::cancelSelected);
    menu.addSeparator();
    if (item && item->rtti() == PackageManagerCompanyLogoListViewItem::Rtti) {
        if (item->isOpen())
            menu.addAction(QStringLiteral("Collapse Package Group"), this, &PackageManagerListView::collapseGroup);
        else
            menu.addAction(QStringLiteral("Expand Package Group"), this, &PackageManagerListView::expandGroup);
    }
    menu.addAction(QStringLiteral("Collapse All Package Groups"), this, &PackageManagerListView::collapseAllGroups);
    menu.addAction(QStringLiteral("Expand All Package Groups"), this, &PackageManagerListView::expandAllGroups);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select &All Packages"), this, qOverload<>(&PackageManagerListView::selectAll));
    menu.addAction(QStringLiteral("Re&fresh Package List"), this, &PackageManagerListView::refreshPackageList);
    menu.exec(position);
}

void PackageManagerListView::installSelected()
{
    markForInstall(selectedPackageItems());
}

void PackageManagerListView::removeSelected()
{
    markForRemoval(selectedPackageItems());
}

void PackageManagerListView::reinstallSelected()
{
    markForReinstall(selectedPackageItems());
}

void PackageManagerListView::updateSelected()
{
    markForUpdate(selectedPackageItems());
}

void PackageManagerListView::cancelSelected()
{
    cancelActions(selectedPackageItems());
}

// The menu needs a slot without arguments, so this passes on to the base view's version with a
// flag, which the using declaration in the class keeps reachable.
void PackageManagerListView::selectAll()
{
    selectAll(true);
}

// The menu entry passes no row along, so the current item is used; with none, nothing happens.
void PackageManagerListView::collapseGroup()
{
    if (currentItem())
        currentItem()->setOpen(false);
}

void PackageManagerListView::expandGroup()
{
    if (currentItem())
        currentItem()->setOpen(true);
}

// In a flat list m_groups is empty and this does nothing. Rows already closed are skipped.
void PackageManagerListView::collapseAllGroups()
{
    for (PackageManagerCompanyLogoListViewItem *group : m_groups) {
        if (group->isOpen())
            group->setOpen(false);
    }
}

void PackageManagerListView::expandAllGroups()
{
    for (PackageManagerCompanyLogoListViewItem *group : m_groups) {
        if (!group->isOpen())
            group->setOpen(true);
    }
}

void PackageManagerListView::refreshPackageList()
{
    // The rows go before the request is made, and they come back only with a later refresh().
    dropItems();
    // The error slot is given as text, so the compiler does not check it: renaming
    // packageListRefreshDownloadError() or changing its parameter means changing this string too.
    if (packageSystem)
        packageSystem->refreshPackageList(true, this, SLOT(packageListRefreshDownloadError(DownloadInfo)));
}

void PackageManagerListView::packageListRefreshDownloadError(const DownloadInfo &download)
{
    ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(), QStringLiteral("Package List Download Failed"),
                            QStringLiteral("Cannot download package list (") + download.errorText.toHtmlEscaped()
                                    + QLatin1Char(')'),
                            1);
}
