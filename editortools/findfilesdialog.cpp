/*
 * Gathers the settings of a search over many files and hands them to FindWindow, which runs it.
 * The fields are read together into one FindParameters value when the dialog is accepted. The
 * chosen scope opens or closes the options panel, and the panel's state in turn decides the
 * header's title. Whether Ok can be pressed depends on the find text alone.
 */
#include "editortools/findfilesdialog.h"

#include "editortools/findcombobox.h"
#include "editortools/findoptions.h"
#include "editortools/findwindow.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/fontscale.h"
#include "gui/titlelabel.h"
#include "gui/zorvanframe.h"
#include "projectwindow/propertycheckbox.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindFilesDialog::FindFilesDialog(QWidget *parent, const char *name)
    : ZorvanDialog(parent, name, true)
{
    setCaption(tr("Find in Files"));
    auto *content = new QVBoxLayout(mainFrame());
    content->setContentsMargins(10, 10, 10, 10);
    auto *findLabel = new QLabel(tr("Fi&nd what:"), mainFrame());
    content->addWidget(findLabel);
    // The field shares its regular expression option with the check box made below, so the two
    // stay on one setting. It is a different option from the one FindDialog searches with.
    m_findCombo = new FindComboBox(findOption(&EnvironmentSettings::findInFilesHistory),
                                   findOption(&EnvironmentSettings::findInFilesRegularExpression),
                                   mainFrame(), false, "find-files-find:flat");
    m_findCombo->setFixedWidth(scaledToFont(360, m_findCombo));
    findLabel->setBuddy(m_findCombo->comboBox());
    content->addWidget(m_findCombo);
    auto *lookInLabel = new QLabel(tr("&Look in:"), mainFrame());
    content->addWidget(lookInLabel);
    m_lookInCombo = new QComboBox(mainFrame());
    // The list index doubles as the scope value: it is compared with the FindWindow constants and
    // passed to FindWindow::parameters. The names must therefore stay in the order of those
    // constants.
    m_lookInCombo->addItems(FindWindow::scopeNames());
    m_lookInCombo->setCurrentIndex(FindWindow::Solution);
    lookInLabel->setBuddy(m_lookInCombo);
    content->addWidget(m_lookInCombo);
    content->addSpacing(10);

    DisclosurePanel *panel = extension();
    content->addWidget(panel);
    // The toggle lets the user open the options under the other scopes too, where contextChanged
    // closes them.
    panel->header()->toggleButton()->show();
    QWidget *options = panel->contentFrame();
    auto *typeLabel = new QLabel(tr("File &types:"), options);
    panel->contentLayout()->addWidget(typeLabel);
    m_fileTypeCombo = new QComboBox(options);
    m_fileTypeCombo->setEditable(true);
    // FindInFilesEngine::filePattern reads this form: it takes what the parentheses hold, so the
    // second entry gives "*.c *.cpp *.h *.hpp *.s". A typed "*.txt" has no parentheses and is used
    // whole.
    m_fileTypeCombo->addItems({tr("All Files (*.*)"), tr("Source Files (*.c;*.cpp;*.h;*.hpp;*.s)")});
    typeLabel->setBuddy(m_fileTypeCombo);
    panel->contentLayout()->addWidget(m_fileTypeCombo);
    auto *folderLabel = new QLabel(tr("&Folder:"), options);
    panel->contentLayout()->addWidget(folderLabel);
    m_folderEdit = new QLineEdit(options);
    m_folderEdit->setPlaceholderText(QStringLiteral("$(SolutionDir)"));
    folderLabel->setBuddy(m_folderEdit);
    panel->contentLayout()->addWidget(m_folderEdit);
    // Takes a pointer to a settings member, so each box is tied to its option by findOption. The
    // box is returned because parameters() reads its state later.
    auto addBox = [&](EnvironmentPropertyValue *EnvironmentSettings::*member, const QString &text) {
        auto *box = new PropertyCheckBox(findOption(member), text, options);
        panel->contentLayout()->addWidget(box);
        return box;
    };
    m_regularExpressionBox =
        addBox(&EnvironmentSettings::findInFilesRegularExpression, tr("Regular &expression"));
    m_matchCaseBox = addBox(&EnvironmentSettings::findInFilesMatchCase, tr("Match &case"));
    m_wholeWordBox = addBox(&EnvironmentSettings::findInFilesWholeWord, tr("Match &whole word"));
    m_dependenciesBox =
        addBox(&EnvironmentSettings::findInFilesDependencies, tr("Include &dependencies"));

    createButtons(Ok | DefaultButton, Cancel | EscapeButton);
    connect(m_findCombo, &FindComboBox::textChanged, this, &FindFilesDialog::findTextChanged);
    connect(m_lookInCombo, &QComboBox::currentIndexChanged, this, &FindFilesDialog::contextChanged);
    connect(panel->header(), &DisclosureWidget::revealed, this, &FindFilesDialog::updateTitle);
    connect(panel->header(), &DisclosureWidget::concealed, this, &FindFilesDialog::updateTitle);
    // None of the connected signals fires for the starting values, so the slots are called once by
    // hand, after the buttons exist. The title comes last, since contextChanged may have changed
    // the header's state.
    findTextChanged(m_findCombo->currentText());
    contextChanged();
    updateTitle();
}

FindFilesDialog::~FindFilesDialog() = default;

FindParameters FindFilesDialog::parameters() const
{
    // The flags come from the boxes themselves, not from the stored options as in
    // FindDialog::find. The file types and folder are passed whatever the scope, even while their
    // panel is closed.
    return FindWindow::parameters(
        m_lookInCombo->currentIndex(), m_findCombo->currentText(), QString(),
        findFlagsOf(m_regularExpressionBox, m_matchCaseBox, m_wholeWordBox, m_dependenciesBox),
        m_fileTypeCombo->currentText(), m_folderEdit->text());
}

void FindFilesDialog::accept()
{
    // The values are copied before the dialog closes, so the search started afterwards needs none
    // of its widgets.
    const FindParameters chosen = parameters();
    // The field may have no option behind it, and an empty text would only add a blank entry to
    // the history.
    if (EnvironmentPropertyValue *history = m_findCombo->comboBox()->propertyValue();
        history && !chosen.findText.isEmpty())
        history->addToHistory(chosen.findText);
    ZorvanDialog::accept();
    FindWindow::startSearch(chosen);
}

void FindFilesDialog::contextChanged()
{
    const int scope = m_lookInCombo->currentIndex();
    DisclosureWidget *header = extension()->header();
    // Each change of scope overrides what the user did with the toggle: a panel opened by hand
    // under one scope closes on a move to another that is no folder scope. Its fields keep their
    // contents.
    if (scope == FindWindow::Folder || scope == FindWindow::FolderAndSubfolders)
        header->reveal();
    else
        header->conceal();
}

void FindFilesDialog::updateTitle()
{
    DisclosureWidget *header = extension()->header();
    QString title = tr("Fin&d options:");
    if (header->isConcealed()) {
        FindParameters stored;
        // Without settings the summary is made from a default FindParameters.
        if (environmentSettings)
            environmentSettings->findInFilesOptions(stored);
        if (const QString options = stored.optionsText(); !options.isEmpty())
            title += QLatin1Char(' ') + options;
    }
    header->setText(title);
}

void FindFilesDialog::findTextChanged(const QString &text)
{
    for (int slot = 0; slot < buttonCount(); ++slot) {
        // The mask drops the DefaultButton flag that Ok was created with. Only an empty text
        // disables the button; a single space is a valid text to look for. Cancel is left alone.
        if ((buttonCode(slot) & 0xFF) == Ok)
            button(slot)->setEnabled(!text.isEmpty());
    }
}
