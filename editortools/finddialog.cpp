/*
 * Runs a modeless-style search over a FindInterface: the field's text and the stored find options
 * become a pattern, and the target does the searching. Both buttons end in find(), which differs
 * only in direction and reports whether there was a hit. Text changes switch the buttons on and
 * off, and the options header is retitled whenever its panel opens or closes. A static initializer
 * hands the text logs a factory for the dialog, so nothing has to call the registration by hand.
 */
#include "editortools/finddialog.h"

#include "editortools/findcombobox.h"
#include "editortools/findoptions.h"
#include "foundation/findparameters.h"
#include "foundation/textsearch.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/fontscale.h"
#include "gui/textlog/findinterface.h"
#include "gui/textlog/textlogwidget.h"
#include "gui/titlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanmessagebox.h"
#include "projectwindow/propertycheckbox.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDialog *makeFindDialog(FindInterface *target, QWidget *parent)
{
    return new FindDialog(target, parent);
}

// The text logs' find works as soon as the editor tools are loaded.
const bool registered = [] {
    // This runs during static initialization, before main or while a library loads, so it may only
    // store a function pointer. Widgets cannot be created until the application object exists;
    // makeFindDialog does that later, on request.
    FindDialog::registerWithTextLogs();
    return true;
}();

} // namespace

FindDialog::FindDialog(FindInterface *target, QWidget *parent, const char *name)
    : ZorvanDialog(parent, name, true, nullptr, QSize(-1, -1),
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_target(target)
{
    setCaption(tr("Find"));
    // The window keeps to the layout's size hint, so it follows the options panel as that opens
    // and closes, and the user cannot resize it.
    mainLayout()->setSizeConstraint(QLayout::SetFixedSize);
    auto *content = new QVBoxLayout(mainFrame());
    content->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel(tr("Fi&nd what:"), mainFrame());
    content->addWidget(label);
    m_findCombo = new FindStringComboBox(mainFrame(), "find-string:flat");
    m_findCombo->setFixedWidth(scaledToFont(360, m_findCombo));
    // The buddy is the inner combo box, not the widget around it, so the label's shortcut lands
    // where text is typed.
    label->setBuddy(m_findCombo->comboBox());
    content->addWidget(m_findCombo);

    DisclosurePanel *panel = addFindOptionsPanel(this, content);
    QWidget *options = panel->contentFrame();
    panel->contentLayout()->addWidget(new PropertyCheckBox(
        findOption(&EnvironmentSettings::findMatchCase), tr("Match &case"), options));
    panel->contentLayout()->addWidget(new PropertyCheckBox(
        findOption(&EnvironmentSettings::findWholeWord), tr("Match &whole word only"), options));
    panel->contentLayout()->addWidget(new PropertyCheckBox(
        findOption(&EnvironmentSettings::findRegularExpression), tr("Regular &expression"),
        options));

    createButtons(Prev, Next | DefaultButton);
    connect(previousButton(), &QPushButton::clicked, this, &FindDialog::findPrev);
    connect(nextButton(), &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_findCombo, &FindComboBox::textChanged, this, &FindDialog::findStringChanged);

    setFocusProxy(m_findCombo);
    m_findCombo->setFocus();
    // The signal reports later changes only, so text already in the field is applied once by hand.
    // This has to come after createButtons, since the slot looks the buttons up.
    findStringChanged(m_findCombo->currentText());
    updateOptionsTitle();
    connect(panel->header(), &DisclosureWidget::revealed, this, &FindDialog::updateOptionsTitle);
    connect(panel->header(), &DisclosureWidget::concealed, this, &FindDialog::updateOptionsTitle);
}

FindDialog::~FindDialog() = default;

void FindDialog::registerWithTextLogs()
{
    TextLogWidget::setFindDialogFactory(&makeFindDialog);
}

QPushButton *FindDialog::codedButton(int code) const
{
    for (int slot = 0; slot < buttonCount(); ++slot) {
        // A slot's code can carry flags, as in Next | DefaultButton; the mask leaves the low byte
        // to compare with the plain code.
        if ((buttonCode(slot) & 0xFF) == code)
            return button(slot);
    }
    return nullptr;
}

QPushButton *FindDialog::previousButton() const
{
    return codedButton(Prev);
}

QPushButton *FindDialog::nextButton() const
{
    return codedButton(Next);
}

void FindDialog::findNext()
{
    find(true);
}

void FindDialog::findPrev()
{
    find(false);
}

bool FindDialog::find(bool next)
{
    const QString text = m_findCombo->currentText();
    // The pattern is built anew for each search from the stored options, so a box ticked between
    // two searches counts at once.
    const QRegularExpression pattern =
        buildFindRegExp(text, findOptionOn(&EnvironmentSettings::findRegularExpression),
                        findOptionOn(&EnvironmentSettings::findMatchCase),
                        findOptionOn(&EnvironmentSettings::findGreedy));
    // The second argument means backwards, hence the negation. Without a target the search counts
    // as not found. Only a text that was found is recorded.
    if (m_target && m_target->search(pattern, !next, findOptionOn(&EnvironmentSettings::findWholeWord))) {
        recordComboText(m_findCombo);
        return true;
    }
    // Escaping keeps markup characters in the text literal: a<b is passed on as a&lt;b.
    ZorvanMessageBox::popup(1, this, QString(), tr("String not found"),
                            tr("Cannot find the string \"%1\"").arg(text.toHtmlEscaped()), Ok);
    return false;
}

void FindDialog::findStringChanged(const QString &text)
{
    const bool enabled = !text.isEmpty();
    if (QPushButton *button = nextButton())
        button->setEnabled(enabled);
    if (QPushButton *button = previousButton())
        button->setEnabled(enabled);
}

void FindDialog::buttonClicked()
{
    const QObject *clicked = sender();
    // The searching is done by the slots connected to the buttons; returning here only keeps the
    // base class from handling the click. The null test matters because sender() is null on a
    // direct call and a missing button is null too, and the two would compare equal.
    if (clicked && (clicked == previousButton() || clicked == nextButton()))
        return;
    ZorvanDialog::buttonClicked();
}

void FindDialog::toggleExtension()
{
    // The base class goes first, as the title depends on the state the header has after the
    // toggle.
    ZorvanDialog::toggleExtension();
    updateOptionsTitle();
}

void FindDialog::updateOptionsTitle()
{
    DisclosureWidget *header = extension()->header();
    QString title = tr("Fin&d options:");
    // While the panel is closed its boxes are hidden, so the title sums up the stored options
    // instead; once open, it goes back to the bare label.
    if (header->isConcealed()) {
        FindParameters stored;
        if (environmentSettings)
            environmentSettings->findOptions(stored);
        if (const QString options = stored.optionsText(); !options.isEmpty())
            title += QLatin1Char(' ') + options;
    }
    header->setText(title);
}
