#include "help/helpsystem.h"

#include "foundation/damagedfile.h"
#include "foundation/directories.h"
#include "foundation/helpcachewriter.h"
#include "gui/qt3/q3action.h"
#include "help/contentslistview.h"
#include "help/contentslistviewitem.h"
#include "help/helpcontentswindow.h"
#include "help/helpsearchlistitem.h"
#include "mainwindow/zorvanwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <vector>

namespace {

HelpSystem *s_helpSystem = nullptr;

bool helpsystemReadable(QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && !stream.atEnd();
}

void fillNode(ContentsListViewItem *item, const QString &title, QString url, qint32 pageId,
              const QString &folder)
{
    item->setText(0, title);
    const QString protocol = QUrl(url).scheme();
    // Secure web addresses are web pages as much as plain ones: they keep
    // their address and open in the web browser.
    if (protocol == QLatin1String("http") || protocol == QLatin1String("https"))
        item->setOpensExternally(true);
    else if (!url.isEmpty())
        url = folder + QLatin1Char('/') + url;
    item->setText(1, url);
    item->setPageId(pageId);
}

// The fields of one node up to its children; the count of children.
qint32 readNodeFields(ContentsListViewItem *item, QDataStream &stream, const QString &folder)
{
    qint32 childCount = 0;
    QString title;
    QString url;
    qint32 pageId = 0;
    stream >> childCount >> title >> url >> pageId;
    fillNode(item, title, url, pageId, folder);
    return childCount;
}

} // namespace

HelpSystem::HelpSystem(QObject *parent)
    : QObject(parent)
{
    s_helpSystem = this;
}

HelpSystem::~HelpSystem()
{
    if (s_helpSystem == this)
        s_helpSystem = nullptr;
}

HelpSystem *helpSystem()
{
    return s_helpSystem;
}

void readContentsItem(ContentsListViewItem *item, QDataStream &stream, const QString &folder)
{
    // Iterative, so that a forged depth cannot exhaust the stack; every
    // count is bounded by the data, since reading stops at its end.
    struct Pending
    {
        ContentsListViewItem *item;
        qint32 childrenLeft;
    };
    std::vector<Pending> pending;
    pending.push_back({ item, readNodeFields(item, stream, folder) });
    while (!pending.empty()) {
        Pending &top = pending.back();
        if (top.childrenLeft <= 0 || !helpsystemReadable(stream)) {
            pending.pop_back();
            continue;
        }
        --top.childrenLeft;
        auto *child = new ContentsListViewItem(top.item, QString(), QString(), QString());
        const qint32 children = readNodeFields(child, stream, folder);
        pending.push_back({ child, children });
    }
}

ContentsListViewItem *readContentsTree(ContentsListView *list, QDataStream &stream,
                                       Q3ListViewItem *parent, const QString &folder)
{
    if (!list || !helpsystemReadable(stream))
        return nullptr;
    auto *item = parent ? new ContentsListViewItem(parent, QString(), QString(), QString())
                        : new ContentsListViewItem(list, QString(), QString(), QString());
    readContentsItem(item, stream, folder);
    item->setOpen(true);
    list->invalidateIndexes();
    return item;
}

namespace {

// One node of a cache's contents tree as read, before any item is made.
struct CachedNode
{
    QString title;
    QString url;
    qint32 pageId = 0;
    qint32 childCount = 0;
};

// Reads the whole contents tree in tree order; false when the data ends or
// fails before every node its counts promise, so that a cut cache is never
// shown as a tree with branches missing. The nodes cannot outnumber the
// data's bytes, since each read consumes some.
bool readCachedTree(QDataStream &stream, std::vector<CachedNode> &nodes)
{
    qint64 promised = 1;
    while (promised > 0) {
        if (!helpsystemReadable(stream))
            return false;
        CachedNode node;
        stream >> node.childCount >> node.title >> node.url >> node.pageId;
        if (stream.status() != QDataStream::Ok)
            return false;
        --promised;
        promised += std::max<qint32>(node.childCount, 0);
        nodes.push_back(std::move(node));
    }
    return true;
}

// A damaged cache is told once and kept aside, where nothing reads it again.
void tellDamagedCache(const QString &path, const QString &reason, const QString &consequence)
{
    QString error;
    const QString aside = QTx::setDamagedFileAside(path, &error);
    static QSet<QString> told;
    if (aside.isEmpty() && told.contains(path))
        return;
    told.insert(path);
    QString text = consequence;
    if (aside.isEmpty())
        text += QLatin1Char(' ')
            + QCoreApplication::translate("HelpSystem", "It could not be moved aside: %1.")
                  .arg(error);
    QTx::tellUser(QCoreApplication::translate("HelpSystem", "Damaged help contents cache"),
                  QTx::damagedFileText(QCoreApplication::translate("HelpSystem",
                                                                   "help contents cache"),
                                       path, reason, aside, text));
}

} // namespace

void HelpSystem::loadContentsCache(const QString &path, Q3ListViewItem *parent)
{
    HelpContentsWindow *window = helpContentsWindow();
    QFile file(path);
    if (!window || !file.open(QIODevice::ReadOnly))
        return;
    if (file.size() == 0)
        return; // nothing written yet: nothing to show, as before any cache
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_8);
    qint32 pairCount = 0;
    stream >> pairCount;
    QList<QPair<QString, QString>> pairs;
    for (qint32 i = 0; i < pairCount && helpsystemReadable(stream); ++i) {
        QPair<QString, QString> pair;
        stream >> pair.first >> pair.second;
        if (stream.status() != QDataStream::Ok)
            break;
        pairs.append(pair);
    }
    const QString rebuild = QCoreApplication::translate(
        "HelpSystem", "Rebuild it from its help file with the helpindex program.");
    // A cache damaged at its start (overwritten, or not a cache at all)
    // promises pairs the data does not hold, or a count below zero: read on,
    // it would show as an empty tree with nothing said.
    if (stream.status() != QDataStream::Ok || pairCount < 0 || pairs.size() < pairCount) {
        tellDamagedCache(path,
                         QCoreApplication::translate("HelpSystem",
                                                     "its leading entries end before their last one"),
                         QCoreApplication::translate("HelpSystem",
                                                     "Its contents are not shown. ")
                             + rebuild);
        return;
    }
    std::vector<CachedNode> nodes;
    if (!helpsystemReadable(stream))
        return; // no contents at all: nothing to show, as before any cache
    if (!readCachedTree(stream, nodes)) {
        tellDamagedCache(path,
                         QCoreApplication::translate("HelpSystem",
                                                     "its contents end before their last entry"),
                         QCoreApplication::translate("HelpSystem",
                                                     "Its contents are not shown. ")
                             + rebuild);
        return;
    }
    textPairs.append(pairs);

    // The tree as read, made of items in the same order the counts give.
    const QString folder = QFileInfo(path).absolutePath();
    ContentsListView *list = window->contentsList();
    auto *root = parent ? new ContentsListViewItem(parent, QString(), QString(), QString())
                        : new ContentsListViewItem(list, QString(), QString(), QString());
    struct Pending
    {
        ContentsListViewItem *item;
        qint32 childrenLeft;
    };
    std::vector<Pending> pending;
    for (size_t index = 0; index < nodes.size(); ++index) {
        while (!pending.empty() && pending.back().childrenLeft <= 0)
            pending.pop_back();
        ContentsListViewItem *item = root;
        if (!pending.empty()) {
            --pending.back().childrenLeft;
            item = new ContentsListViewItem(pending.back().item, QString(), QString(), QString());
        }
        const CachedNode &node = nodes[index];
        fillNode(item, node.title, node.url, node.pageId, folder);
        pending.push_back({ item, node.childCount });
    }
    root->setOpen(true);
    list->invalidateIndexes();

    // The words read before any damage still find their pages.
    if (helpsystemReadable(stream) && !window->index().readPages(stream))
        tellDamagedCache(path,
                         QCoreApplication::translate("HelpSystem",
                                                     "its word index ends before its last word"),
                         QCoreApplication::translate("HelpSystem",
                                                     "Searching finds only the words read "
                                                     "before the damage. ")
                             + rebuild);
}

void HelpSystem::initialize()
{
    HelpContentsWindow *window = helpContentsWindow();
    if (!window)
        return;
    window->clearContents();
    for (const QString &helpFile : std::as_const(helpFiles)) {
        const QString cache = HelpCacheWriter::cachePathFor(helpFile);
        if (QFileInfo::exists(cache))
            loadContentsCache(cache, nullptr);
    }
    window->populatePackages();
}

void HelpSystem::showHelpOnKeyword(const QString &keyword)
{
    HelpContentsWindow *window = helpContentsWindow();
    if (!window)
        return;
    if (mainWindow)
        mainWindow->showWindow(window);
    window->setSearchText(keyword.simplified());
    window->doSearch();
    if (Q3ListViewItem *first = window->resultsList()->firstChild()) {
        if (mainWindow)
            mainWindow->linkClicked(first->text(1));
        window->updateTopicActions();
    }
}

QString resolveHelpUrl(const QString &text)
{
    const QUrl url(text);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return text;
    QString path = url.toLocalFile();
    if (path.isEmpty())
        path = url.path();
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = installationDirectory() + QStringLiteral("/html/") + path;
    if (path.isEmpty())
        return QStringLiteral("file:///");
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString();
}

QString helpHomePageUrl()
{
    return installationDirectory() + QStringLiteral("/html/home.htm");
}

Q3Action *mainWindowCommand(const char *name)
{
    if (!mainWindow || !mainWindow->actions())
        return nullptr;
    QObject *owner = mainWindow->actions()->parent() ? mainWindow->actions()->parent()
                                                     : mainWindow->actions();
    return owner->findChild<Q3Action *>(QLatin1String(name));
}
