// The package manager's list over generated catalogues of 1,000, 10,000 and
// 50,000 packages (40 companies, 300-byte descriptions, 1 KB release notes,
// 2 KB documentation sections, one to three dependencies each), in rounds
// that alternate which side goes first; each side's minimum and median
// wall-clock seconds are printed with the ratio.
//
// - Per keystroke: typing "gpio" and deleting it again, grouped by company
//   and flat, each keystroke to the repainted viewport, next to a QTreeView
//   on a QSortFilterProxyModel that tests the same fields of the same
//   records with case-insensitive contains (recursive filtering keeps the
//   groups of matching rows).
// - Grouped rebuild to the painted viewport, next to filling a QTreeWidget
//   with the same groups and rows.
//
//   bench_packagelist [rounds]
#include "foundation/xml/macroexpander.h"
#include "packages/packagemanagerlistview.h"
#include "packages/packagemanagerlistviewitem.h"
#include "packages/packagesystem.h"
#include "packages/productidentityrecord.h"
#include "settings/environmentpropertyvalue.h"

#include "peerfigures.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Times the package list view against Qt's own item views over the same package records, held in
// one PackageSystem per catalogue size. main generates the XML, reads it into the system and lets
// both sides fill themselves from it. In the filter test both sides get the same text changes,
// with a forced repaint after each; in the rebuild test both are refilled and repainted. Each
// round adds one time per side to a pair of vectors, which print reduces to figures. The first
// fill and the warm-up of the filter test stay outside its timers.
const char *const Keystrokes[] = { "g", "gp", "gpi", "gpio", "gpi", "gp", "g", "" };
// The sequence ends with an empty text, so each round leaves the filter cleared for the next. A
// round's time is divided by this count, 8, to give seconds per keystroke.
constexpr int KeystrokeCount = int(std::size(Keystrokes));

// Adds whole words until the text is at least the wanted length, then cuts the tail, so the last
// word may be partial. No vocabulary word contains "gp", so from the second keystroke on, only a
// text made with withGpio can match.
QString words(QRandomGenerator &random, int bytes, bool withGpio)
{
    static const char *const vocabulary[] = { "timer", "uart", "clock", "board", "driver", "interrupt", "memory",
                                              "flash", "power", "sensor", "bridge", "serial", "network", "audio",
                                              "display", "startup", "linker", "vector", "stack", "heap" };
    QString text;
    while (text.size() < bytes) {
        text += QLatin1String(vocabulary[random.bounded(int(std::size(vocabulary)))]);
        text += QLatin1Char(' ');
    }
    // Inserted before the cut, so a text with the marker is as long as one without it. The
    // position may fall inside a word.
    if (withGpio)
        text.insert(random.bounded(text.size()), QStringLiteral(" GPIO "));
    text.truncate(bytes);
    return text;
}

// The catalogue as the package server writes it.
QByteArray catalogue(int count)
{
    // Seeded with the count, so a given size yields the same catalogue on every run and separate
    // runs measure the same data.
    QRandomGenerator random(count);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages>");
    for (int i = 0; i < count; ++i) {
        const QString company = QStringLiteral("Company %1").arg(i % 40);
        QStringList dependencies;
        const int dependencyCount = 1 + random.bounded(3);
        // Dependencies are drawn from lower numbers only, so they cannot form a cycle, and package
        // 0 has none. The same one may be drawn twice: p1 can only draw p0.
        for (int d = 0; d < dependencyCount && i > 0; ++d)
            dependencies << QStringLiteral("p%1").arg(random.bounded(i));
        // True for about one package in twenty, so near 50 of 1,000. The marker is then asked for
        // in the documentation section and, for about half of these packages, in the release notes
        // too, but not in the description.
        const bool gpio = random.bounded(20) == 0;
        // For i = 41 this gives the name p41, "Company 1", the title "Company 1 Device 41 Support
        // Package" and version 1.1. The "g" in "Package" is in every title, so the first keystroke
        // narrows nothing; the second does.
        xml += QStringLiteral("<package name=\"p%1\" title=\"%2 Device %1 Support Package\" version=\"1.%3\" "
                              "company_name=\"%2\" type=\"library\" dependencies=\"%4\" description=\"%5\">")
                       .arg(i)
                       .arg(company)
                       .arg(i % 10)
                       .arg(dependencies.join(QLatin1Char(';')), words(random, 300, false));
        xml += QStringLiteral("<history><version name=\"1.0\"><description>%1</description></version></history>")
                       .arg(words(random, 1000, gpio && random.bounded(2) == 0));
        xml += QStringLiteral("<documentation><section name=\"Overview\"><p>%1</p></section></documentation>")
                       .arg(words(random, 2000, gpio));
        xml += QStringLiteral("</package>");
    }
    xml += QStringLiteral("</packages>\n");
    return xml.toUtf8();
}

// The peer's filter: the fields PackageInfo::matches reads, tested with
// case-insensitive contains, every word.
class PeerFilter : public QSortFilterProxyModel
{
public:
    // An empty text leaves no words, and filterAcceptsRow then accepts every package row.
    // Invalidating makes the proxy test its rows again, so that work falls within the timed call.
    void setText(const QString &text)
    {
        m_words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        invalidateFilter();
    }

protected:
    // Words are combined with "and", fields with "or": each word must occur in some field, but
    // different words may be found in different fields.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        // The record's address sits in column 0 under Qt::UserRole, put there by peerRow. Group
        // items carry no such data, so the conversion yields null for them.
        const auto *package = static_cast<const PackageInfo *>(index.data(Qt::UserRole).value<void *>());
        if (!package)
            return false; // a group: shown through its rows (recursive filtering)
        for (const QString &word : m_words) {
            const auto has = [&word](const QString &text) { return text.contains(word, Qt::CaseInsensitive); };
            bool found = has(package->title) || has(package->name) || has(package->releaseNotesHtml)
                    || has(package->cpuName) || has(package->cpuManufacturer) || has(package->cpuFamily);
            for (const auto &section : package->documentationSections)
                found = found || has(section.second);
            if (!found)
                return false;
        }
        return true;
    }

private:
    QStringList m_words;
};

// Makes the five cells of one package; the model or group item they are appended to takes
// ownership. The record itself is stored as a bare pointer, so the packages must outlive the
// model.
QList<QStandardItem *> peerRow(const PackageInfo *package)
{
    QList<QStandardItem *> row;
    for (const QString &text : { package->title, package->currentVersion().toString(), package->typeText(),
                                 package->statusText(), QStringLiteral("No Action") })
        row << new QStandardItem(text);
    row.first()->setData(QVariant::fromValue(const_cast<void *>(static_cast<const void *>(package))), Qt::UserRole);
    return row;
}

// Members are destroyed in reverse order, so the view goes before the filter it shows and the
// filter before the model it reads. Keep this order of declaration.
struct Peer
{
    QStandardItemModel model;
    PeerFilter filter;
    QTreeView view;

    explicit Peer(bool grouped)
    {
        model.setColumnCount(5);
        QHash<QString, QStandardItem *> groups;
        for (const PackageInfo *package : packageSystem->packages.byTitle()) {
            if (!grouped) {
                model.appendRow(peerRow(package));
                continue;
            }
            // Looking up a new company inserts a null pointer, which marks the group as still to
            // be made. The reference is used only until the next lookup, which may move the hash's
            // entries.
            QStandardItem *&group = groups[package->company()];
            if (!group) {
                group = new QStandardItem(package->company());
                model.appendRow(group);
            }
            group->appendRow(peerRow(package));
        }
        filter.setRecursiveFilteringEnabled(true);
        filter.setSourceModel(&model);
        view.setModel(&filter);
        view.resize(800, 600);
        view.show();
        // Expanded only after the model is set and filled, since this acts on the rows present at
        // the time. Without it the grouped view would paint little more than the company rows.
        view.expandAll();
        view.viewport()->repaint();
    }
};

// Paints after each text rather than once at the end, so that no intermediate state is skipped and
// each change carries the cost of its own repaint.
void keystrokes(const std::function<void(const QString &)> &type, const std::function<void()> &paint)
{
    for (const char *text : Keystrokes) {
        type(QLatin1String(text));
        paint();
    }
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

void print(const char *what, int size, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(peer);
    // The ratio is taken from the two medians, not from the minimums.
    std::printf("%-22s %7d %10.5f %10.5f %10.5f %10.5f %7.2f\n", what, size, o.min, o.median, p.min, p.median,
                peerRatio(o.median, p.median));
    // Flushed so that each finished row appears at once, even when the output goes to a file or
    // pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Seven rounds by default and never fewer than five: "3" gives 5, and so does text that is not
    // a number, which atoi turns into 0.
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    QTemporaryDir temp;
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));

    std::printf("seconds, min / median of %d interleaved rounds; keystrokes are per keystroke\n", rounds);
    std::printf("%-22s %7s %10s %10s %10s %10s %7s\n", "", "size", "ours min", "ours med", "peer min", "peer med",
                "ratio");
    for (const int size : { 1000, 10000, 50000 }) {
        // Read from memory: the largest catalogue is over the size a
        // catalogue file may have.
        PackageSystem system(temp.path());
        {
            // The inner block frees the document before any timing starts.
            QDomDocument document;
            if (!document.setContent(catalogue(size)))
                return 1;
            system.packages.readPackages(document, false, true, true, nullptr);
        }
        // Stops the run if packages were lost in reading, as the rows would otherwise be printed
        // under a size that was not measured.
        if (system.packages.size() != size) {
            std::fprintf(stderr, "the catalogue holds %d packages, not %d\n", system.packages.size(), size);
            return 1;
        }

        for (const bool grouped : { true, false }) {
            // Set before the list is created and filled. Peer gets the same choice through its
            // argument, and the two must agree for the comparison to hold.
            system.groupByCompanyOption()->setValue(grouped ? QStringLiteral("Yes") : QStringLiteral("No"));
            PackageManagerListView list;
            list.resize(800, 600);
            list.show();
            list.refresh(true);
            list.viewport()->repaint();
            Peer peer(grouped);
            // Both sides make their search texts once before timing.
            list.filterStringChanged(QStringLiteral("warm"));
            // Clears the warm-up text, so the first round starts from the same unfiltered state as
            // the later ones.
            list.filterStringChanged(QString());
            std::vector<double> ours;
            std::vector<double> theirs;
            for (int round = 0; round < rounds; ++round) {
                runAlternating(
                        round,
                        [&] {
                            ours.push_back(seconds([&] {
                                               keystrokes([&](const QString &text) { list.filterStringChanged(text); },
                                                          [&] { list.viewport()->repaint(); });
                                           })
                                           / KeystrokeCount);
                        },
                        [&] {
                            theirs.push_back(seconds([&] {
                                                 keystrokes([&](const QString &text) { peer.filter.setText(text); },
                                                            [&] { peer.view.viewport()->repaint(); });
                                             })
                                             / KeystrokeCount);
                        });
            }
            print(grouped ? "keystroke, grouped" : "keystroke, flat", size, ours, theirs);
        }

        // The loop above ended with the flat setting, while the tree below is always grouped, so
        // grouping has to be turned on again.
        system.groupByCompanyOption()->setValue(QStringLiteral("Yes"));
        PackageManagerListView list;
        list.resize(800, 600);
        list.show();
        QTreeWidget tree;
        tree.setColumnCount(5);
        tree.resize(800, 600);
        tree.show();
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int round = 0; round < rounds; ++round) {
            runAlternating(
                    round,
                    [&] {
                        ours.push_back(seconds([&] {
                            list.refresh(true);
                            list.viewport()->repaint();
                        }));
                    },
                    [&] {
                        theirs.push_back(seconds([&] {
                            // Clearing is part of the timed work: from the second round on, it
                            // includes deleting the rows of the round before. The hash is local
                            // because its pointers die with those items.
                            tree.clear();
                            QHash<QString, QTreeWidgetItem *> groups;
                            for (const PackageInfo *package : system.packages.byTitle()) {
                                QTreeWidgetItem *&group = groups[package->company()];
                                if (!group) {
                                    // Passing the tree as parent puts the item into it at once;
                                    // setExpanded has no effect on an item that is not yet in a
                                    // tree.
                                    group = new QTreeWidgetItem(&tree, QStringList { package->company() });
                                    group->setExpanded(true);
                                }
                                // The group owns the new row, so the next clear or the tree's
                                // destructor deletes it.
                                new QTreeWidgetItem(group, QStringList { package->title,
                                                                        package->currentVersion().toString(),
                                                                        package->typeText(), package->statusText(),
                                                                        QStringLiteral("No Action") });
                            }
                            tree.viewport()->repaint();
                        }));
                    });
        }
        // These figures are for a whole rebuild and are not divided by a count.
        print("grouped rebuild", size, ours, theirs);
    }
    return 0;
}
