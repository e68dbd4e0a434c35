/*
 * Lists an owner's commands with their menu paths and keys, and copies a report of them to the
 * clipboard. The constructor has the owner make its on-use commands, then walks its children once
 * to fill the list. The report walks the children again when asked, so it shows their state at
 * that moment and relies on the constructor having made the commands. Menu paths come from
 * following the builder's parent map upwards, or a map the caller passes instead.
 */
#include "mainwindow/keyboardmapdialog.h"

#include "foundation/xml/settingsfile.h"
#include "gui/fontscale.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/zorvanframe.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/zorvanaction.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

namespace {

// The first cast that succeeds decides the source of the text. "Save &As..." becomes "Save As"; an
// object of no listed kind gives an empty text, which menuPath() drops.
QString entryText(QObject *entry)
{
    QString text;
    if (auto *action = qobject_cast<Q3Action *>(entry))
        text = action->menuText();
    else if (auto *action = qobject_cast<QAction *>(entry))
        text = action->text();
    else if (auto *widget = qobject_cast<QWidget *>(entry))
        text = widget->windowTitle();
    return text.remove(QLatin1Char('&')).remove(QStringLiteral("..."));
}

// The report's escaping also names the middle dot, as the map files do.
QString escapeReportText(const QString &text)
{
    // The dot is replaced after the escaping, or the ampersand of its entity would be escaped in
    // turn.
    return escapeXml(text).replace(QChar(0x00B7), QStringLiteral("&middot;"));
}

// Qt 3 gave an object without a name the name "unnamed".
QString actionName(const QObject *action)
{
    return action->objectName().isEmpty() ? QStringLiteral("unnamed") : action->objectName();
}

} // namespace

QString menuPath(QObject *entry, const QMap<QObject *, QWidget *> &parents)
{
    QStringList parts;
    // The holders form a chain up to the menu bar; a bound keeps a faulty
    // record (a menu placed inside itself) from looping.
    for (int depth = 0; entry && parents.contains(entry) && depth < 64; ++depth) {
        // Walking upwards, each holder goes in front. An action "&Open..." in a menu titled
        // "&File" gives "File > Open"; the menu bar has no entry of its own, so it ends the walk
        // and adds no part.
        parts.prepend(entryText(entry));
        entry = parents.value(entry);
    }
    // A holder without a text would otherwise leave two separators in a row.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" > "));
}

QString menuPath(QObject *entry)
{
    // An entry that was never placed under a menu bar is not in this map and gets an empty path.
    return menuPath(entry, GUIBuilder::menuParents());
}

KeyboardMapDialog::KeyboardMapDialog(QWidget *parent, QObject *owner,
                                     const QMap<QObject *, QWidget *> *parents)
    : ZorvanDialog(parent, nullptr, true, "Keyboard Map Dialog")
    , m_owner(owner ? owner : keyboardActionOwner())
{
    setMinimumSize(scaledToFont(QSize(700, 450), this));
    setCaption(tr("Keyboard Map"));

    auto *content = new QHBoxLayout(mainFrame());
    content->setContentsMargins(8, 8, 8, 8);
    content->setSpacing(6);
    m_listView = new ZorvanListView(mainFrame(), "keyboard-map-listview:flat");
    m_listView->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_listView->setLineWidth(1);
    m_listView->addColumn(tr("Command"));
    m_listView->addColumn(tr("Menu"));
    m_listView->addColumn(tr("Keys"));
    m_listView->addColumn(tr("Description"));
    m_listView->setResizeMode(Q3ListView::LastColumn);
    m_listView->setAllColumnsShowFocus(true);
    content->addWidget(m_listView, 0);

    auto *buttons = new QHBoxLayout(buttonFrame());
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(5);
    buttons->addStretch(1);
    auto *report = new QPushButton(tr("Report"), buttonFrame());
    auto *close = new QPushButton(tr("Close"), buttonFrame());
    close->setDefault(true);
    buttons->addWidget(report);
    buttons->addWidget(close);
    connect(report, &QPushButton::clicked, this, &KeyboardMapDialog::generateReport);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::accept);

    const QMap<QObject *, QWidget *> &places = parents ? *parents : GUIBuilder::menuParents();
    // This must precede the loop: it can add children, which would otherwise be missing from the
    // list or change it during the walk.
    makeOwnerCommands(m_owner);
    if (m_owner) {
        for (QObject *child : m_owner->children()) {
            auto *action = qobject_cast<ZorvanAction *>(child);
            if (!action || action->objectName().isEmpty()
                || action->objectName() == QLatin1String("unnamed")
                || action->objectName().startsWith(QLatin1Char('(')))
                continue;
            const QString command = QStringLiteral("  ") + action->objectName();
            const QString menu = menuPath(action, places);
            auto addRow = [&](const QKeySequence &key) {
                new ZorvanListViewItem(m_listView, nullptr, command, menu,
                                       key.toString(QKeySequence::NativeText),
                                       action->statusTip());
            };
            // A command with two keys gets two rows, one per key. The primary row is added even
            // when its key is empty, so a command without keys is still listed.
            if (!action->alternateAccel().isEmpty())
                addRow(action->alternateAccel());
            addRow(action->accel());
        }
    }
    m_listView->setSorting(0, true);
}

void KeyboardMapDialog::generateReport()
{
    QString text;
    if (m_owner) {
        for (QObject *child : m_owner->children()) {
            auto *action = qobject_cast<ZorvanAction *>(child);
            if (!action)
                continue;
            const QString name = actionName(action);
            // Looser than the list's filter: a nameless command with a status tip is reported, as
            // "unnamed", and names starting with "(" are kept.
            if (name == QLatin1String("unnamed") && action->statusTip().isEmpty())
                continue;
            text += QStringLiteral("<item name=\"%1\">\n").arg(name);
            text += QStringLiteral("  <menu>") + escapeReportText(action->menuTextTemplate())
                + QStringLiteral("</menu>\n");
            text += QStringLiteral("  <text>") + escapeReportText(action->text()) + QStringLiteral("</text>\n");
            text += QStringLiteral("  <tip>") + escapeReportText(action->statusTip()) + QStringLiteral("</tip>\n");
            text += QStringLiteral("</item>\n");
        }
    }
    // This replaces the clipboard's content even when no command was reported.
    QApplication::clipboard()->setText(text);
}
