/*
 * Shows a device tree as rows and keeps the changes as a flat list of overlay entries. The
 * constructor builds the widgets, parses the existing overlay into m_overlays and then the tree
 * into rows. That order matters, because readTree() looks up entries to decide which property rows
 * are bold, the mark of a property with an entry. Renaming a value or removing an overlay updates
 * the list and the row together, while the search field and the check box only open and close
 * rows. accept() turns the list back into text for the writer.
 */
#include "projectwindow/dtseditdialog.h"

#include "gui/fontscale.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineargradient.h"
#include "gui/zorvanlineedit.h"
#include "projectwindow/devicetreetokens.h"
#include "projectwindow/dtslistviewitem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lets the overlay parser look ahead freely: an index past the end gives an empty string, which
// equals none of the punctuation it tests for.
QString at(const QList<DeviceTreeTokens::Token> &tokens, qsizetype index)
{
    return index < tokens.size() ? tokens.at(index).text : QString();
}

} // namespace

DTSEditDialog::DTSEditDialog(QWidget *parent, const QString &treeText, const QString &overlayText)
    : ZorvanDialog(parent, "DTSEditDialog", true, nullptr, sizeForAspectFromWidth(600, Golden))
{
    setCaption(QStringLiteral("Device Tree"));
    createLargeHeader(this, QStringLiteral("Edit Device Tree Properties"));

    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(5);
    auto *row = new QHBoxLayout;
    m_search = new SearchBox(mainFrame());
    m_search->lineEdit()->setHintText(QStringLiteral("Search Properties"));
    m_search->setMinimumWidth(scaledToFont(50, m_search));
    row->addWidget(m_search, 1);
    m_showOverlayed = new QCheckBox(QStringLiteral("Show Overlayed Properties"), mainFrame());
    row->addWidget(m_showOverlayed);
    layout->addLayout(row);
    m_tree = new ZorvanListView(mainFrame());
    m_tree->addColumn(QStringLiteral("name"));
    m_tree->addColumn(QStringLiteral("value"));
    m_tree->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_tree->setLineWidth(1);
    m_tree->setItemMargin(1);
    m_tree->setRootIsDecorated(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setRenameTriggers(true);
    m_tree->setHScrollBarMode(Qt::ScrollBarAlwaysOff);
    // A negative column turns sorting off, so rows keep the order in which readTree() inserts
    // them, that of the source.
    m_tree->setSorting(-1);
    layout->addWidget(m_tree, 1);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &DTSEditDialog::textChanged);
    connect(m_showOverlayed, &QCheckBox::stateChanged, this, &DTSEditDialog::showOverlayedChanged);
    connect(m_tree, qOverload<Q3ListViewItem *, int>(&Q3ListView::itemRenamed), this,
            &DTSEditDialog::itemRenamed);
    connect(m_tree, &Q3ListView::contextMenuRequested, this, &DTSEditDialog::contextMenuRequested);
    createButtons(Ok | DefaultButton | AcceptOnClick, Cancel | EscapeButton | RejectOnClick);

    readOverlay(overlayText);
    readTree(treeText);
    openFirstTopLevel();
}

void DTSEditDialog::createLargeHeader(ZorvanDialog *dialog, const QString &heading)
{
    dialog->createHeader(heading, ZorvanLinearGradient(62));
    MessageBoxTitleLabel *label = dialog->headerLabel();
    label->setFixedHeight(100);
    QFont font = label->font();
    font.setPixelSize(24);
    label->setFont(font);
}

// Linear search by exact, case-sensitive match; -1 when there is no entry. setPropertyEdit()
// appends only after this search has failed, so a pair of node and property occurs at most once.
int DTSEditDialog::findEntry(const QString &node, const QString &property) const
{
    for (int i = 0; i < m_overlays.size(); ++i)
        if (m_overlays.at(i).node == node && m_overlays.at(i).property == property)
            return i;
    return -1;
}

void DTSEditDialog::setPropertyEdit(const QString &node, const QString &property,
                                    const QString &value, const QString &target)
{
    const int found = findEntry(node, property);
    // A found entry keeps its place and its first target; the target argument counts only for a
    // new entry.
    if (found >= 0) {
        if (value.isEmpty())
            m_overlays.removeAt(found);
        else
            m_overlays[found].value = value;
        return;
    }
    // The limit stops new entries only; those already held can still be changed or removed.
    if (m_overlays.size() >= MaxEntries) {
        m_problem = QStringLiteral("The overlay holds more than %1 entries; the rest were left out.")
                        .arg(MaxEntries);
        return;
    }
    m_overlays.append({ node, property, value, target.isEmpty() ? QLatin1Char('&') + node : target });
}

// Writes the form readOverlay() reads. Target &uart0, property status and value "okay" give &uart0
// { status = "okay"; }; and an empty value leaves out the equals sign. Two properties of one node
// become two separate blocks.
QString DTSEditDialog::overlayText() const
{
    QString text;
    for (const OverlayEntry &entry : m_overlays) {
        text += entry.target + QStringLiteral(" { ") + entry.property;
        if (!entry.value.isEmpty())
            text += QStringLiteral(" = ") + entry.value;
        text += QStringLiteral("; };\n");
    }
    return text;
}

void DTSEditDialog::readOverlay(const QString &text)
{
    bool truncated = false;
    const QList<DeviceTreeTokens::Token> tokens = DeviceTreeTokens::tokenizeDeviceTree(text, &truncated);
    if (truncated)
        m_problem = QStringLiteral("The overlay file holds too many tokens; the rest were left out.");
    const qsizetype count = tokens.size();
    qsizetype i = 0;
    while (i < count) {
        QString node;
        QString target;
        // A node given by its path, such as &{/soc/gpio@7e200000}. The path is cut from the raw
        // text between the braces, because the tokens split it at / and @. The node key becomes
        // gpio@7e200000, the text an unlabelled row shows, and the target keeps the whole path.
        if (at(tokens, i) == QLatin1String("&") && at(tokens, i + 1) == QLatin1String("{")) {
            qsizetype close = i + 2;
            while (close < count && tokens.at(close).text != QLatin1String("}"))
                ++close;
            if (close >= count)
                break;
            const qsizetype from = tokens.at(i + 1).end;
            const QString path = text.mid(from, tokens.at(close).start - from).trimmed();
            // The root path is kept whole: the part after its last slash is empty, and an empty
            // node is skipped below.
            node = path == QLatin1String("/") ? path : path.section(QLatin1Char('/'), -1);
            target = QStringLiteral("&{") + path + QLatin1Char('}');
            i = close + 1;
        } else if (at(tokens, i) == QLatin1String("&")) {
            node = at(tokens, i + 1);
            target = QLatin1Char('&') + node;
            i += 2;
        } else if (at(tokens, i) == QLatin1String("/") && at(tokens, i + 1) == QLatin1String("{")) {
            node = target = QStringLiteral("/");
            // Skips only the slash, so that i rests on the opening brace, as it does after the
            // other two forms.
            i += 1;
        } else {
            ++i;
            continue;
        }
        // The index has already moved past the address, so skipping a malformed block still makes
        // progress.
        if (node.isEmpty() || at(tokens, i) != QLatin1String("{"))
            continue;
        ++i;
        while (i < count && tokens.at(i).text != QLatin1String("}")) {
            const QString name = tokens.at(i++).text;
            const QString after = at(tokens, i);
            if (after == QLatin1String("=")) {
                // The value is kept as written between "=" and ";".
                qsizetype end = i + 1;
                // A semicolon inside a quoted string is part of that string's token and does not
                // end the value. If none follows, the value runs to the end of the text and both
                // loops stop.
                while (end < count && tokens.at(end).text != QLatin1String(";"))
                    ++end;
                const qsizetype from = tokens.at(i).end;
                const qsizetype to = end < count ? tokens.at(end).start : text.size();
                setPropertyEdit(node, name, text.mid(from, to - from).trimmed(), target);
                i = end + 1;
            } else if (after == QLatin1String(";")) {
                setPropertyEdit(node, name, QString(), target);
                ++i;
            }
        }
        i += 2; // the "}" and its ";"
    }
}

// One pass over the tokens, with current as the innermost open node, or null outside every node.
// Rows built before a limit is reached stay in the tree.
void DTSEditDialog::readTree(const QString &text)
{
    DeviceTreeTokens tokens(text);
    if (tokens.truncated())
        m_problem = QStringLiteral("The device tree holds too many tokens; the rest were left out.");
    Q3ListViewItem *current = nullptr;
    Q3ListViewItem *lastTop = nullptr;
    // The path of each node, needed only while reading; m_targets keeps the finished addresses.
    QHash<const Q3ListViewItem *, QString> paths;
    int depth = 0;
    int rows = 0;
    while (!tokens.atEnd()) {
        if (rows >= MaxRows) {
            m_problem = QStringLiteral("The device tree has more than %1 rows; the rest were left out.")
                            .arg(MaxRows);
            return;
        }
        const QString first = tokens.next();
        if (first == QLatin1String("/")) {
            const QString what = tokens.next();
            // The line /dts-v1/; splits into /, dts-v1, / and ;, so two tokens are left to drop.
            if (what == QLatin1String("dts-v1")) {
                tokens.next();
                tokens.next();
            } else if (what == QLatin1String("{") && !current) {
                auto *root = new ZorvanListViewItem(m_tree, lastTop, QStringLiteral("/"));
                lastTop = current = root;
                m_targets.insert(root, QStringLiteral("/"));
                // Stored empty so that a child can add its own slash: /soc, not //soc.
                paths.insert(root, QString());
                depth = 1;
                ++rows;
            }
            continue;
        }
        if (first == QLatin1String("}")) {
            // Closing a top-level node makes current null again. A stray brace outside every node
            // leaves depth alone, so it cannot go negative.
            if (current) {
                current = current->parent();
                --depth;
            }
            // Takes the semicolon after the closing brace.
            tokens.next();
            continue;
        }
        QString label;
        QString name = first;
        if (tokens.peek() == QLatin1String(":")) {
            tokens.next();
            label = name;
            name = tokens.next();
        }
        // Joins the pieces the tokenizer split: uart0: serial@7e201000 { gives the label uart0 and
        // the name serial@7e201000.
        while (!tokens.atEnd()) {
            const QString piece = tokens.peek();
            if (piece == QLatin1String("{") || piece == QLatin1String("=") || piece == QLatin1String(";"))
                break;
            name += tokens.next();
        }
        const QString end = tokens.next();
        if (end == QLatin1String("{")) {
            // depth counts the open nodes, the root included, so at most 256 are open at once.
            if (depth >= MaxDepth) {
                m_problem = QStringLiteral("The device tree nests deeper than %1 levels; the rest was left out.")
                                .arg(MaxDepth);
                return;
            }
            // Column 0 is the node's key for overlay entries: the label if there is one, with the
            // name in column 1, else the name with column 1 empty.
            ZorvanListViewItem *node;
            if (current)
                node = new ZorvanListViewItem(current, current->lastChild(),
                                              label.isEmpty() ? name : label,
                                              label.isEmpty() ? QString() : name);
            else
                lastTop = node = new ZorvanListViewItem(m_tree, lastTop, label.isEmpty() ? name : label,
                                                        label.isEmpty() ? QString() : name);
            const QString path = (current ? paths.value(current) : QString()) + QLatin1Char('/') + name;
            paths.insert(node, path);
            // An unlabelled timer under /soc is addressed as &{/soc/timer}; a label makes the path
            // unnecessary.
            m_targets.insert(node, label.isEmpty() ? QStringLiteral("&{") + path + QLatin1Char('}')
                                                   : QLatin1Char('&') + label);
            current = node;
            ++depth;
            ++rows;
            continue;
        }
        if (!current)
            continue; // a property outside every node has no row to go under
        QString value;
        if (end == QLatin1String("=")) {
            while (!tokens.atEnd() && tokens.peek() != QLatin1String(";")) {
                // Tokens are joined with one space, except after an ampersand, so <&gpio 17 0> is
                // shown as < &gpio 17 0 >.
                if (!value.isEmpty() && !value.endsWith(QLatin1Char('&')))
                    value += QLatin1Char(' ');
                value += tokens.next();
            }
            tokens.next();
        }
        auto *property = new DTSListViewItem(current, current->lastChild(), name, value);
        property->setBold(findEntry(current->text(0), name) >= 0);
        ++rows;
    }
}

// A node without a stored address falls back to & and its row text; a null node gives an empty
// string.
QString DTSEditDialog::targetOf(const Q3ListViewItem *node) const
{
    const QString target = m_targets.value(node);
    return target.isEmpty() && node ? QLatin1Char('&') + node->text(0) : target;
}

void DTSEditDialog::itemRenamed(Q3ListViewItem *item, int column)
{
    // Node rows are plain ZorvanListViewItem objects and fail this cast, so only edits of a
    // property's value column go on.
    auto *property = dynamic_cast<DTSListViewItem *>(item);
    if (!property || !property->parent() || column != 1)
        return;
    const QString old = property->oldValue();
    QString value = property->text(1).simplified();
    // An emptied value removes the entry, so it gets no brackets.
    if (!value.isEmpty()) {
        // Puts back the brackets or quotes the user left out, going by the old value; one matching
        // end of it is enough. With < 1 > as the old value, typing 2 gives <2>; with "okay",
        // typing disabled gives "disabled".
        if (old.startsWith(QLatin1Char('<')) || old.endsWith(QLatin1Char('>'))) {
            if (!value.startsWith(QLatin1Char('<')))
                value.prepend(QLatin1Char('<'));
            if (!value.endsWith(QLatin1Char('>')))
                value.append(QLatin1Char('>'));
        } else if (old.startsWith(QLatin1Char('"')) || old.endsWith(QLatin1Char('"'))) {
            if (!value.startsWith(QLatin1Char('"')))
                value.prepend(QLatin1Char('"'));
            // A lone quote both starts and ends the text, so the length test is what adds the
            // second one.
            if (value.size() < 2 || !value.endsWith(QLatin1Char('"')))
                value.append(QLatin1Char('"'));
        }
    }
    property->setText(1, value);
    Q3ListViewItem *node = property->parent();
    setPropertyEdit(node->text(0), property->text(0), value, targetOf(node));
    // The list is asked again because an empty value can mean either: clearing a property that had
    // an entry removes it, while clearing one that had none adds an entry without a value.
    property->setBold(findEntry(node->text(0), property->text(0)) >= 0);
}

void DTSEditDialog::collapseAll(Q3ListViewItem *item)
{
    // An explicit list in place of recursion, so the call stack does not grow with the nesting of
    // the tree.
    QList<Q3ListViewItem *> pending;
    for (; item; item = item->nextSibling())
        pending.append(item);
    while (!pending.isEmpty()) {
        Q3ListViewItem *row = pending.takeLast();
        row->setOpen(false);
        for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
            pending.append(child);
    }
}

// An open row stays out of sight while an ancestor is closed, so the walk goes on up to the top
// level.
void DTSEditDialog::openWithAncestors(Q3ListViewItem *item)
{
    for (; item; item = item->parent())
        item->setOpen(true);
}

void DTSEditDialog::openFirstTopLevel()
{
    if (Q3ListViewItem *first = m_tree->firstChild())
        first->setOpen(true);
}

void DTSEditDialog::textChanged(const QString &text)
{
    // Collapsing first keeps matches of the previous text from staying open.
    collapseAll(m_tree->firstChild());
    if (text.isEmpty()) {
        openFirstTopLevel();
        return;
    }
    for (Q3ListViewItemIterator it(m_tree); *it; ++it) {
        // Only column 0 is searched, and case counts: a labelled node is found by its label, not
        // by its name, and values are not looked at.
        if ((*it)->text(0).contains(text, Qt::CaseSensitive))
            openWithAncestors(*it);
    }
}

// State 0 is the unchecked box. The search text is not consulted here, nor the box in
// textChanged(), so whichever control changed last decides which rows are open.
void DTSEditDialog::showOverlayedChanged(int state)
{
    collapseAll(m_tree->firstChild());
    if (state == 0) {
        openFirstTopLevel();
        return;
    }
    for (Q3ListViewItemIterator it(m_tree); *it; ++it)
        if (auto *row = dynamic_cast<ZorvanListViewItem *>(*it); row && row->isBold())
            openWithAncestors(row);
}

void DTSEditDialog::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    auto *row = dynamic_cast<ZorvanListViewItem *>(item);
    // Bold stands for having an overlay entry; other rows have nothing to remove and get no menu.
    if (!row || !row->isBold())
        return;
    auto *menu = new QMenu(this);
    // Each request creates a new menu; without this attribute they would pile up as children of
    // the dialog until it is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Remove &Overlay"), this, &DTSEditDialog::removeOverlay);
    menu->popup(point);
}

// Works on the tree's current item, as the menu action passes no row. A top-level row has no
// parent to supply the node key and is ignored.
void DTSEditDialog::removeOverlay()
{
    Q3ListViewItem *item = m_tree->currentItem();
    if (!item || !item->parent())
        return;
    const int found = findEntry(item->parent()->text(0), item->text(0));
    if (found < 0)
        return;
    m_overlays.removeAt(found);
    // Deletes the row when the function returns, and its destructor takes it out of the tree. This
    // comes last because the lookup above still reads the row's text and parent.
    std::unique_ptr<Q3ListViewItem> gone(item);
}

// Without a writer the dialog simply closes. The base accept() runs last, so a failed write leaves
// the dialog open with its entries intact for another try.
void DTSEditDialog::accept()
{
    if (m_writer && !m_writer(overlayText()))
        return;
    ZorvanDialog::accept();
}
