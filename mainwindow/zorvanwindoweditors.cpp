// The main window's side of the open editors: the neutral answers the host's
// editor bookkeeping replaces, the numbered actions, the Window menu's list
// of open editors and the editor groups.
#include "mainwindow/zorvanwindow.h"

#include "foundation/textformatting.h"
#include "gui/edit.h"
#include "mainwindow/filetype.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/windowswindow.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentsettings.h"

QPixmap ZorvanWindow::fileTypePixmap(const QString &fileName) const
{
    const FileType *type = findFileType(fileTypeRegistry(), Path(fileName));
    return type ? type->pixmap() : QPixmap();
}

// Returns the first editor whose file name equals the path, or null when none does, which is
// always so while openEditors gives its empty list.
Edit *ZorvanWindow::findEditor(const Path &file)
{
    for (Edit *edit : openEditors())
        if (edit->fileName() == file)
            return edit;
    return nullptr;
}

QList<Edit *> ZorvanWindow::openEditors()
{
    return {};
}

QList<CodeEdit *> ZorvanWindow::openCodeEditors()
{
    return {};
}

CodeEdit *ZorvanWindow::findCodeEdit(const Path &)
{
    return nullptr;
}

void ZorvanWindow::addEditor(QWidget *widget, WindowGroup *group)
{
    if (!widget)
        return;
    // Without a group from the caller the widget goes to the main editor group. If there is none
    // either, the widget is left where it is.
    if (!group)
        group = mainEditorGroup();
    if (group)
        group->addWidget(widget, WindowGroup::Focused);
}

bool ZorvanWindow::isCParsed(CodeEdit *)
{
    return false;
}

void ZorvanWindow::updateEditInfo() { }

bool ZorvanWindow::hasSkippedRanges(CodeEdit *)
{
    return false;
}

QStringList ZorvanWindow::parserArguments(const QStringList &arguments, CodeEdit *)
{
    return arguments;
}

ParserBuffer *ZorvanWindow::parserBuffers(CodeEdit *, unsigned *count)
{
    // The count is optional. It is zeroed so that a caller looping over it never reaches into the
    // null result.
    if (count)
        *count = 0;
    return nullptr;
}

void ZorvanWindow::freeParserBuffers() { }

void ZorvanWindow::cancelBuild() { }

ZorvanAction *ZorvanWindow::action(int index) const
{
    // Gives null for a negative index, for one past the end and for a slot that setAction skipped,
    // so callers must test the result.
    return index >= 0 && index < m_indexedActions.size() ? m_indexedActions.at(index).data()
                                                         : nullptr;
}

void ZorvanWindow::setAction(int index, ZorvanAction *action)
{
    if (index < 0)
        return;
    // Grows the list just far enough. Index 5 on an empty list makes six slots, of which 0 to 4
    // stay null.
    if (index >= m_indexedActions.size())
        m_indexedActions.resize(index + 1);
    m_indexedActions[index] = action;
}

void ZorvanWindow::setActionEnabled(int index, bool enabled)
{
    if (ZorvanAction *numbered = action(index))
        numbered->setEnabled(enabled);
}

ZorvanAction *ZorvanWindow::windowListAction(int index)
{
    if (index < 0 || index >= windowListLength)
        return nullptr;
    // The first valid call makes the whole set at once, so later calls can index the list
    // directly.
    if (m_windowListActions.isEmpty()) {
        for (int i = 0; i < windowListLength; ++i) {
            const QByteArray name = "WindowList" + QByteArray::number(i + 1);
            auto *entry = new ZorvanAction(QString(), QIcon(), QString(), QKeySequence(), this,
                                           name.constData(), true);
            // The number counts from zero while the name counts from one: WindowList1 carries
            // number 0.
            entry->setNumber(i);
            entry->setVisible(false);
            connect(entry, &Q3Action::activated, this, &ZorvanWindow::selectEditorByIndex);
            m_windowListActions.append(entry);
        }
    }
    return m_windowListActions.at(index);
}

ZorvanAction *ZorvanWindow::windowListPlaceholder()
{
    if (!m_windowListPlaceholder) {
        m_windowListPlaceholder = new ZorvanAction(tr("No Windows"), QIcon(), tr("No Windows"),
                                                   QKeySequence(), this, "WindowListEmpty");
        m_windowListPlaceholder->setEnabled(false);
    }
    return m_windowListPlaceholder;
}

void ZorvanWindow::refreshWindowActions(QWidget *editor)
{
    // Anything but an Edit, null included, gives null here, and then no entry is marked as
    // current.
    const Edit *current = qobject_cast<Edit *>(editor);
    const int size = optionNumber(environmentOption(&EnvironmentSettings::windowListSize), 9);
    const bool numbered
        = optionFlag(environmentOption(&EnvironmentSettings::windowListNumbering), true);
    int listed = 0;
    for (Edit *edit : openEditors()) {
        if (listed > size || listed >= windowListLength)
            break;
        const QString path = edit->fileName().toString();
        const QString shortened = abbreviatePath(path, 1, 40);
        ZorvanAction *entry = windowListAction(listed);
        // The first nine entries get a digit as their mnemonic, so position 0 reads "&1 path"; a
        // tenth shows the path alone. The number is filled in before the path, so a percent sign
        // in the path is not taken for a marker.
        entry->setMenuText(listed < 9 && numbered
                                   ? QStringLiteral("&%1 %2").arg(listed + 1).arg(shortened)
                                   : shortened);
        entry->setToolTip(tr("Activates the window containing %1.")
                                  .arg(abbreviatePath(path, 0, 40)));
        // selectEditorByIndex reads this number back, so it has to be the editor's position in
        // openEditors.
        entry->setNumber(listed);
        entry->setVisible(true);
        entry->setOn(edit == current);
        ++listed;
    }
    windowListPlaceholder()->setVisible(listed == 0);
    // Hides the entries left over from a longer list. With no editors open, this loop is also what
    // first creates them.
    for (int i = listed; i < windowListLength; ++i)
        windowListAction(i)->setVisible(false);
    if (auto *window = qobject_cast<WindowsWindow *>(m_windowsWindow))
        window->refresh();
}

void ZorvanWindow::selectEditorByIndex()
{
    // Works only as a slot, since the chosen entry is taken from sender(); a direct call finds
    // none and returns.
    auto *entry = qobject_cast<ZorvanAction *>(sender());
    if (!entry)
        return;
    const QList<Edit *> editors = openEditors();
    const int index = entry->number();
    // The list may have shrunk since the menu was last refreshed, so the position is checked again
    // and a stale one passes null to focusEdit.
    focusEdit(index >= 0 && index < editors.size() ? editors.at(index) : nullptr);
}

void ZorvanWindow::setMainEditorGroup(WindowGroup *group)
{
    // Null is allowed and brings back the search by name in mainEditorGroup.
    m_mainEditorGroup = group;
}

void ZorvanWindow::setOppositeEditorGroup(WindowGroup *group)
{
    m_oppositeEditorGroup = group;
}

WindowGroup *ZorvanWindow::mainEditorGroup() const
{
    if (m_mainEditorGroup)
        return static_cast<WindowGroup *>(m_mainEditorGroup.data());
    // Takes the first group with "Edit" in its name, the same case-sensitive test by which
    // addWindowGroup puts a group into the central splitter.
    for (WindowGroup *group : windowGroups)
        if (group->objectName().contains(QLatin1String("Edit")))
            return group;
    return nullptr;
}

WindowGroup *ZorvanWindow::oppositeEditorGroup() const
{
    if (m_oppositeEditorGroup)
        return static_cast<WindowGroup *>(m_oppositeEditorGroup.data());
    // Skips the first match and returns the second. Groups named EditLeft, Output and EditRight,
    // in that order, give EditRight; a single edit group gives null.
    bool first = true;
    for (WindowGroup *group : windowGroups) {
        if (!group->objectName().contains(QLatin1String("Edit")))
            continue;
        if (!first)
            return group;
        first = false;
    }
    return nullptr;
}
