/*
 * An edit field with a history and an arrow button whose menu inserts regular expression pieces at
 * the cursor. The find and replace variants fill m_menuEntries in their constructors; a click
 * builds a menu from it with each entry's index as the id, and the chosen id comes back through
 * activated to shortcutSelected, which edits the text. The button is shown only while the regular
 * expression option is on, and follows that option's changed signal.
 */
#include "editortools/findcombobox.h"
#include "editortools/findcombobox_p.h"

#include "gui/popupmenuchooser.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanpopupmenu.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Shared by the combo boxes and held as a bare pointer; null means the menu is shown with exec. It
// must be reset before the chooser is destroyed.
PopupMenuChooser *s_findComboMenuChooser = nullptr;

// The member pointer lets the constructors name an option without checking first that the settings
// exist; when they don't, the result is null.
EnvironmentPropertyValue *settingsOption(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environmentSettings ? environmentSettings->*member : nullptr;
}

} // namespace

FindComboBox::FindComboBox(EnvironmentPropertyValue *history,
                           EnvironmentPropertyValue *regularExpression, QWidget *parent,
                           bool keepEmpty, const char *name)
    : QWidget(parent)
    , m_combo(new PropertyHistoryComboBox(history, this, keepEmpty, name))
    , m_regularExpression(regularExpression)
    , m_arrowButton(new QToolButton(this))
{
    if (name)
        setObjectName(QLatin1String(name));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_combo, 100);
    // Typing "foo" is not completed from an earlier "Foo", which is a different search text.
    if (QCompleter *completer = m_combo->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);

    m_arrowButton->setArrowType(Qt::RightArrow);
    if (name)
        m_arrowButton->setObjectName(QLatin1String(name));
    m_arrowButton->setFixedWidth(18);
    m_arrowButton->setAutoRepeat(false);
    // Reads the object name, so it must follow setObjectName above. A name such as "find:flat"
    // gives a button whose frame is raised only under the mouse.
    m_arrowButton->setAutoRaise(objectName().endsWith(QLatin1String(":flat")));
    layout->addWidget(m_arrowButton, 0);

    connect(m_arrowButton, &QToolButton::clicked, this, &FindComboBox::buttonClicked);
    connect(m_combo, &QComboBox::editTextChanged, this, &FindComboBox::textChanged);
    if (m_regularExpression)
        connect(m_regularExpression, &EnvironmentPropertyValue::changed, this,
                &FindComboBox::regexpPropertyChanged);
    setFocusProxy(m_combo);
    // Sets the button's first state, as the connection only brings later changes.
    regexpPropertyChanged();
}

QString FindComboBox::currentText() const
{
    return m_combo->currentText();
}

void FindComboBox::setCurrentText(const QString &text)
{
    m_combo->setEditText(text);
}

void setFindComboMenuChooser(PopupMenuChooser *chooser)
{
    s_findComboMenuChooser = chooser;
}

void FindComboBox::setDescription(const QString &text)
{
    if (ZorvanLineEdit *edit = m_combo->zorvanLineEdit(); edit && edit->hintText() != text) {
        edit->setHintText(text);
        edit->update();
    }
}

void FindComboBox::regexpPropertyChanged()
{
    m_arrowButton->setVisible(m_regularExpression && m_regularExpression->toBool());
}

void FindComboBox::buttonClicked()
{
    ZorvanPopupMenu menu(this);
    connect(&menu, &Q3PopupMenu::activated, this, &FindComboBox::shortcutSelected);
    // Separators use up an index too, so an id still points at its own entry in m_menuEntries.
    for (int i = 0; i < m_menuEntries.size(); ++i) {
        if (m_menuEntries.at(i).label.isEmpty())
            menu.insertSeparator();
        else
            menu.insertItem(m_menuEntries.at(i).label, i);
    }
    const QPoint at = m_arrowButton->mapToGlobal(QPoint(m_arrowButton->width() + 1, 1));
    if (!s_findComboMenuChooser) {
        menu.exec(at);
        return;
    }
    // The chooser only returns an id; triggering its action lets the choice arrive as a click
    // would.
    if (QAction *chosen = menu.findActionForId(s_findComboMenuChooser->choose(&menu, at)))
        chosen->trigger();
}

void FindComboBox::shortcutSelected(int id)
{
    if (id < 0 || id >= m_menuEntries.size())
        return;
    QLineEdit *edit = m_combo->lineEdit();
    if (!edit)
        return;
    const MenuEntry &entry = m_menuEntries.at(id);
    // insert replaces selected text and leaves the cursor after the new text. In "ab" with the
    // cursor at the end, "[]" with offset -1 gives "ab[]" and moves the cursor from 4 to 3,
    // between the brackets.
    edit->insert(entry.text);
    edit->setCursorPosition(edit->cursorPosition() + entry.cursorOffset);
}

void FindComboBox::addMenuEntry(const QString &label, const QString &text, int cursorOffset)
{
    m_menuEntries.append({label, text, cursorOffset});
}

// The empty label is what marks a separator, so a real entry needs a label.
void FindComboBox::addMenuSeparator()
{
    m_menuEntries.append(MenuEntry());
}

FindStringComboBox::FindStringComboBox(QWidget *parent, const char *name)
    : FindComboBox(settingsOption(&EnvironmentSettings::findHistory),
                   settingsOption(&EnvironmentSettings::findRegularExpression), parent, false, name)
{
    setDescription(tr("Find"));
    addMenuEntry(tr("Any Character"), QStringLiteral("."));
    addMenuEntry(tr("Digit Character"), QStringLiteral("\\d"));
    addMenuEntry(tr("Non-digit Character"), QStringLiteral("\\D"));
    addMenuEntry(tr("Word Character"), QStringLiteral("\\w"));
    addMenuEntry(tr("Non-word Character"), QStringLiteral("\\W"));
    addMenuEntry(tr("Whitespace Character"), QStringLiteral("\\s"));
    addMenuEntry(tr("Non-whitespace Character"), QStringLiteral("\\S"));
    addMenuSeparator();
    addMenuEntry(tr("Character in Range"), QStringLiteral("[]"), -1);
    addMenuEntry(tr("Character Not in Range"), QStringLiteral("[^]"), -1);
    addMenuEntry(tr("Beginning of Line"), QStringLiteral("^"));
    addMenuEntry(tr("End of Line"), QStringLiteral("$"));
    addMenuEntry(tr("Word Boundry"), QStringLiteral("\\b"));
    addMenuEntry(tr("Non-word Boundry"), QStringLiteral("\\B"));
    addMenuEntry(tr("Positive Lookahead"), QStringLiteral("(?=)"), -1);
    addMenuEntry(tr("Negative Lookahead"), QStringLiteral("(?!)"), -1);
    addMenuSeparator();
    addMenuEntry(tr("0 or 1 Matches"), QStringLiteral("?"));
    addMenuEntry(tr("0 or More Matches"), QStringLiteral("*"));
    addMenuEntry(tr("1 or More Matches"), QStringLiteral("+"));
    addMenuEntry(tr("n Matches"), QStringLiteral("{}"), -1);
    // This and the next entry insert the same text: offset -2 puts the cursor before the comma, to
    // type "{3,}", and -1 after it, to type "{,3}".
    addMenuEntry(tr("At Least n Matches"), QStringLiteral("{,}"), -2);
    addMenuEntry(tr("At Most n Matches"), QStringLiteral("{,}"), -1);
    addMenuSeparator();
    addMenuEntry(tr("Capture Text"), QStringLiteral("()"), -1);
}

// Takes its regular expression option from the find settings, so the arrow buttons of both fields
// appear and vanish together.
ReplaceStringComboBox::ReplaceStringComboBox(QWidget *parent, const char *name)
    : FindComboBox(settingsOption(&EnvironmentSettings::replaceHistory),
                   settingsOption(&EnvironmentSettings::findRegularExpression), parent, true, name)
{
    setDescription(tr("Replace"));
    addMenuEntry(tr("Entire Match"), QStringLiteral("\\0"));
    // Gives "\1" to "\9", one for each capture group that a single digit can name.
    for (int i = 1; i <= 9; ++i)
        addMenuEntry(tr("Captured Text %1").arg(i), QStringLiteral("\\%1").arg(i));
}
