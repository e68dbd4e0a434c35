/*
 * Keeps a limited history of texts in two forms that have to stay in step: a string list in an
 * environment option and one checkable button per string in a scrolled column. Construction
 * replays the stored list through createButton; addClipboardItem appends to both forms and drops
 * the oldest entries past ringSize. The menu actions find their entry through the button that owns
 * them, then either emit pasteText or remove the entry from both forms. Inserting text is left to
 * whoever receives pasteText. The checked button marks the current entry, and stepToPrevious moves
 * that mark.
 */
#include "editortools/clipboardringwindow.h"

#include "editor/editorcolorscheme.h"
#include "editortools/clipboardtoolbutton.h"
#include "foundation/xml/macroexpander.h"
#include "gui/images/imagecatalogue.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentsettings.h"
#include "settings/namedobjectregistry.h"
#include "settings/propertyvalue.h"

#include <QApplication>
#include <QButtonGroup>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Set at the end of the constructor, so a later window replaces an earlier one.
ClipboardRingWindow *clipboardringwindowTheWindow = nullptr;
// createButton gives this name and ringButtons searches by it, so a button without it no longer
// counts as part of the ring.
const QString ButtonName = QStringLiteral("clipboard-ring-button");

// Empty lines are skipped: "a\n\nb\n" counts as 2, and a text of nothing but line breaks as 0.
int nonEmptyLines(const QString &text)
{
    return int(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

} // namespace

ClipboardRingWindow::ClipboardRingWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "ClipboardRingWindow")
{
    setWindowTitle(tr("Clipboard Ring"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_container = new QWidget;
    m_container->setObjectName(QStringLiteral("clipboard-ring-container"));
    m_ringLayout = new QVBoxLayout(m_container);
    m_ringLayout->setContentsMargins(0, 0, 0, 0);
    m_ringLayout->setSpacing(0);
    // The stretch stays last because buttons are inserted before it; it takes the spare height and
    // keeps them packed at the top.
    m_ringLayout->addStretch(100);
    scroll->setWidget(m_container);
    mainLayout()->addWidget(scroll);
    // Checking one entry unchecks the others: the ring has one current entry.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    // The ring a previous run kept; the newest one is current.
    for (const QString &text : storedTexts())
        createButton(text);

    // The window is published after the stored entries have their buttons, so nobody reaches a
    // half-built ring through these calls.
    clipboardringwindowTheWindow = this;
    ClipboardRing::install(this);
    NamedObjectRegistry::registerObject(this);
}

ClipboardRingWindow::~ClipboardRingWindow()
{
    // Another window may have taken either place since, so each is cleared only while it still
    // refers to this one.
    if (clipboardringwindowTheWindow == this)
        clipboardringwindowTheWindow = nullptr;
    if (ClipboardRing::installed() == this)
        ClipboardRing::install(nullptr);
}

ClipboardRingWindow *ClipboardRingWindow::instance()
{
    return clipboardringwindowTheWindow;
}

QList<ClipboardToolButton *> ClipboardRingWindow::buttons() const
{
    QList<ClipboardToolButton *> result;
    // An entry turns null when its button is destroyed elsewhere; skipping it means positions in
    // the result can differ from positions in m_buttons.
    for (const QPointer<ClipboardToolButton> &button : m_buttons) {
        if (button)
            result.append(button);
    }
    return result;
}

QList<ClipboardToolButton *> ClipboardRingWindow::ringButtons() const
{
    return m_container->findChildren<ClipboardToolButton *>(ButtonName, Qt::FindDirectChildrenOnly);
}

QString ClipboardRingWindow::currentText() const
{
    QString text;
    for (ClipboardToolButton *button : ringButtons()) {
        if (button->isChecked())
            text = button->itemText();
    }
    return text;
}

QString ClipboardRingWindow::firstCheckedText() const
{
    for (ClipboardToolButton *button : ringButtons()) {
        if (button->isChecked())
            return button->itemText();
    }
    return QString();
}

QString ClipboardRingWindow::stepToPrevious()
{
    const QList<ClipboardToolButton *> ring = ringButtons();
    const int n = int(ring.size());
    if (n == 0)
        return QString();
    // With nothing checked this stays 0, so the step lands on the last button.
    int current = 0;
    for (int i = 0; i < n; ++i) {
        if (ring[i]->isChecked())
            current = i;
    }
    // Adding n keeps the index from going negative: with three buttons, current 0 gives (0 + 3 -
    // 1) % 3 = 2, and current 2 gives 1.
    ClipboardToolButton *previous = ring[(current + n - 1) % n];
    // The exclusive group unchecks the former entry, so the next call continues from here.
    previous->setChecked(true);
    return previous->itemText();
}

QStringList ClipboardRingWindow::allTexts() const
{
    QStringList texts;
    for (ClipboardToolButton *button : ringButtons())
        texts << button->itemText();
    return texts;
}

QStringList ClipboardRingWindow::storedTexts() const
{
    const PropertyValue *option = environmentOption(&EnvironmentSettings::clipboardRingItems);
    return option ? option->toStringList() : QStringList();
}

void ClipboardRingWindow::storeTexts(const QStringList &texts)
{
    // The list is joined with escapes because the option holds one text; storedTexts splits it
    // again.
    setOptionText(environmentOption(&EnvironmentSettings::clipboardRingItems),
                  texts.isEmpty() ? QString() : joinEscapedList(texts));
}

int ClipboardRingWindow::ringSize() const
{
    // A ring that keeps nothing would drop the text it was just given; the
    // smallest ring keeps the current entry.
    return qMax(1, optionNumber(environmentOption(&EnvironmentSettings::clipboardRingSize), DefaultSize));
}

void ClipboardRingWindow::addClipboardItem(const QString &text)
{
    // The text is compared with the checked entry alone, so one that sits elsewhere in the ring is
    // added again as a duplicate.
    if (text.isEmpty() || text == firstCheckedText() || text == QLatin1String("\n")
        || text == QLatin1String("\r"))
        return;
    QStringList texts = storedTexts();
    texts.append(text);
    // Trimmed after the new text is in, so the ring holds at most its limit.
    const int limit = ringSize();
    while (texts.size() > limit)
        texts.removeFirst();
    storeTexts(texts);
    QList<ClipboardToolButton *> shown = buttons();
    // The + 1 reserves room for the button created below: with a limit of 20 and 20 shown, 21 > 20
    // removes one, and the new button brings the count back to 20.
    while (!shown.isEmpty() && shown.size() + 1 > limit) {
        ClipboardToolButton *oldest = shown.takeFirst();
        m_buttons.removeOne(oldest);
        delete oldest;
    }
    createButton(text);
}

// Builds the button, makes it current and adds it to m_buttons, but leaves the stored list alone;
// a caller with a new text stores it itself.
ClipboardToolButton *ClipboardRingWindow::createButton(const QString &text)
{
    auto *button = new ClipboardToolButton(text, m_container);
    button->setObjectName(ButtonName);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    button->setBackgroundRole(QPalette::Light);
    button->setAutoFillBackground(true);
    // The editors' fixed-pitch face at the size of the program's own texts.
    const QFont font = defaultFont(qMax(1, QApplication::font().pointSize()));
    button->setFont(font);
    // Height follows the lines shown, at most three, plus 4 pixels: with a line spacing of 15,
    // five non-empty lines give 15 * 3 + 4 = 49.
    button->setFixedHeight(QFontMetrics(font).lineSpacing() * qMin(nonEmptyLines(text), 3) + 4);
    button->setCheckable(true);
    // The button joins the group before it is checked, so that checking it unchecks the previous
    // current entry.
    m_group->addButton(button);
    button->setChecked(true);

    auto *paste = new ZorvanAction(tr("Paste"), pasteIcon() ? *pasteIcon() : QIcon(), tr("&Paste"),
                                   QKeySequence(), button);
    paste->setStatusTip(tr("Pastes the item into the active document."));
    paste->setWhatsThis(tr("<b>Paste&nbsp</b><p>Copies the contents of the clipboard ring item to the "
                           "insertion point and removes any selection."));
    auto *remove = new ZorvanAction(tr("Delete"), deleteIcon() ? *deleteIcon() : QIcon(), tr("&Delete"),
                                    QKeySequence(), button);
    remove->setStatusTip(tr("Removes the item from the clipboard ring."));
    remove->setWhatsThis(tr("<b>Delete</b><p>Removes the item from the clipboard ring."));
    auto *menu = new ZorvanPopupMenu(button);
    paste->addTo(menu);
    remove->addTo(menu);
    button->setMenu(menu);
    // The menu opens at once when the button is pressed.
    button->setPopupMode(QToolButton::InstantPopup);

    // Index 0 puts the newest on top, while m_buttons grows at its end and so runs the other way.
    m_ringLayout->insertWidget(0, button);
    m_buttons.append(button);
    // A child created after its parent became visible starts hidden.
    button->show();
    connect(remove, &Q3Action::activated, this, &ClipboardRingWindow::fragmentDelete);
    connect(paste, &Q3Action::activated, this, &ClipboardRingWindow::fragmentPaste);
    return button;
}

void ClipboardRingWindow::clearRing()
{
    // buttons() returns a separate list, so deleting while looping does not disturb the iteration.
    for (ClipboardToolButton *button : buttons())
        delete button;
    m_buttons.clear();
    storeTexts({});
}

ClipboardToolButton *ClipboardRingWindow::senderButton() const
{
    // sender() is null outside a slot called by a signal, so a direct call yields no button and
    // the callers do nothing.
    QObject *action = sender();
    return action ? qobject_cast<ClipboardToolButton *>(action->parent()) : nullptr;
}

void ClipboardRingWindow::fragmentClicked()
{
    if (auto *button = qobject_cast<ClipboardToolButton *>(sender()))
        emit pasteText(button->itemText());
}

void ClipboardRingWindow::fragmentPaste()
{
    if (ClipboardToolButton *button = senderButton())
        emit pasteText(button->itemText());
}

void ClipboardRingWindow::fragmentDelete()
{
    ClipboardToolButton *button = senderButton();
    if (!button)
        return;
    // The stored texts follow the buttons one to one, oldest first, so the
    // button's place says which stored text goes; a text that another window
    // changed meanwhile is found by its value instead.
    const QList<ClipboardToolButton *> shown = buttons();
    // The place matters with duplicates: for stored texts a, b, a, deleting the oldest removes
    // index 0, where a search by value from the end would remove index 2.
    const qsizetype index = shown.indexOf(button);
    QStringList texts = storedTexts();
    if (index >= 0 && index < texts.size() && texts.at(index) == button->itemText())
        texts.removeAt(index);
    else if (const qsizetype stored = texts.lastIndexOf(button->itemText()); stored >= 0)
        texts.removeAt(stored);
    storeTexts(texts);
    m_buttons.removeOne(button);
    // No neighbour is checked in its place, so deleting the current entry leaves the ring without
    // one until a text is added or stepped to.
    m_group->removeButton(button);
    // The action that sent this lives on the button.
    button->setObjectName(QString());
    button->hide();
    button->deleteLater();
}
