// The help: writing a contents cache, loading it, and searching it as the
// user types, on generated help trees of three sizes (about 400 words a
// page from a 20,000-word vocabulary with Zipf's frequencies, contents three
// deep). Each round runs both sides of every comparison, alternating which
// goes first; each side's minimum and median wall-clock seconds over the
// rounds are printed with the ratio.
//
// - the cache writer next to a plain QHash word index of the same pages with
//   the same splitting;
// - HelpSystem::initialize next to reading the same cache into
//   QTreeWidgetItems and a QHash;
// - the search to its filled result list (a word on one page, a word on a
//   tenth of the pages, both words; the first search after a load and a
//   repeated one) next to the same search in the QHash index the load's
//   peer builds: the words looked up, each page's frequencies summed, the
//   pages ranked the same way and listed as QTreeWidget rows under their
//   contents titles, the first made current. Both sides start from an index
//   in memory and end with the same rows. `grep -rli` over the tree is
//   printed as a second line (it reads every page on each search, so it
//   does other work). And the search's cost per result at each size.
//
// - a contents one entry per level, 1,000, 10,000 and 100,000 levels deep
//   (the peer takes minutes a round at 200,000), every level opened and the
//   window shown: showing the deepest entry (the
//   open tree laid out, the entry made current and scrolled to, the window
//   painted) next to a QTreeWidget of the same chain, expanded, the deepest
//   item made current and scrolled to, painted; and the cost per level at
//   each depth, which must stay flat.
//
//   bench_help [rounds] [largest size] [deepest contents]
#include "foundation/helpcachewriter.h"
#include "help/contentslistview.h"
#include "help/helpcontentswindow.h"
#include "help/helpsystem.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "peerfigures.h"
#include "tests/help/nestedcontents.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int Vocabulary = 20000;
constexpr int WordsPerPage = 400;
const QByteArray RareWord = "zyxrareword";
const QByteArray TenthWord = "tenthword";

// The generated tree: html/help.htm with its pages below html/pages/.
struct HelpTree
{
    int pages = 0;
    QString folder;
    QString helpFile;
};

QByteArray vocabularyWord(int rank)
{
    // Letters only, so no two ranks spell one word.
    QByteArray word = "w";
    for (int n = rank + 1; n > 0; n /= 26)
        word += char('a' + n % 26);
    return word;
}

HelpTree generateTree(const QString &root, int pages)
{
    HelpTree tree;
    tree.pages = pages;
    tree.folder = root + QStringLiteral("/html");
    tree.helpFile = tree.folder + QStringLiteral("/help.htm");
    QDir().mkpath(tree.folder + QStringLiteral("/pages"));
    std::vector<QByteArray> words(Vocabulary);
    std::vector<double> cumulative(Vocabulary);
    double sum = 0;
    for (int i = 0; i < Vocabulary; ++i) {
        words[size_t(i)] = vocabularyWord(i);
        sum += 1.0 / (i + 1);
        cumulative[size_t(i)] = sum;
    }
    QRandomGenerator random(pages);
    // Contents three deep: chapters of sections of pages.
    const int perSection = 20;
    const int perChapter = 10;
    QByteArray contents = "<html><head><title>Generated Manual</title></head><body><ul>\n";
    for (int page = 0; page < pages; ++page) {
        if (page % (perSection * perChapter) == 0) {
            if (page > 0)
                contents += "</ul></li></ul></li>\n";
            contents += "<li><a href=\"pages/p" + QByteArray::number(page) + ".htm\">Chapter "
                    + QByteArray::number(page / (perSection * perChapter)) + "</a><ul>\n";
        }
        if (page % perSection == 0) {
            if (page % (perSection * perChapter) != 0)
                contents += "</ul></li>\n";
            contents += "<li><a href=\"pages/p" + QByteArray::number(page) + ".htm#s\">Section "
                    + QByteArray::number(page / perSection) + "</a><ul>\n";
        }
        contents += "<li><a href=\"pages/p" + QByteArray::number(page) + ".htm\">Page "
                + QByteArray::number(page) + "</a></li>\n";

        QByteArray body = "<html><head><title>Page " + QByteArray::number(page)
                + "</title></head><body><h1>Page</h1><p>";
        for (int w = 0; w < WordsPerPage; ++w) {
            const double pick = random.generateDouble() * sum;
            const auto it = std::lower_bound(cumulative.begin(), cumulative.end(), pick);
            body += words[size_t(std::min<qsizetype>(it - cumulative.begin(), Vocabulary - 1))];
            body += (w % 12 == 11) ? ".</p><p>" : " ";
        }
        if (page == pages / 2)
            body += RareWord + " ";
        if (page % 10 == 0)
            body += TenthWord + " ";
        body += "</p></body></html>\n";
        QFile file(tree.folder + QStringLiteral("/pages/p%1.htm").arg(page));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(body);
    }
    contents += "</ul></li></ul></li></ul></body></html>\n";
    QFile file(tree.helpFile);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(contents);
    return tree;
}

double wallSeconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The baseline of the writer: every page read and split the same way into
// a plain hash of words to pages.
size_t plainWordIndex(const HelpTree &tree)
{
    QHash<QByteArray, std::vector<std::pair<qint32, qint32>>> index;
    for (int page = 0; page < tree.pages; ++page) {
        QFile file(tree.folder + QStringLiteral("/pages/p%1.htm").arg(page));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const auto &[word, count] : HelpCacheWriter::pageWordCounts(file.readAll()))
            index[word].emplace_back(page, count);
    }
    return size_t(index.size());
}

// The peer's help in memory: the contents as tree widget items (found by
// page identifier) and the words as a hash of page lists.
struct PeerHelpIndex
{
    QHash<qint32, QTreeWidgetItem *> items;
    QHash<QString, std::vector<std::pair<qint32, qint32>>> words;
};

void readTreeNode(QDataStream &stream, QTreeWidgetItem *item, PeerHelpIndex &peer)
{
    qint32 children = 0;
    QString title;
    QString url;
    qint32 id = 0;
    stream >> children >> title >> url >> id;
    item->setText(0, title);
    item->setText(1, url);
    item->setData(0, Qt::UserRole, id);
    peer.items.insert(id, item);
    for (qint32 i = 0; i < children && !stream.atEnd(); ++i)
        readTreeNode(stream, new QTreeWidgetItem(item), peer);
}

// The baseline of loading: the same cache into tree widget items and a hash.
size_t plainLoad(const QString &cache, QTreeWidget &widget, PeerHelpIndex &peer)
{
    widget.clear();
    peer = PeerHelpIndex();
    QFile file(cache);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QDataStream stream(&file);
    qint32 pairs = 0;
    stream >> pairs;
    readTreeNode(stream, new QTreeWidgetItem(&widget), peer);
    qint32 words = 0;
    stream >> words;
    QHash<QString, std::vector<std::pair<qint32, qint32>>> &index = peer.words;
    for (qint32 i = 0; i < words && !stream.atEnd(); ++i) {
        QString word;
        qint32 pages = 0;
        stream >> word >> pages;
        auto &list = index[word.toLower()];
        list.reserve(size_t(pages));
        for (qint32 p = 0; p < pages; ++p) {
            qint32 id = 0;
            qint32 frequency = 0;
            stream >> id >> frequency;
            list.emplace_back(id, frequency);
        }
    }
    return size_t(index.size());
}

// The search as a Qt developer would write it over the peer's index: each
// word's pages, frequencies summed per page, ranked by total and then
// address, listed as rows of a result tree, the first made current.
int peerSearch(const PeerHelpIndex &peer, const QString &text, QTreeWidget &results)
{
    struct Found
    {
        QString title;
        QString url;
        quint32 total = 0;
    };
    std::vector<Found> found;
    QHash<QString, qsizetype> byUrl;
    for (const QString &word : helpSearchWords(text)) {
        const auto list = peer.words.constFind(word.toLower());
        if (list == peer.words.cend())
            continue;
        for (const auto &[page, frequency] : *list) {
            const QTreeWidgetItem *item = peer.items.value(page);
            if (!item)
                continue;
            const QString url = item->text(1);
            auto at = byUrl.find(url);
            if (at == byUrl.end()) {
                at = byUrl.insert(url, qsizetype(found.size()));
                found.push_back({ item->text(0), url, 0 });
            }
            found[size_t(at.value())].total += quint32(frequency);
        }
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.total != b.total ? a.total > b.total : a.url < b.url;
    });
    results.clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(found.size()));
    for (const Found &f : found)
        rows.append(new QTreeWidgetItem(QStringList { f.title, f.url }));
    results.addTopLevelItems(rows);
    if (!rows.isEmpty())
        results.setCurrentItem(rows.first());
    return int(rows.size());
}

double grepSeconds(const HelpTree &tree, const QStringList &words)
{
    QStringList arguments { QStringLiteral("-rli") };
    for (const QString &word : words)
        arguments << QStringLiteral("-e") << word;
    arguments << tree.folder;
    QProcess grep;
    grep.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    grep.start(QStringLiteral("grep"), arguments);
    grep.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

void printRow(const char *what, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(peer);
    std::printf("  %-46s %9.4f / %9.4f   %9.4f / %9.4f   %6.2f / %6.2f\n", what, o.min, o.median,
                p.min, p.median, peerRatio(o.min, p.min), peerRatio(o.median, p.median));
}

// The peer's chain, built without the tree widget's recursion over
// children, which the deepest chains would take past the stack.
QTreeWidgetItem *peerDeepChain(QTreeWidget &widget, int levels)
{
    auto *top = new QTreeWidgetItem(QStringList { QStringLiteral("Level 0"), QStringLiteral("page0.htm") });
    QTreeWidgetItem *item = top;
    for (int level = 1; level < levels; ++level) {
        auto *child = new QTreeWidgetItem(
                QStringList { QStringLiteral("Level %1").arg(level), QStringLiteral("page%1.htm").arg(level) });
        item->addChild(child);
        item = child;
    }
    widget.addTopLevelItem(top);
    return item;
}

// Deletes the chain leaf first, for the same reason, once it is out of the
// widget (so that no view follows each removal) and collapsed (the view
// keeps each expanded row as a persistent index, and the removal checks
// each one's ancestors).
void peerDeleteChain(QTreeWidget &widget, QTreeWidgetItem *deepest)
{
    widget.collapseAll();
    widget.takeTopLevelItem(0);
    for (QTreeWidgetItem *item = deepest; item;) {
        QTreeWidgetItem *parent = item->parent();
        delete item;
        item = parent;
    }
    widget.clear();
}

// The peer's tree view expands and lays out an item's children
// recursively: a chain 100,000 levels deep needs far more stack than the
// usual 8 MiB. The benchmark raises its own limit and starts itself again.
void raiseStackLimit(char **argv)
{
    constexpr rlim_t wanted = rlim_t(4) * 1024 * 1024 * 1024;
    rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return;
    const rlim_t raised = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (raised <= limit.rlim_cur)
        return;
    limit.rlim_cur = raised;
    if (setrlimit(RLIMIT_STACK, &limit) == 0)
        execv("/proc/self/exe", argv);
}

struct SearchCase
{
    const char *name;
    QStringList words;
};

} // namespace

int main(int argc, char **argv)
{
    raiseStackLimit(argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::max(100, std::atoi(argv[2])) : 50000;
    std::vector<int> sizes;
    for (int size : { 1000, 10000, 50000 })
        if (size <= largest)
            sizes.push_back(size);

    const std::vector<SearchCase> searches {
        { "rare word", { QString::fromLatin1(RareWord) } },
        { "word on 10% of pages", { QString::fromLatin1(TenthWord) } },
        { "two words", { QString::fromLatin1(RareWord), QString::fromLatin1(TenthWord) } },
    };
    std::printf("wall seconds, min / median of %d interleaved rounds; ratio ours / peer\n", rounds);
    std::printf("  %-46s %21s   %21s   %15s\n", "", "ours", "peer", "ratio");
    std::vector<std::pair<int, PeerFigures>> perResult;
    for (int size : sizes) {
        QTemporaryDir dir;
        const HelpTree tree = generateTree(dir.path(), size);
        const QString cache = HelpCacheWriter::cachePathFor(tree.helpFile);
        std::printf("%d pages\n", size);

        std::vector<double> writer, plain;
        for (int round = 0; round < rounds; ++round) {
            const auto ours = [&] {
                writer.push_back(wallSeconds([&] {
                    HelpCacheWriter w;
                    if (!w.write(tree.helpFile, cache))
                        std::abort();
                }));
            };
            if (round % 2)
                ours();
            plain.push_back(wallSeconds([&] { plainWordIndex(tree); }));
            if (round % 2 == 0)
                ours();
        }
        printRow("writer vs plain QHash index", writer, plain);

        HelpContentsWindow window;
        HelpSystem system;
        system.helpFiles << tree.helpFile;
        QTreeWidget widget;
        widget.setColumnCount(2);
        PeerHelpIndex peerIndex;
        QTreeWidget peerResults;
        peerResults.setColumnCount(2);
        std::vector<double> load, plainLoads;
        for (int round = 0; round < rounds; ++round) {
            const auto ours = [&] { load.push_back(wallSeconds([&] { system.initialize(); })); };
            if (round % 2)
                ours();
            plainLoads.push_back(wallSeconds([&] { plainLoad(cache, widget, peerIndex); }));
            if (round % 2 == 0)
                ours();
        }
        printRow("initialize vs tree widget + QHash", load, plainLoads);

        for (const SearchCase &c : searches) {
            std::vector<double> first, repeated, peerFirst, peerRepeated, grep;
            int results = 0;
            int peerResultCount = 0;
            const QString text = c.words.join(QLatin1Char(' '));
            for (int round = 0; round < rounds; ++round) {
                const auto ours = [&] {
                    system.initialize();
                    window.setSearchText(text);
                    first.push_back(wallSeconds([&] { window.doSearch(); }));
                    repeated.push_back(wallSeconds([&] { window.doSearch(); }));
                    results = window.resultsList()->childCount();
                };
                const auto peer = [&] {
                    plainLoad(cache, widget, peerIndex);
                    peerResults.clear();
                    peerFirst.push_back(wallSeconds([&] { peerSearch(peerIndex, text, peerResults); }));
                    peerRepeated.push_back(wallSeconds([&] {
                        peerResultCount = peerSearch(peerIndex, text, peerResults);
                    }));
                };
                runAlternating(round, ours, peer);
                grep.push_back(grepSeconds(tree, c.words));
            }
            if (peerResultCount != results) {
                std::fprintf(stderr, "the peer found %d pages, ours %d\n", peerResultCount, results);
                return 1;
            }
            const QByteArray name = QByteArray("search ") + c.name + " (" + QByteArray::number(results) + ")";
            printRow((name + ", first").constData(), first, peerFirst);
            printRow((name + ", repeated").constData(), repeated, peerRepeated);
            printRow((name + ", first, against grep").constData(), first, grep);
            if (c.words.size() == 1 && c.words.first() == QString::fromLatin1(TenthWord))
                perResult.emplace_back(size, PeerFigures { peerFigures(first).min / std::max(results, 1),
                                                           peerFigures(first).median / std::max(results, 1) });
        }
    }
    std::printf("showing the deepest entry of a fully opened contents, one entry per level\n");
    std::vector<std::pair<int, PeerFigures>> perLevel;
    const int deepest = argc > 3 ? std::max(100, std::atoi(argv[3])) : 100000;
    for (int levels : { deepest / 100, deepest / 10, deepest }) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/html");
        QDir().mkpath(folder);
        const QString helpFile = folder + QStringLiteral("/help.htm");
        QFile(helpFile).open(QIODevice::WriteOnly);
        if (!helptest::writeNestedContentsCache(folder + QStringLiteral("/help.bin"), levels))
            std::abort();
        const QString deepestUrl = folder + QStringLiteral("/page%1.htm").arg(levels - 1);
        std::vector<double> ours, peer;
        for (int round = 0; round < rounds; ++round) {
            const auto oursRound = [&] {
                HelpContentsWindow window;
                HelpSystem system;
                system.helpFiles << helpFile;
                system.initialize();
                window.resize(300, 400);
                window.show();
                QCoreApplication::processEvents();
                ours.push_back(wallSeconds([&] {
                    for (Q3ListViewItem *item = window.contentsList()->firstChild(); item; item = item->firstChild())
                        item->setOpen(true);
                    if (!window.selectTopicByUrl(deepestUrl))
                        std::abort();
                    window.grab();
                }));
            };
            const auto peerRound = [&] {
                QTreeWidget widget;
                widget.setColumnCount(2);
                QTreeWidgetItem *deepest = peerDeepChain(widget, levels);
                widget.resize(300, 400);
                widget.show();
                QCoreApplication::processEvents();
                peer.push_back(wallSeconds([&] {
                    widget.expandAll();
                    widget.setCurrentItem(deepest);
                    widget.scrollToItem(deepest);
                    widget.grab();
                }));
                peerDeleteChain(widget, deepest);
            };
            runAlternating(round, oursRound, peerRound);
        }
        const QByteArray name = QByteArray::number(levels) + " levels: show the deepest vs QTreeWidget";
        printRow(name.constData(), ours, peer);
        perLevel.emplace_back(levels, PeerFigures { peerFigures(ours).min / levels, peerFigures(ours).median / levels });
    }
    std::printf("showing the deepest entry, cost per level, min / median:\n");
    for (const auto &[levels, figures] : perLevel)
        std::printf("  %6d levels: %.3f / %.3f us; %.2fx / %.2fx the smallest depth\n", levels,
                    figures.min * 1e6, figures.median * 1e6, figures.min / perLevel.front().second.min,
                    figures.median / perLevel.front().second.median);
    std::printf("search cost per result (word on 10%% of pages, first search), min / median:\n");
    for (const auto &[size, figures] : perResult)
        std::printf("  %6d pages: %.3f / %.3f us; %.2fx / %.2fx the smallest size\n", size,
                    figures.min * 1e6, figures.median * 1e6, figures.min / perResult.front().second.min,
                    figures.median / perResult.front().second.median);
    return 0;
}
