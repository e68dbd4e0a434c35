#include "help/helpsystem.h"

#include "foundation/directories.h"
#include "foundation/helpcachewriter.h"
#include "gui/qt3/q3action.h"
#include "help/contentslistview.h"
#include "help/contentslistviewitem.h"
#include "help/helpcontentswindow.h"
#include "help/helpsearchlistitem.h"
#include "mainwindow/zorvanwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <vector>

namespace {

HelpSystem *s_helpSystem = nullptr;

bool helpsystemReadable(QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && !stream.atEnd();
}

// The fields of one node up to its children; the count of children.
qint32 readNodeFields(ContentsListViewItem *item, QDataStream &stream, const QString &folder)
{
    qint32 childCount = 0;
    QString title;
    QString url;
    qint32 pageId = 0;
    stream >> childCount >> title >> url >> pageId;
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

void HelpSystem::loadContentsCache(const QString &path, Q3ListViewItem *parent)
{
    HelpContentsWindow *window = helpContentsWindow();
    QFile file(path);
    if (!window || !file.open(QIODevice::ReadOnly))
        return;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_8);
    qint32 pairCount = 0;
    stream >> pairCount;
    for (qint32 i = 0; i < pairCount && helpsystemReadable(stream); ++i) {
        QPair<QString, QString> pair;
        stream >> pair.first >> pair.second;
        if (stream.status() != QDataStream::Ok)
            break;
        textPairs.append(pair);
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!readContentsTree(window->contentsList(), stream, parent, folder))
        return;
    if (helpsystemReadable(stream))
        window->index().readPages(stream);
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
