/*
 * Lets the user rebind command keys on live actions. The row selected in the list decides the
 * command: actionChanged shows its keys, keySequenceChanged shows who holds the typed key, and
 * both finish in updateAssignButton. Assign, remove and reset change the actions at once, while
 * m_modified records that save still has to write them to the user's file. Only names are kept in
 * the list, so the action is looked up in m_owner again for each use.
 */
#include "mainwindow/keyboardshortcutswidget.h"

#include "foundation/directories.h"
#include "foundation/fileoperations.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/zorvanaction.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

KeyboardShortcutsWidget::KeyboardShortcutsWidget(QWidget *parent, QObject *owner)
    : QWidget(parent)
    , m_owner(owner ? owner : keyboardActionOwner())
{
    setObjectName(QStringLiteral("KeyboardShortcutsWidget"));
    m_actionList = new QListWidget(this);
    QStringList names;
    // Runs before the children are read, so that any action it adds to the owner also gets a row
    // below.
    makeOwnerCommands(m_owner);
    if (m_owner)
        for (QObject *child : m_owner->children())
            if (qobject_cast<Q3Action *>(child) && !child->objectName().isEmpty())
                names.append(child->objectName());
    // Two children of the same name share one row, since the lookup by name could not tell them
    // apart.
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    m_actionList->addItems(names);

    m_currentKeysLabel = new QLabel(tr("Current keys:"), this);
    m_currentKeys = new QLineEdit(this);
    m_currentKeys->setReadOnly(true);
    m_remove = new QPushButton(tr("&Remove"), this);
    m_keyLabel = new QLabel(tr("New key:"), this);
    m_keyField = new QLineEdit(this);
    m_keyField->setPlaceholderText(tr("for example Ctrl+K, Ctrl+C"));
    m_assign = new QPushButton(tr("&Assign"), this);
    m_conflictsLabel = new QLabel(tr("Currently used by:"), this);
    m_conflicts = new QLineEdit(this);
    m_conflicts->setReadOnly(true);
    auto *reset = new QPushButton(tr("Reset All..."), this);
    auto *check = new QPushButton(tr("Check for Conflicts"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(m_currentKeysLabel, 0, 0);
    grid->addWidget(m_currentKeys, 0, 1);
    grid->addWidget(m_remove, 0, 2);
    grid->addWidget(m_keyLabel, 1, 0);
    grid->addWidget(m_keyField, 1, 1);
    grid->addWidget(m_assign, 1, 2);
    grid->addWidget(m_conflictsLabel, 2, 0);
    grid->addWidget(m_conflicts, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(check);
    buttons->addWidget(reset);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_actionList, 1);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_actionList, &QListWidget::itemSelectionChanged, this,
            &KeyboardShortcutsWidget::actionChanged);
    connect(m_keyField, &QLineEdit::textChanged, this,
            &KeyboardShortcutsWidget::keySequenceChanged);
    connect(m_remove, &QPushButton::clicked, this, &KeyboardShortcutsWidget::removeClicked);
    connect(m_assign, &QPushButton::clicked, this, &KeyboardShortcutsWidget::assignClicked);
    connect(reset, &QPushButton::clicked, this, &KeyboardShortcutsWidget::resetClicked);
    connect(check, &QPushButton::clicked, this, &KeyboardShortcutsWidget::checkClicked);
    // Nothing has been selected or typed yet, so no signal has set the starting state. Both slots
    // are called by hand, after every widget they touch exists: with no selection the fields and
    // buttons start disabled.
    actionChanged();
    keySequenceChanged(QString());
}

void KeyboardShortcutsWidget::selectAction(const QString &name)
{
    // An unknown name leaves the selection as it was. Setting the current item also selects it,
    // which brings actionChanged in through the selection signal.
    const QList<QListWidgetItem *> found = m_actionList->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        m_actionList->setCurrentItem(found.first());
}

// Answers null when no row is selected, so callers test the result before using it.
Q3Action *KeyboardShortcutsWidget::selectedAction() const
{
    const QList<QListWidgetItem *> selected = m_actionList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return findActionByName(m_owner, selected.first()->text());
}

void KeyboardShortcutsWidget::actionChanged()
{
    Q3Action *action = selectedAction();
    m_showsKey = false;
    if (action) {
        QString text = action->accel().toString(QKeySequence::NativeText);
        // Only a ZorvanAction has a second key. Ctrl+K with the alternate F5 reads "Ctrl+K or F5";
        // with the alternate alone it reads "F5", without the joining word.
        auto *zorvan = qobject_cast<ZorvanAction *>(action);
        if (zorvan && !zorvan->alternateAccel().isEmpty()) {
            if (!text.isEmpty())
                text += tr(" or ");
            text += zorvan->alternateAccel().toString(QKeySequence::NativeText);
        }
        m_currentKeys->setText(text);
        m_showsKey = !text.isEmpty();
    }
    m_currentKeys->setEnabled(m_showsKey);
    m_currentKeysLabel->setEnabled(m_showsKey);
    m_remove->setEnabled(m_showsKey);
    // A key can be typed for any selected command, even one that has no key yet; the widgets above
    // need a key to show.
    m_keyField->setEnabled(action != nullptr);
    m_keyLabel->setEnabled(action != nullptr);
    updateAssignButton();
}

void KeyboardShortcutsWidget::keySequenceChanged(const QString &text)
{
    if (text.isEmpty()) {
        m_conflicts->clear();
    } else {
        // The text is parsed anew at each edit, so the list of holders follows the typing. A
        // sequence of several strokes is written with commas, as in "Ctrl+K, Ctrl+C".
        const QKeySequence key(text);
        QStringList names;
        // Holders are collected in two passes, first those with the key as their main key, then
        // those with it as their alternate, which the last argument selects.
        for (Q3Action *action : findActionsByKey(m_owner, key, false, false))
            names.append(action->objectName());
        for (Q3Action *action : findActionsByKey(m_owner, key, false, true))
            names.append(action->objectName());
        m_conflicts->setText(names.join(QStringLiteral(", ")));
    }
    // The field's own text is the state here: an empty list of holders greys out both the field
    // and its label.
    const bool any = !m_conflicts->text().isEmpty();
    m_conflicts->setEnabled(any);
    m_conflictsLabel->setEnabled(any);
    updateAssignButton();
}

void KeyboardShortcutsWidget::updateAssignButton()
{
    // The comparison is between texts, not parsed keys: typing exactly what the current keys field
    // shows leaves the button disabled.
    m_assign->setEnabled(selectedAction() && !m_keyField->text().isEmpty()
                         && m_keyField->text() != m_currentKeys->text());
}

// Moves the typed key to the selected command, taking it from every holder the two searches find,
// so that assigning does not leave the key with two commands.
void KeyboardShortcutsWidget::assignClicked()
{
    Q3Action *action = selectedAction();
    if (!action)
        return;
    const QKeySequence key(m_keyField->text());
    // The holders are cleared before the key is set, because the selected command may be one of
    // them and would otherwise lose its new key. If it held the key as its alternate, the key
    // becomes its main one.
    for (Q3Action *other : findActionsByKey(m_owner, key, false, false))
        other->setAccel(QKeySequence());
    // The cast relies on this search returning only actions with an alternate key, which are
    // ZorvanAction objects.
    for (Q3Action *other : findActionsByKey(m_owner, key, false, true))
        static_cast<ZorvanAction *>(other)->setAlternateAccel(QKeySequence());
    action->setAccel(key);
    actionChanged();
    // Clearing the field runs keySequenceChanged with an empty text, which empties the list of
    // holders and disables the assign button.
    m_keyField->clear();
    m_modified = true;
}

void KeyboardShortcutsWidget::removeClicked()
{
    Q3Action *action = selectedAction();
    if (!action)
        return;
    action->setAccel(QKeySequence());
    actionChanged();
    m_keyField->clear();
    m_modified = true;
}

void KeyboardShortcutsWidget::resetClicked()
{
    // The No button carries both the default and the escape flag, so neither Enter nor Escape
    // resets anything by accident.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, this, tr("Warning"), tr("Reset keyboard mappings"),
        tr("Keyboard mappings will reset to their default values.\n\nDo you want to continue?"),
        ZorvanDialog::Yes, ZorvanDialog::No | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    if (answer != ZorvanDialog::Yes)
        return;
    KeyboardMap map;
    // The installed map is read before anything is changed: if that fails, the user's file, the
    // actions and the modified flag all stay as they were.
    if (!readKeyboardMap(installationDirectory() + QStringLiteral("/bin/keyboard.xml"), map))
        return;
    forceRemoveFile(userKeyboardMapFile());
    applyKeyboardMap(m_owner, map);
    actionChanged();
    // Earlier edits no longer count after a reset. With the flag still set, save would write a new
    // user file in place of the one just removed.
    m_modified = false;
}

void KeyboardShortcutsWidget::checkClicked()
{
    const QString conflicts = keymapConflicts(m_owner);
    // The popup takes HTML, so the report is escaped; a key such as Ctrl+< would otherwise be read
    // as the start of a tag.
    if (!conflicts.isEmpty())
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, tr("Keymap Check"),
                                tr("Keymap Check"), conflicts.toHtmlEscaped(), ZorvanDialog::Ok);
    else
        ZorvanMessageBox::popup(ZorvanMessageBox::Information, this, tr("Keymap Check"),
                                tr("Keymap Check"), tr("No conflicts found"), ZorvanDialog::Ok);
}

bool KeyboardShortcutsWidget::save()
{
    // An untouched page counts as saved, and no user file is created for it.
    if (!m_modified)
        return true;
    const QString file = userKeyboardMapFile();
    // The folder may not exist before the first save; mkpath also succeeds when it is already
    // there.
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_saveError.clear();
    // On failure the modified flag stays set, so a later call tries again, and m_saveError keeps
    // the reason for the caller to show.
    if (!writeKeyboardMap(file, m_owner, &m_saveError))
        return false;
    m_modified = false;
    return true;
}
