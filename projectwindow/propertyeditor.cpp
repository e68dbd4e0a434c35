/*
 * Builds the common frame of the property editing dialogs and keeps the table of creators for
 * types whose editors are registered from elsewhere. Construction only stores the value and sets
 * up the dialog; buildDialog then stacks the scope lines, the subclass's widgets, the optional
 * macro list, the buttons and the description. The subclass takes part through
 * createEditingWidget, which receives the grid and its first free row. The macro list is text made
 * once by propertyMacros and macroLines while the dialog is built, so later macro changes do not
 * show in it.
 */
#include "projectwindow/propertyeditor.h"

#include "gui/disclosurewidget.h"
#include "gui/fontscale.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// A given name wins over the value's class. For example, a class named Depth gives
// Depth_property_editor_dialog, while a missing value or class leaves only the suffix, a key that
// all such editors share.
QByteArray geometryKey(const PropertyValue *value, const char *geometryName)
{
    if (geometryName)
        return QByteArray(geometryName);
    QByteArray key;
    if (value && value->propertyClass())
        key = value->propertyClass()->name().toUtf8();
    return key + "_property_editor_dialog";
}


QHash<int, PropertyEditorCreator> &creators()
{
    // Created on the first call, so a creator can be registered even while other static objects
    // are still being initialised.
    static QHash<int, PropertyEditorCreator> table;
    return table;
}

} // namespace

QString elementKindText(const ProjectElement *element)
{
    if (!element)
        return QString();
    switch (element->kind) {
    case ProjectElement::Solution:
        return QStringLiteral("Solution");
    case ProjectElement::Configuration:
        return QStringLiteral("Configuration");
    case ProjectElement::Project:
        return QStringLiteral("Project");
    case ProjectElement::Folder:
        return QStringLiteral("Folder");
    case ProjectElement::File:
        return QStringLiteral("File");
    // Any other kind yields an empty text, so the scope label in buildDialog shows only its colon.
    default:
        return QString();
    }
}

void registerPropertyEditorCreator(int type, PropertyEditorCreator creator)
{
    // Registering a type again replaces its earlier creator.
    if (creator)
        creators().insert(type, creator);
    else
        creators().remove(type);
}

PropertyEditorCreator propertyEditorCreator(int type)
{
    // Null tells the caller that the type has no registered creator.
    return creators().value(type, nullptr);
}

MacroMap propertyMacros(const ProjectPropertyValue *value)
{
    const MacroExpander *expander = MacroExpander::instance();
    MacroMap macros = mergeMacroMaps(expander->systemMacros, expander->globalMacros);
    // Without a project system or a value, the result holds just the system and global macros.
    if (projectSystem && value)
        macros = mergeMacroMaps(
                macros, projectSystem->buildMacros(value->element(), value->configuration()));
    return macros;
}

PropertyEditor::PropertyEditor(PropertyValue *value, QWidget *parent, const char *name,
                               const char *geometryName)
    : ZorvanDialog(parent, name ? name : "PropertyEditorDialog", true,
                   geometryKey(value, geometryName).constData(), QSize(-1, -1),
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_value(value)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The function deletes the editor it is given when the unique_ptr goes out of scope. It
    // captures nothing, so each new editor installs one that behaves the same.
    ZorvanWindow::setPropertyEditorDisposer([](PropertyEditor *editor) {
        std::unique_ptr<PropertyEditor> gone(editor);
    });
}

void PropertyEditor::setPropertyValue(PropertyValue *value)
{
    m_value = value;
}

// The base adds no widgets and leaves m_editingWidget null.
void PropertyEditor::createEditingWidget(QGridLayout *, int)
{
}

QString PropertyEditor::macroLines(const MacroMap &macros)
{
    QString lines;
    for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
        QString value = it.value();
        // Only an empty value is offered to the built-in date macros; a macro with text is listed
        // as it stands. The value is a copy, so the map keeps its empty entry. A macro Name with
        // the value Main gives the line $(Name)=Main.
        if (value.isEmpty())
            expandBuiltinDateMacro(it.key(), value);
        lines += QLatin1String("$(") + it.key() + QLatin1String(")=") + value
                + QLatin1Char('\n');
    }
    return lines;
}

ZorvanFrame *PropertyEditor::prepareContent(const QString &caption, const QString &heading)
{
    setCaption(caption);
    createHeader(heading);
    // The 450 passes through scaledToFont, so the real minimum width can differ with the font.
    if (headerLabel())
        headerLabel()->setMinimumWidth(scaledToFont(450, this));
    ZorvanFrame *frame = mainFrame();
    frame->setBackgroundRole(QPalette::Base);
    frame->setAutoFillBackground(true);
    return frame;
}

// Must not be called from this class's constructor: createEditingWidget is virtual, and the
// subclass's override is not reachable until its own part is being constructed.
void PropertyEditor::buildDialog(bool withMacros)
{
    const PropertyClass *propertyClass = m_value ? m_value->propertyClass() : nullptr;
    ZorvanFrame *frame = prepareContent(
            QStringLiteral("Property Editor"),
            propertyClass ? QStringLiteral("Set %1").arg(propertyClass->shortText())
                          : QStringLiteral("Set Property"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 100);
    layout->addLayout(m_grid);

    // Null both for a missing value and for one that is not a project value; either way the scope
    // lines and the macro list are left out.
    const auto *projectValue = dynamic_cast<const ProjectPropertyValue *>(m_value);
    if (projectValue) {
        ProjectElement *element = projectValue->element();
        m_grid->addWidget(new QLabel(elementKindText(element) + QLatin1Char(':'), frame), 0, 0);
        m_grid->addWidget(new QLabel(element ? element->name() : QString(), frame), 0, 1);
        m_grid->addWidget(new QLabel(QStringLiteral("Configuration:"), frame), 1, 0);
        m_grid->addWidget(new QLabel(projectValue->configuration(), frame), 1, 1);
        m_grid->setRowStretch(0, 0);
        m_grid->setRowStretch(1, 0);
        // The scope lines fill rows 0 and 1. Without them the member keeps its 0 and the editing
        // widgets start at the top of the grid.
        m_firstEditingRow = 2;
    }
    createEditingWidget(m_grid, m_firstEditingRow);

    if (withMacros && projectValue) {
        m_macroDisclosure = new DisclosureWidget(QStringLiteral("Macros:"), frame);
        m_macroDisclosure->setRevealTooltip(QStringLiteral("Show Macros"));
        m_macroDisclosure->setConcealTooltip(QStringLiteral("Hide Macros"));
        layout->addWidget(m_macroDisclosure);
        // Revealing the list can need more height than the dialog has, so checkSize runs on each
        // reveal.
        connect(m_macroDisclosure, &DisclosureWidget::revealed, this, &PropertyEditor::checkSize);
        m_macroText = new QTextEdit(frame);
        m_macroText->setReadOnly(true);
        m_macroText->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_macroText->setLineWidth(1);
        // Without wrapping, a long value such as a path list stays on the line of its macro.
        m_macroText->setLineWrapMode(QTextEdit::NoWrap);
        m_macroText->setPlainText(macroLines(propertyMacros(projectValue)));
        layout->addWidget(m_macroText);
        m_macroDisclosure->addDisclosedWidget(m_macroText);
        m_macroDisclosure->setConcealed(true);
    }
    layout->addStretch();

    createButtons(AcceptOnClick | Ok, RejectOnClick | EscapeButton | Cancel);
    // Comes last because it takes the minimum size from the size hint, which should count the rows
    // and buttons added above.
    addDescription();
}

void PropertyEditor::addDescription()
{
    if (!m_value || !m_value->propertyClass())
        return;
    ZorvanFrame *frame = showButtonFrame();
    auto *layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(11, 11, 11, 11);
    m_descriptionLabel = new QLabel(frame);
    m_descriptionLabel->setMargin(0);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_descriptionLabel->setTextFormat(Qt::RichText);
    m_descriptionLabel->setFrameStyle(QFrame::NoFrame);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setText(m_value->propertyClass()->longText());
    layout->addWidget(m_descriptionLabel);
    // Read after the label has its text, so that the description counts in the hint. From here on
    // the user cannot make the dialog smaller than this.
    setMinimumSize(sizeHint());
}

void PropertyEditor::checkSize()
{
    // The dialog only grows: with 420 wanted, a height of 300 becomes 420 and a height of 500
    // stays. The width is kept, and concealing the macros does not shrink the dialog through this
    // slot.
    const int wanted = minimumSizeHint().height();
    if (height() < wanted)
        resize(width(), wanted);
}
