// The device-tree dialog: the compiled tree as rows of nodes and
// properties whose values can be edited in place, with every change kept as
// an overlay entry from which the overlay file is written. Entries are keyed
// by the node's row text (its label, else its name) and the property; each
// also knows how the overlay addresses its node: "&label", "&{/path}" for a
// node without a label, or "/" for the root.
#pragma once

#include "gui/zorvandialog.h"

#include <QHash>
#include <QList>

#include <functional>

class QCheckBox;
class Q3ListViewItem;
class SearchBox;
class ZorvanListView;

class DTSEditDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // Bounds for what a forged file can make the dialog hold.
    static constexpr int MaxEntries = 100000;
    static constexpr int MaxDepth = 256;
    static constexpr int MaxRows = 1000000;

    struct OverlayEntry
    {
        QString node;
        QString property;
        QString value; // raw text; empty: a property without a value
        QString target;
    };

    DTSEditDialog(QWidget *parent, const QString &treeText, const QString &overlayText);

    // Replaces the value of the node's property entry, removes the entry
    // for an empty value, or appends a new entry (also with an empty value).
    // target: how the overlay addresses the node; "&" + node when empty.
    void setPropertyEdit(const QString &node, const QString &property, const QString &value,
                         const QString &target = QString());
    const QList<OverlayEntry> &overlays() const { return m_overlays; }
    // One line per entry, without the header line.
    QString overlayText() const;
    // What could not be read (limits reached); empty when all was read.
    QString problem() const { return m_problem; }

    ZorvanListView *treeView() const { return m_tree; }
    SearchBox *searchBox() const { return m_search; }
    QCheckBox *showOverlayedBox() const { return m_showOverlayed; }
    // How the overlay addresses the node of the row.
    QString targetOf(const Q3ListViewItem *node) const;
    // The header of this dialog and of the CMakeLists options dialog: the
    // heading large on gradient 62, 100 pixels high.
    static void createLargeHeader(ZorvanDialog *dialog, const QString &heading);
    // Closes the item, its following siblings and everything below them.
    static void collapseAll(Q3ListViewItem *item);

    // Called with the overlay text on OK; a false answer keeps the dialog
    // open (the writer has told the user why).
    using Writer = std::function<bool(const QString &)>;
    void setWriter(Writer writer) { m_writer = std::move(writer); }

public slots:
    void itemRenamed(Q3ListViewItem *item, int column);
    void textChanged(const QString &text);
    void showOverlayedChanged(int state);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void removeOverlay();
    void accept() override;

private:
    void readOverlay(const QString &text);
    void readTree(const QString &text);
    int findEntry(const QString &node, const QString &property) const;
    static void openWithAncestors(Q3ListViewItem *item);
    void openFirstTopLevel();

    ZorvanListView *m_tree = nullptr;
    SearchBox *m_search = nullptr;
    QCheckBox *m_showOverlayed = nullptr;
    QList<OverlayEntry> m_overlays;
    QHash<const Q3ListViewItem *, QString> m_targets;
    QString m_problem;
    Writer m_writer;
};
