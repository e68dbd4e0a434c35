/*
 * Builds the find or replace form, keeps its buttons in step with the typed text, the editor and
 * the in-selection box, and packs the visible choices into FindParameters. A button click goes
 * through its slot to runCommand, which records the texts, refreshes the buttons and then emits
 * the matching signal. Controls that belong to one mode stay null in the other, so code shared by
 * both modes tests them before use. The options panel's title doubles as a summary of the active
 * options while the panel is closed.
 */
#include "editortools/codeeditfinddialog.h"

#include "editor/codeedit.h"
#include "editortools/findcombobox.h"
#include "editortools/findoptions.h"
#include "foundation/findparameters.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/fontscale.h"
#include "gui/titlelabel.h"
#include "gui/zorvanframe.h"
#include "projectwindow/propertycheckbox.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button's parent is taken from the row, so the row must already be installed on a widget.
QPushButton *addButton(QHBoxLayout *row, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, row->parentWidget());
    button->setObjectName(QLatin1String(name));
    row->addWidget(button);
    return button;
}

} // namespace

CodeEditFindDialog::CodeEditFindDialog(CodeEdit *editor, bool replaceMode, QWidget *parent,
                                       const char *name, bool modal, Qt::WindowFlags flags)
    : ZorvanDialog(parent, name, modal, nullptr, QSize(-1, -1), flags), m_editor(editor)
{
    // Ties the dialog to its layout's size hint, so it grows and shrinks as the options panel
    // opens and closes.
    mainLayout()->setSizeConstraint(QLayout::SetFixedSize);
    // Read once on opening; it decides the caption, the initial state of the in-selection box and
    // whether the editor's word fills the find box.
    const bool spansLines = editor && editor->selectionSpansLines();

    auto *content = new QVBoxLayout(mainFrame());
    content->setContentsMargins(10, 10, 10, 10);
    auto *findLabel = new QLabel(tr("&Find:"), mainFrame());
    findLabel->setObjectName(QStringLiteral("code-edit-find-dialog-find-label"));
    content->addWidget(findLabel);
    m_findCombo = new FindStringComboBox(mainFrame(), "code-edit-find-dialog-find-combo:flat");
    m_findCombo->setFixedWidth(scaledToFont(360, m_findCombo));
    // The label's shortcut has to focus the inner combo box, not the frame around it.
    findLabel->setBuddy(m_findCombo->comboBox());
    content->addWidget(m_findCombo);

    if (replaceMode) {
        setCaption(spansLines ? tr("Replace in Selection") : tr("Replace"));
        content->addSpacing(5);
        auto *replaceLabel = new QLabel(tr("R&eplace with:"), mainFrame());
        replaceLabel->setObjectName(QStringLiteral("code-Edit-find-dialog-replace-label"));
        content->addWidget(replaceLabel);
        m_replaceCombo =
            new ReplaceStringComboBox(mainFrame(), "code-edit-find-dialog-replace-combo:flat");
        m_replaceCombo->setFixedWidth(scaledToFont(360, m_replaceCombo));
        replaceLabel->setBuddy(m_replaceCombo->comboBox());
        content->addWidget(m_replaceCombo);
    } else {
        setCaption(tr("Find"));
    }

    DisclosurePanel *panel = addFindOptionsPanel(this, content);
    QWidget *options = panel->contentFrame();
    m_wholeWordBox = new PropertyCheckBox(findOption(&EnvironmentSettings::findWholeWord),
                                          tr("Match &whole word only"), options);
    panel->contentLayout()->addWidget(m_wholeWordBox);
    m_matchCaseBox = new PropertyCheckBox(findOption(&EnvironmentSettings::findMatchCase),
                                          tr("Match &case"), options);
    panel->contentLayout()->addWidget(m_matchCaseBox);
    m_regularExpressionBox = new PropertyCheckBox(
        findOption(&EnvironmentSettings::findRegularExpression), tr("Re&gular expression"),
        options);
    panel->contentLayout()->addWidget(m_regularExpressionBox);
    if (replaceMode && editor && editor->hasUsableSelection()) {
        m_inSelectionBox = new QCheckBox(tr("Replace in &selection"), options);
        // A selection over several lines starts with the box ticked; a usable one within a line
        // offers the box unticked.
        m_inSelectionBox->setChecked(spansLines);
        panel->contentLayout()->addWidget(m_inSelectionBox);
        connect(m_inSelectionBox, &QCheckBox::toggled, this, &CodeEditFindDialog::updateButtons);
    }

    auto *row = new QHBoxLayout(buttonFrame(false));
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(8);
    if (replaceMode)
        m_replaceAllButton = addButton(row, tr("Replace &All"), "find-dialog-replace-all");
    else
        m_markAllButton = addButton(row, tr("&Mark All"), "Mark All");
    row->addStretch(100);
    m_previousButton = addButton(row, tr("< &Prev"), "find-dialog-prev");
    m_nextButton = addButton(row, tr("&Next >"), "find-dialog-find");
    // Enter runs Next until searchStringChanged hands the default to Replace All.
    m_nextButton->setDefault(true);
    if (replaceMode)
        m_replaceButton = addButton(row, tr("&Replace"), "find-dialog-replace");

    connect(m_nextButton, &QPushButton::clicked, this, &CodeEditFindDialog::findNextClicked);
    connect(m_previousButton, &QPushButton::clicked, this, &CodeEditFindDialog::findPrevClicked);
    if (m_replaceButton)
        connect(m_replaceButton, &QPushButton::clicked, this, &CodeEditFindDialog::replaceClicked);
    if (m_replaceAllButton)
        connect(m_replaceAllButton, &QPushButton::clicked, this,
                &CodeEditFindDialog::replaceAllClicked);
    if (m_markAllButton)
        connect(m_markAllButton, &QPushButton::clicked, this, &CodeEditFindDialog::markAllClicked);
    connect(m_findCombo, &FindComboBox::textChanged, this,
            &CodeEditFindDialog::searchStringChanged);

    // Connecting does not report text already in the box, so the buttons are set for it by hand.
    searchStringChanged(m_findCombo->currentText());
    updateOptionsTitle();
    // A selection over several lines is a range to work in, not a text to look for, so the find
    // box keeps its content. It also keeps it when the editor has no word to offer.
    if (editor && !spansLines) {
        const QString word = editor->getCaretWordOrSelection();
        if (!word.isEmpty())
            m_findCombo->setCurrentText(word);
    }
    // With the text selected, the first key typed replaces it.
    if (QLineEdit *edit = m_findCombo->comboBox()->lineEdit())
        edit->selectAll();

    EnvironmentPropertyValue *revealed = findOption(&EnvironmentSettings::findOptionsRevealed);
    if (revealed && revealed->toBool())
        panel->header()->reveal();
    else
        panel->header()->conceal();
    // The header is linked after it has taken its state from the option. Without the option the
    // panel starts concealed.
    panel->header()->setLinkedOption(revealed);
}

CodeEditFindDialog::~CodeEditFindDialog() = default;

bool CodeEditFindDialog::replaceInSelection() const
{
    // False as well when the box was never made, as in find mode.
    return m_inSelectionBox && m_inSelectionBox->isChecked();
}

FindParameters CodeEditFindDialog::parameters() const
{
    // The options the dialog does not show (greedy) come from the
    // environment, as does the replacement in find mode.
    FindParameters parameters;
    // The environment fills the structure first and the dialog's values overwrite it, so this
    // order must stay.
    if (environmentSettings)
        environmentSettings->findOptions(parameters);
    parameters.findText = m_findCombo->currentText();
    if (m_replaceCombo)
        parameters.replaceText = m_replaceCombo->currentText();
    const int shown = FindParameters::WholeWord | FindParameters::MatchCase
        | FindParameters::RegularExpression;
    // The shown bits are cleared before the boxes set them; otherwise an option on in the
    // environment but unticked here would survive. With MatchCase and Greedy from the environment
    // and just the whole word box ticked, the result is Greedy and WholeWord.
    parameters.flags &= ~shown;
    if (m_wholeWordBox->isChecked())
        parameters.flags |= FindParameters::WholeWord;
    if (m_matchCaseBox->isChecked())
        parameters.flags |= FindParameters::MatchCase;
    if (m_regularExpressionBox->isChecked())
        parameters.flags |= FindParameters::RegularExpression;
    return parameters;
}

// Hides QWidget::update() for callers that hold this type: it re-evaluates the buttons and does
// not request a repaint.
void CodeEditFindDialog::update()
{
    searchStringChanged(m_findCombo->currentText());
}

void CodeEditFindDialog::modeChanged()
{
    searchStringChanged(m_findCombo->currentText());
}

void CodeEditFindDialog::searchStringChanged(const QString &text)
{
    // Without an editor the buttons keep their present state.
    if (!m_editor)
        return;
    // Next is disabled while replacing in the selection, so Enter is given to the command that
    // still works.
    if (replaceInSelection() && m_replaceAllButton)
        m_replaceAllButton->setDefault(true);
    enableButtons(text);
}

// Answers the in-selection box; unlike searchStringChanged it leaves the default button as it is.
void CodeEditFindDialog::updateButtons()
{
    enableButtons(m_findCombo->currentText());
}

// Stepping and single replacement are off while replacing in the selection, which leaves Replace
// All. With a text typed, an editable document and the box ticked, Replace All is the one enabled
// command of replace mode. Both replace commands also need an editor that can be edited, while
// Mark All needs just a text.
void CodeEditFindDialog::enableButtons(const QString &text)
{
    const bool haveText = !text.isEmpty();
    const bool canEdit = m_editor && m_editor->canEdit();
    const bool inSelection = replaceInSelection();
    m_nextButton->setEnabled(haveText && !inSelection);
    m_previousButton->setEnabled(haveText && !inSelection);
    if (m_replaceButton)
        m_replaceButton->setEnabled(haveText && canEdit && !inSelection);
    if (m_replaceAllButton)
        m_replaceAllButton->setEnabled(haveText && canEdit);
    if (m_markAllButton)
        m_markAllButton->setEnabled(haveText);
}

// Each command records the texts in the histories (when the host keeps them)
// before it is signalled; the editor's slots search with parameters(), what
// the dialog shows, whether or not a history took the texts.
void CodeEditFindDialog::runCommand(void (CodeEditFindDialog::*signal)())
{
    appendHistory();
    // Recording may have refilled the boxes, so the buttons are matched to the text again before
    // the editor acts.
    searchStringChanged(m_findCombo->currentText());
    // Signals are ordinary member functions, so the one passed in is called through its pointer.
    emit(this->*signal)();
}

void CodeEditFindDialog::findNextClicked()
{
    runCommand(&CodeEditFindDialog::findNext);
}

void CodeEditFindDialog::findPrevClicked()
{
    runCommand(&CodeEditFindDialog::findPrev);
}

void CodeEditFindDialog::replaceClicked()
{
    runCommand(&CodeEditFindDialog::replace);
}

void CodeEditFindDialog::replaceAllClicked()
{
    runCommand(&CodeEditFindDialog::replaceAll);
}

void CodeEditFindDialog::markAllClicked()
{
    runCommand(&CodeEditFindDialog::markAll);
}

void CodeEditFindDialog::appendHistory()
{
    // Read both texts first: recording one refills every box on its history.
    const QString findText = m_findCombo->currentText();
    const QString replaceText = m_replaceCombo ? m_replaceCombo->currentText() : QString();
    // A box without a history is skipped, and its keepEmpty() goes along to say how an empty text
    // is treated.
    if (EnvironmentPropertyValue *history = m_findCombo->comboBox()->propertyValue())
        history->addToHistory(findText, m_findCombo->comboBox()->keepEmpty());
    if (!m_replaceCombo)
        return;
    if (EnvironmentPropertyValue *history = m_replaceCombo->comboBox()->propertyValue())
        history->addToHistory(replaceText, m_replaceCombo->comboBox()->keepEmpty());
}

void CodeEditFindDialog::toggleExtension()
{
    // The base class switches the panel first, because the title depends on the state it ends up
    // in.
    ZorvanDialog::toggleExtension();
    updateOptionsTitle();
}

// While the panel is closed its title lists what is active, as the boxes are out of sight: options
// text "X" with the in-selection box ticked gives "X, in selection" after the label. An open
// panel, or one with nothing active, shows the plain label.
void CodeEditFindDialog::updateOptionsTitle()
{
    DisclosurePanel *panel = extension();
    QString title = tr("Fin&d options:");
    if (panel->header()->isConcealed()) {
        const FindParameters options = parameters();
        QStringList parts;
        if (const QString text = options.optionsText(); !text.isEmpty())
            parts << text;
        if (replaceInSelection())
            parts << tr("in selection");
        if (!parts.isEmpty())
            title += QLatin1Char(' ') + parts.join(QLatin1String(", "));
    }
    panel->header()->setText(title);
}
