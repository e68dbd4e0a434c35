/*
 * Lets the user browse the help as a contents tree or search its word index, with one of two
 * stacked lists showing. Typing restarts a timer that leads to doSearch, which looks up the words,
 * merges the hits by address and fills the result list; a text without words brings the tree back.
 * Clicks and the next and previous commands open pages through the main window. populatePackages
 * rebuilds the package branch from a history store, also by timer after the installed packages
 * change. The category pointers refer to rows of the tree, so they must be reset when those rows
 * are deleted.
 */
#include "help/helpcontentswindow.h"

#include "editortools/historymanager.h"
#include "foundation/helpcachewriter.h"
#include "gui/qt3/q3action.h"
#include "gui/qt3/q3header.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanmessagebox.h"
#include "help/contentslistview.h"
#include "help/contentslistviewitem.h"
#include "help/helpsystem.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/propertyclass.h"
#include "settings/environmentpropertyvalue.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QUrl>

#include <algorithm>

namespace {

// Set by the constructor, so the window made last is the one that helpContentsWindow returns.
HelpContentsWindow *s_contentsWindow = nullptr;

// The history store in which the main window records the documented files
// of installed packages.
const QString PackageDocumentationStore = QStringLiteral("Environment/History/Package Documentation");
const QString DynamicPackages = QStringLiteral("dynamic://packages");
// With the package's name added, this is the address of both the package's row and its "Package
// Documentation" group.
const QString PackageDocsPrefix = QStringLiteral("dynamic://packages/docs/");

// Returns the first registered store whose property class has this name, or null. A store may lack
// a property value or a class, so both are tested before the name is read.
HistoryManager *namedStore(const QString &name)
{
    for (HistoryManager *store : HistoryManager::registry())
        if (store->propertyValue() && store->propertyValue()->propertyClass()
            && store->propertyValue()->propertyClass()->name() == name)
            return store;
    return nullptr;
}

// The extension of the address's file name: the text after its last '.'.
QString fileExtension(const QString &address)
{
    // Cutting off the directories first keeps a dot in one of them from counting: "docs.v2/readme"
    // has no extension, while "docs/guide.v2.htm" gives "htm".
    const QString name = address.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool belongsTo(Q3ListViewItem *item, Q3ListView *list)
{
    return item && item->listView() == list;
}

} // namespace

HelpContentsWindow *helpContentsWindow()
{
    return s_contentsWindow;
}

HelpContentsWindow::HelpContentsWindow(QWidget *parent)
    : ZorvanDockWindow(parent, "HelpContentsWindow")
{
    setWindowTitle(tr("Help"));
    m_searchEdit = new ZorvanLineEdit(dockToolbar(), "HelpSearchEdit");
    m_searchEdit->setHintText(tr("Search Help"));
    dockToolbar()->currentRow()->addWidget(m_searchEdit);

    m_stack = new QStackedWidget(this);
    mainLayout()->addWidget(m_stack);
    m_contents = new ContentsListView(m_stack);
    m_contents->addColumn(tr("Contents"));
    m_contents->addColumn(tr("Address"), 0);
    m_contents->addColumn(QString(), 0);
    // Sorting is off in both lists, so rows stay where they are inserted. The package branch and
    // the search results are put in order before their rows are made.
    m_contents->setSorting(-1);
    // A top-level entry is a title that draws its own expander; the rows
    // under it are indented with the tree's expanders.
    m_contents->setRootIsDecorated(false);
    m_results = new ZorvanListView(m_stack, "HelpSearchResults");
    m_results->addColumn(tr("Title"));
    m_results->addColumn(tr("Address"), 0);
    m_results->addColumn(tr("Rank"), 0);
    m_results->setSorting(-1);
    // The address and rank are kept for the commands, not shown: the one
    // shown column spans the list.
    for (ZorvanListView *list : { static_cast<ZorvanListView *>(m_contents), m_results }) {
        list->setResizeMode(Q3ListView::NoColumn);
        list->header()->setSectionHidden(1, true);
        list->header()->setSectionHidden(2, true);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    m_stack->addWidget(m_contents);
    m_stack->addWidget(m_results);
    m_stack->setCurrentWidget(m_contents);

    // Starting a running single-shot timer restarts it, so a burst of keystrokes or package
    // changes leads to one call, after the last of them.
    m_typingTimer.setSingleShot(true);
    m_populateTimer.setSingleShot(true);
    connect(&m_typingTimer, &QTimer::timeout, this, &HelpContentsWindow::doSearch);
    connect(&m_populateTimer, &QTimer::timeout, this, &HelpContentsWindow::populatePackages);
    // textEdited reports only the user's typing. Text set or cleared from code schedules no
    // search, so a caller of setSearchText has to call doSearch to get results.
    connect(m_searchEdit, &QLineEdit::textEdited, this, &HelpContentsWindow::searchTextChanged);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &HelpContentsWindow::editingFinished);
    connect(m_results, qOverload<Q3ListViewItem *>(&Q3ListView::clicked), this,
            &HelpContentsWindow::resultClicked);
    m_results->setTakesReturn(true);
    connect(m_results, &Q3ListView::returnPressed, this, &HelpContentsWindow::resultClicked);
    connect(m_contents, qOverload<Q3ListViewItem *>(&Q3ListView::clicked), this,
            &HelpContentsWindow::contentsClicked);
    m_contents->setTakesReturn(true);
    connect(m_contents, &Q3ListView::returnPressed, this, &HelpContentsWindow::contentsClicked);
    connect(m_contents, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &HelpContentsWindow::contentsDoubleClicked);
    if (mainWindow)
        connect(mainWindow, &ZorvanWindow::installedPackagesChanged, this,
                &HelpContentsWindow::deferredPopulatePackages);
    s_contentsWindow = this;
}

HelpContentsWindow::~HelpContentsWindow()
{
    // A newer window may have taken over the pointer, and then it must stay.
    if (s_contentsWindow == this)
        s_contentsWindow = nullptr;
}

bool HelpContentsWindow::showsSearchResults() const
{
    return m_stack->currentWidget() == m_results;
}

QString HelpContentsWindow::searchText() const
{
    return m_searchEdit->text();
}

void HelpContentsWindow::setSearchText(const QString &text)
{
    m_searchEdit->setText(text);
}

// Drops the pointers without deleting the rows. Use it only once the rows are gone or about to go,
// or the next rebuild adds a second set of categories.
void HelpContentsWindow::forgetCategories()
{
    m_libraries = nullptr;
    m_cpuSupport = nullptr;
    m_boardSupport = nullptr;
}

void HelpContentsWindow::clearContents()
{
    // Clearing the tree deletes the category rows as well, so their pointers are reset here. The
    // word index goes too, because its page ids are looked up among the tree's rows.
    m_contents->clear();
    m_index.clear();
    forgetCategories();
}

void HelpContentsWindow::find()
{
    focusSearchEdit();
}

void HelpContentsWindow::focusSearchEdit()
{
    if (mainWindow)
        mainWindow->focusWindow(this);
    // The search field sits in the toolbar, which may be hidden.
    showToolbar();
    m_searchEdit->clear();
    m_searchEdit->setFocus();
}

void HelpContentsWindow::searchTextChanged()
{
    m_typingTimer.start(500);
}

void HelpContentsWindow::editingFinished()
{
    // Return moves the focus to the list that is showing. It does not start the search itself; a
    // pending one still runs when its timer fires.
    m_stack->currentWidget()->setFocus();
}

void HelpContentsWindow::deferredPopulatePackages()
{
    m_populateTimer.start(1000);
}

void HelpContentsWindow::doSearch()
{
    // A direct call also cancels the pending timeout, which would otherwise repeat the same
    // search.
    m_typingTimer.stop();
    QString text = m_searchEdit->text();
    // Characters outside ASCII become '?' before the text is split into words, so "naïve" is
    // handed on as "na?ve".
    for (QChar &c : text)
        if (c.unicode() > 0x7f)
            c = QLatin1Char('?');
    const QStringList words = helpSearchWords(text);
    if (words.isEmpty()) {
        m_stack->setCurrentWidget(m_contents);
        updateTopicActions();
        return;
    }
    m_results->clear();
    for (const QString &word : words) {
        // The index files its lists under lower-case words, so the word must be lowered to match.
        // A word that is not in the index is skipped, so a page needs to contain just one of the
        // words to be listed.
        const HelpIndexPageList *list = m_index.pages(word.toLower());
        if (!list)
            continue;
        for (const HelpIndexPage &page : list->pages) {
            // A page id without a row in the contents gives no result, since the title and address
            // come from that row.
            const ContentsListViewItem *item = page.contentsItem(m_contents);
            if (item)
                addSearchResult(item->text(0), item->url(), page.frequency);
        }
    }
    showSearchResults();
    // Selecting the first result gives the next and previous commands a row to start from.
    if (Q3ListViewItem *first = m_results->firstChild()) {
        m_results->setCurrentItem(first);
        m_results->setSelected(first, true);
    }
    m_stack->setCurrentWidget(m_results);
    updateTopicActions();
}

void HelpContentsWindow::addSearchResult(const QString &title, const QString &url, qint32 frequency)
{
    // Adds up the hits of one address: a page found 3 times for one word and 2 times for another
    // ends with a total of 5. The hash holds positions in m_pending, not pointers, because the
    // vector may move its records as it grows.
    auto it = m_pendingByUrl.find(url);
    if (it == m_pendingByUrl.end()) {
        it = m_pendingByUrl.insert(url, qsizetype(m_pending.size()));
        m_pending.push_back({ title, url, 0 });
    }
    m_pending[size_t(it.value())].totalFrequency += quint32(frequency);
}

void HelpContentsWindow::showSearchResults()
{
    // Highest total first; equal totals by address, so that a search always
    // lists its pages in one order.
    std::sort(m_pending.begin(), m_pending.end(),
              [](const HelpSearchResult &a, const HelpSearchResult &b) {
                  if (a.totalFrequency != b.totalFrequency)
                      return a.totalFrequency > b.totalFrequency;
                  return a.url < b.url;
              });
    Q3ListViewItem *last = nullptr;
    // Each row is inserted after the one before it, which carries the sorted order over into the
    // list.
    for (const HelpSearchResult &result : m_pending)
        last = new HelpSearchListItem(m_results, last, result);
    // Sorting has made the positions in m_pendingByUrl stale, so both containers are emptied
    // together before the next search.
    m_pending.clear();
    m_pendingByUrl.clear();
}

// Only looks the row up; unlike selectTopicByUrl it leaves the selection and the search text
// alone.
ContentsListViewItem *HelpContentsWindow::itemForUrl(const QString &address)
{
    return findListItemByUrl(m_contents, resolveHelpUrl(address));
}

ContentsListViewItem *HelpContentsWindow::selectTopicByUrl(const QString &address)
{
    ContentsListViewItem *item = findListItemByUrl(m_contents, resolveHelpUrl(address));
    if (!item) {
        // For "guide.htm#setup" the whole address is tried first, then "guide.htm", so a link into
        // a page can still select the page's row.
        const qsizetype hash = address.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            item = findListItemByUrl(m_contents, address.left(hash));
    }
    if (!item) {
        updateTopicActions();
        return nullptr;
    }
    m_searchEdit->clear();
    m_contents->setCurrentItem(item);
    m_contents->ensureItemVisible(item);
    updateTopicActions();
    return item;
}

QStringList HelpContentsWindow::contentsPath(Q3ListViewItem *item) const
{
    QStringList path;
    // For a page below a chapter the list reads page address, page title, chapter address, chapter
    // title. HelpHeader::setPath relies on these pairs and on the page coming first.
    for (; item; item = item->parent()) {
        const auto *contents = dynamic_cast<ContentsListViewItem *>(item);
        path << (contents ? contents->url() : item->text(1)) << item->text(0);
    }
    return path;
}

void HelpContentsWindow::updateTopicActions()
{
    // A command is enabled only if there is a row to go to, so this must run again after the
    // current row or the showing list changes.
    if (Q3Action *next = mainWindowCommand("helpNextTopic"))
        next->setEnabled(nextTopicItem() != nullptr);
    if (Q3Action *previous = mainWindowCommand("helpPreviousTopic"))
        previous->setEnabled(previousTopicItem() != nullptr);
}

Q3ListViewItem *HelpContentsWindow::neighbourTopicItem(bool below) const
{
    // Starts from the selected row, or from the current one if none is selected, and moves one row
    // up or down. In the results the adjacent row is the answer.
    const auto step = [below](Q3ListViewItem *item) { return below ? item->itemBelow() : item->itemAbove(); };
    const auto start = [](Q3ListView *list) {
        Q3ListViewItem *item = list->selectedItem();
        return item ? item : list->currentItem();
    };
    if (showsSearchResults()) {
        Q3ListViewItem *item = start(m_results);
        return item ? step(item) : nullptr;
    }
    // In the contents, entries without an address are passed over.
    Q3ListViewItem *item = start(m_contents);
    while (item && (item = step(item))) {
        const auto *contents = dynamic_cast<ContentsListViewItem *>(item);
        if (contents && !contents->url().isEmpty())
            return item;
    }
    return nullptr;
}

void HelpContentsWindow::nextTopic()
{
    setTopic(nextTopicItem());
}

void HelpContentsWindow::previousTopic()
{
    setTopic(previousTopicItem());
}

void HelpContentsWindow::setTopic(Q3ListViewItem *item)
{
    if (!item)
        return;
    // A row counts only if it belongs to the list that is showing; one from the hidden list
    // changes nothing but the command states.
    if (!showsSearchResults() && belongsTo(item, m_contents)) {
        m_contents->setCurrentItem(item);
        m_contents->ensureItemVisible(item);
        // Going through contentsClicked applies the same rules as a click: a solution file asks
        // first, and an external entry becomes current without being opened.
        contentsClicked(item);
    } else if (showsSearchResults() && belongsTo(item, m_results)) {
        m_results->setCurrentItem(item);
        m_results->ensureItemVisible(item);
        if (mainWindow)
            mainWindow->linkClicked(item->text(1));
    }
    updateTopicActions();
}

void HelpContentsWindow::resultClicked(Q3ListViewItem *item)
{
    if (!item)
        return;
    if (mainWindow)
        mainWindow->linkClicked(item->text(1));
    updateTopicActions();
}

void HelpContentsWindow::contentsClicked(Q3ListViewItem *item)
{
    // Done before the early returns, because clicking a row that opens nothing can still change
    // which neighbours exist.
    updateTopicActions();
    auto *contents = dynamic_cast<ContentsListViewItem *>(item);
    // External entries wait for a double click, which contentsDoubleClicked handles. The two
    // handlers test opensExternally in opposite ways, so a double click does not open an entry
    // through both.
    if (!contents || contents->url().isEmpty() || contents->opensExternally())
        return;
    const QString extension = fileExtension(contents->url());
    if (extension.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0) {
        const int answer = ZorvanMessageBox::popup(
                ZorvanMessageBox::Warning, this, QString(), tr("Change solution?"),
                tr("You selected a solution file.  Continue and load '%1'?")
                        .arg(contents->text(0).toHtmlEscaped()),
                1, 770);
        // Any answer other than 1 leaves the current solution loaded.
        if (answer != 1)
            return;
    }
    if (mainWindow)
        mainWindow->linkClicked(contents->url());
}

void HelpContentsWindow::contentsDoubleClicked(Q3ListViewItem *item)
{
    auto *contents = dynamic_cast<ContentsListViewItem *>(item);
    if (contents && !contents->url().isEmpty() && contents->opensExternally() && mainWindow)
        mainWindow->linkClicked(contents->url());
}

// The category is passed by reference so that a new row is stored in the caller's member. The
// title is used only when the row is made; an existing row keeps its own.
ContentsListViewItem *HelpContentsWindow::ensurePackageCategory(ContentsListViewItem *&category,
                                                                const QString &title)
{
    if (category) {
        // Deleting a child takes it out of its parent, so firstChild moves on until it returns
        // null.
        while (Q3ListViewItem *child = category->firstChild())
            delete child;
        m_contents->invalidateIndexes();
        return category;
    }
    category = new ContentsListViewItem(m_contents, title, DynamicPackages, QString());
    category->setOpen(true);
    category->setPackageCategory(true);
    return category;
}

void HelpContentsWindow::populatePackages()
{
    m_populateTimer.stop();
    m_contents->invalidateIndexes();
    ensurePackageCategory(m_libraries, QStringLiteral("Libraries"));
    ensurePackageCategory(m_cpuSupport, QStringLiteral("CPU Support"));
    ensurePackageCategory(m_boardSupport, QStringLiteral("Board Support"));

    // A store given by setPackageDocumentStore comes first. Otherwise the name is looked up at
    // each rebuild, so a store created in the meantime is found.
    HistoryManager *store = m_packageDocuments ? m_packageDocuments
                                               : namedStore(PackageDocumentationStore);
    QList<Bookmark> entries = store ? store->history({}, 9999) : QList<Bookmark>();
    // The loop below compares an entry only with the one before it, so entries of one package, and
    // of one category within it, must be adjacent. Without this order a package would get several
    // rows.
    std::stable_sort(entries.begin(), entries.end(), [](const Bookmark &a, const Bookmark &b) {
        if (a.packages() != b.packages())
            return a.packages() < b.packages();
        if (a.category() != b.category())
            return a.category() < b.category();
        return a.location() < b.location();
    });
    // With nothing to show, the whole branch is removed instead of leaving empty titles. The
    // pointers are reset at once because their rows are deleted.
    if (entries.isEmpty()) {
        delete m_libraries;
        delete m_cpuSupport;
        delete m_boardSupport;
        forgetCategories();
        m_contents->invalidateIndexes();
        return;
    }

    QString lastPackage;
    ContentsListViewItem *packageItem = nullptr;
    ContentsListViewItem *groupItem = nullptr;
    QString groupName;
    QString packageName;
    for (const Bookmark &entry : std::as_const(entries)) {
        // lastPackage starts empty, and the first entry's field may be empty too. The null test
        // makes sure that a package row exists even then.
        if (!packageItem || entry.packages() != lastPackage) {
            lastPackage = entry.packages();
            // "abc;Xyz CPU Support" gives the name "abc" and the title "Xyz CPU Support", which
            // goes under CPU Support. An empty field gives an empty name, since value(0) tolerates
            // a missing part.
            const QStringList parts = lastPackage.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            packageName = parts.value(0);
            // A field without a title (the main window always records one)
            // shows the package's name.
            const QString packageTitle = parts.size() > 1 ? parts.at(1) : packageName;
            ContentsListViewItem *category = m_libraries;
            // Board support is tested first, so a title that contains both phrases goes there. A
            // title with none of the phrases stays under Libraries.
            if (packageTitle.contains(QLatin1String("Board Support")))
                category = m_boardSupport;
            else if (packageTitle.contains(QLatin1String("CPU Support"))
                     || packageTitle.contains(QLatin1String("Core Support")))
                category = m_cpuSupport;
            Bookmark record = entry;
            record.setTitle(packageTitle);
            record.setLocation(PackageDocsPrefix + packageName);
            packageItem = new ContentsListViewItem(category, record, QString());
            packageItem->setDragEnabled(true);
            // The next package may begin with a category of the same name, so the group is reset
            // to keep its files from landing under the previous package.
            groupItem = nullptr;
            groupName.clear();
        }
        // A contents cache gets no file row of its own; the help system is asked to load it with
        // the package's row as the parent.
        if (entry.location().endsWith(QLatin1String("contents.bin"))) {
            const QUrl address(entry.location());
            const QString path = address.isLocalFile() ? address.toLocalFile() : entry.location();
            if (helpSystem())
                helpSystem()->loadContentsCache(path, packageItem);
            continue;
        }
        QString name = entry.category().isEmpty() ? QStringLiteral("Uncategorized") : entry.category();
        // The renaming follows the sort, so the group keeps the place that "ZZ" gave it, after
        // names such as "Examples".
        if (name == QLatin1String("ZZ"))
            name = QStringLiteral("Other Files");
        if (!groupItem || name != groupName) {
            groupName = name;
            const QString address = name == QLatin1String("Package Documentation")
                    ? PackageDocsPrefix + packageName : QString();
            // Starting from the package's record keeps its remaining fields in the group. Only the
            // "Package Documentation" group gets an address; the others have a null one and cannot
            // be dragged.
            Bookmark record = packageItem->bookmark();
            record.setLocation(address);
            record.setTitle(name);
            record.setCategory(name);
            groupItem = new ContentsListViewItem(packageItem, record, QString());
            groupItem->setOpen(true);
            groupItem->setDragEnabled(!address.isNull());
        }
        auto *fileItem = new ContentsListViewItem(groupItem, entry, QString());
        fileItem->setDragEnabled(!entry.location().isNull());
    }
    // A category that received no package is hidden but kept, so the next rebuild can fill the
    // same row.
    for (ContentsListViewItem *category : { m_libraries, m_cpuSupport, m_boardSupport })
        category->setVisible(category->childCount() > 0);
    m_contents->invalidateIndexes();
}
