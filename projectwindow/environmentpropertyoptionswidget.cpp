/*
 * Shows option values as a filterable property list or as a form of typed editors, with a
 * description label below. Both constructors lead to build, which records the writable values
 * before it creates any editor, so undoChanges can later restore them. In list mode the current
 * row drives both the description and the context menu, and a new filter refills the list and
 * selects the first option again. Form mode has no list, so filtering does nothing there.
 */
#include "projectwindow/environmentpropertyoptionswidget.h"
#include "projectwindow/environmentpropertyoptionswidget_p.h"

#include "gui/fontscale.h"
#include "gui/popupmenuchooser.h"
#include "gui/titlelabel.h"
#include "gui/zorvanpopupmenu.h"
#include "projectwindow/booleancheckboxpropertyacceptor.h"
#include "projectwindow/integerspinboxpropertyacceptor.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "projectwindow/stringcomboboxpropertyacceptor.h"
#include "projectwindow/stringlineeditpropertyacceptor.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

PopupMenuChooser *s_optionsMenuChooser = nullptr;

constexpr int setToDefaultEntry = 1;

// An empty page name accepts every class, while a value without a class belongs to no page.
bool onPage(const PropertyClass *cls, const QString &page)
{
    return cls && (page.isEmpty() || cls->page() == page);
}

QWidget *makeSimplePropertiesPage(QWidget *parent, const QString &name,
                                  const QList<PropertyValue *> &values, const QString &group)
{
    return new EnvironmentPropertyOptionsWidget(parent, name.toUtf8().constData(), values, group);
}

// The simple properties dialog shows property lists once this level loads.
const bool environmentpropertyoptionswidgetInstalled = [] {
    EnvironmentPropertyOptionsWidget::installAsSimplePropertiesPage();
    return true;
}();

} // namespace

PropertySheet::PropertySheet(QWidget *parent) : Q3Frame(parent, "PropertySheet")
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

EnvironmentPropertyOptionsWidget::EnvironmentPropertyOptionsWidget(
        QWidget *parent, const char *name, const PropertyValueList *values, const QString &page,
        bool listMode, int spacing)
    : QWidget(parent), m_values(values), m_page(page)
{
    setObjectName(QLatin1String(name));
    build(listMode, spacing);
}

// Points m_values at the page's own m_borrowed list, so that the rest of the code can treat both
// kinds of page alike. Taking the address is fine although m_borrowed is constructed later,
// because nothing reads it before the constructor's body.
EnvironmentPropertyOptionsWidget::EnvironmentPropertyOptionsWidget(
        QWidget *parent, const char *name, const QList<PropertyValue *> &values,
        const QString &group)
    : QWidget(parent), m_values(&m_borrowed), m_group(group)
{
    setObjectName(QLatin1String(name));
    // The list must be filled before build, which reads it for both the remembered values and the
    // rows.
    for (PropertyValue *value : values)
        m_borrowed.append(value);
    build(true, 0);
}

EnvironmentPropertyOptionsWidget::~EnvironmentPropertyOptionsWidget()
{
    m_borrowed.clear();
}

void setEnvironmentOptionsMenuChooser(PopupMenuChooser *chooser)
{
    s_optionsMenuChooser = chooser;
}

void EnvironmentPropertyOptionsWidget::installAsSimplePropertiesPage()
{
    SimplePropertiesDialog::setPageMaker(&makeSimplePropertiesPage);
}

void EnvironmentPropertyOptionsWidget::build(bool listMode, int spacing)
{
    if (m_values)
        for (PropertyValue *value : *m_values) {
            const PropertyClass *cls = value ? value->propertyClass() : nullptr;
            // Applies the page and group limits, and leaves out read-only values since they can't
            // be edited here. With an empty page and a group "A", just the writable values of "A"
            // are remembered.
            if (onPage(cls, m_page) && (m_group.isEmpty() || cls->group() == m_group)
                && !value->isReadOnly())
                m_valuesWhenMade.append({ value, value->value() });
        }
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(spacing);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (listMode) {
        m_list = new PropertyListView(this, objectName().toUtf8().constData());
        m_list->setItemMargin(1);
        // The names are what a reader scans: the Option column widens to
        // the widest of them, the Value column takes the rest.
        m_list->setColumnWidthMode(0, Q3ListView::Maximum);
        // The fourth argument is the filter text, empty here so that the list starts complete;
        // setPropertyFilter repeats this call with the user's text.
        fillPropertyListView(m_list, m_values, m_page, QString(), false, m_group, false);
        m_list->setResizeMode(Q3ListView::LastColumn);
        m_layout->addWidget(m_list, 100);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setBackgroundRole(QPalette::Base);
        m_scroll->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_scroll->setLineWidth(1);
        m_scroll->setWidgetResizable(true);
        m_sheet = new PropertySheet(m_scroll->viewport());
        fillSheet();
        m_scroll->setWidget(m_sheet);
        m_layout->addWidget(m_scroll, 100);
    }
    m_description = new ZorvanLabel(QString(), this, "DescriptionLabel");
    m_description->setBackgroundRole(QPalette::Base);
    m_description->setAutoFillBackground(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    m_description->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_description->setLineWidth(1);
    m_description->setMargin(1);
    m_description->setScaledContents(false);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Reserves two lines of text plus 20 pixels, so a line spacing of 15 gives a minimum height of
    // 50.
    m_description->setMinimumHeight(2 * QFontMetrics(m_description->font()).lineSpacing() + 20);
    m_layout->addWidget(m_description, 0);
    // Connected after the list is filled and the label exists, because propertySelected writes to
    // the label. The first selection is then made explicitly.
    if (m_list) {
        connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
                &EnvironmentPropertyOptionsWidget::propertySelected);
        connect(m_list, &Q3ListView::contextMenuRequested, this,
                &EnvironmentPropertyOptionsWidget::contextMenuRequested);
        selectFirstOption();
    }
}

void EnvironmentPropertyOptionsWidget::fillSheet()
{
    auto *grid = new QGridLayout(m_sheet);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(5);
    grid->setColumnStretch(0, 0);
    grid->setColumnMinimumWidth(0, 25);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 100);
    if (!m_values)
        return;
    // Group names are gathered in order of first appearance, so values from groups A, B, A give
    // the titles A and B, with both A values together under the first.
    QStringList groups;
    for (const PropertyValue *value : *m_values) {
        const PropertyClass *cls = value ? value->propertyClass() : nullptr;
        if (onPage(cls, m_page) && !groups.contains(cls->group()))
            groups.append(cls->group());
    }
    int row = 0;
    for (const QString &group : std::as_const(groups)) {
        // Separates a group from the one above by making its title row at least 50 pixels high,
        // with the title aligned to the bottom. If the first group has two options, its title is
        // in row 0, the options are in rows 1 and 2, and the next title gets row 3.
        if (row > 0)
            grid->setRowMinimumHeight(row, 50);
        auto *title = new TitleLabel(group, m_sheet, 1.3);
        title->m_titleColor = QColor(0, 128, 0);
        // The title spans columns 0 and 1 while labels start in column 1, so the 25 pixel column 0
        // indents the options below their title.
        grid->addWidget(title, row, 0, 1, 2, Qt::AlignBottom | Qt::AlignLeft);
        ++row;
        for (PropertyValue *value : *m_values) {
            const PropertyClass *cls = value ? value->propertyClass() : nullptr;
            if (!onPage(cls, m_page) || cls->group() != group)
                continue;
            const int type = cls->type();
            const QString labelText = cls->shortText() + QStringLiteral(":  ");
            QWidget *editor = nullptr;
            Qt::Alignment labelAlignment = Qt::AlignRight;
            Qt::Alignment editorAlignment = Qt::AlignLeft;
            if (type == PropertyClass::Boolean) {
                editor = new BooleanCheckBoxPropertyAcceptor(QString(), m_sheet, value);
            } else if (type >= PropertyClass::Integer && type <= PropertyClass::BoundedInteger) {
                editor = new IntegerSpinBoxPropertyAcceptor(m_sheet, value);
            } else if (type >= PropertyClass::Text && type <= PropertyClass::PlainText) {
                editor = new StringLineEditPropertyAcceptor(m_sheet, value);
                editor->setMinimumWidth(scaledToFont(400, editor));
            } else if (type == PropertyClass::Enumeration) {
                if (!cls->enumerates().isEmpty()) {
                    editor = new StringComboBoxPropertyAcceptor(m_sheet, value);
                } else {
                    // No choices to offer: an empty column keeps the row.
                    labelAlignment = Qt::AlignTop | Qt::AlignRight;
                    editor = new QWidget(m_sheet);
                    editor->setObjectName(QStringLiteral("EmptyChoices"));
                    new QVBoxLayout(editor);
                    editorAlignment = {};
                }
            } else {
                // Types without an editor are skipped before the row number advances, so they
                // leave no blank row.
                continue;
            }
            grid->addWidget(new QLabel(labelText, m_sheet), row, 1, labelAlignment);
            grid->addWidget(editor, row, 2, editorAlignment);
            ++row;
        }
    }
    // The unused row after the last option takes the spare height, which keeps the form packed at
    // the top.
    grid->setRowStretch(row, 100);
}

void EnvironmentPropertyOptionsWidget::setPropertyFilter(const QString &text)
{
    if (!m_list)
        return;
    fillPropertyListView(m_list, m_values, m_page, text, false, m_group, false);
    // The refill can change which row is current, so the selection and the description have to be
    // set up again.
    selectFirstOption();
}

void EnvironmentPropertyOptionsWidget::selectFirstOption()
{
    // Rows of other kinds are passed over, so the current item becomes the first row that really
    // holds an option.
    for (Q3ListViewItemIterator it(m_list); *it; ++it)
        if ((*it)->rtti() == PropertyListViewItem::Rtti) {
            m_list->setCurrentItem(*it);
            break;
        }
    // Called directly so that the description is also right when the selection emits no signal,
    // for instance when the filter left no option and the old text must go.
    propertySelected(m_list->currentItem());
}

void EnvironmentPropertyOptionsWidget::undoChanges()
{
    // Values that still equal their remembered text are not set again, which avoids needless
    // writes.
    for (const auto &[value, text] : std::as_const(m_valuesWhenMade))
        if (value->value() != text)
            value->setValue(text);
}

// Ignores its argument and asks the list for the current row, which lets selectFirstOption call it
// with null.
void EnvironmentPropertyOptionsWidget::propertySelected(Q3ListViewItem *)
{
    Q3ListViewItem *current = m_list ? m_list->currentItem() : nullptr;
    // The rtti check must come before the static cast, since the list can hold rows that are not
    // PropertyListViewItem.
    const PropertyClass *cls = current && current->rtti() == PropertyListViewItem::Rtti
            && static_cast<PropertyListViewItem *>(current)->value()
        ? static_cast<PropertyListViewItem *>(current)->value()->propertyClass()
        : nullptr;
    if (cls)
        m_description->setText(QStringLiteral("<b>") + cls->shortText()
                               + QStringLiteral("</b><p>") + cls->longText()
                               + QStringLiteral("</p>"));
    else
        m_description->clear(); // no option matches the filter: nothing to describe
}

void EnvironmentPropertyOptionsWidget::contextMenuRequested(Q3ListViewItem *, const QPoint &point,
                                                            int)
{
    Q3ListViewItem *current = m_list ? m_list->currentItem() : nullptr;
    if (!current || current->rtti() != PropertyListViewItem::Rtti)
        return;
    auto *row = static_cast<PropertyListViewItem *>(current);
    PropertyValue *value = row->value();
    // No menu opens when resetting is impossible or would change nothing: a value without a class,
    // a read-only one, or one already at its default.
    if (!value || !value->propertyClass() || value->isReadOnly()
        || value->value() == value->propertyClass()->defaultValue())
        return;
    ZorvanPopupMenu menu(this);
    menu.insertItem(tr("Set to default value"), setToDefaultEntry);
    // The chooser, when set, stands in for the modal menu and must return the entry's id in the
    // same way. Any result other than setToDefaultEntry leaves the value alone.
    const int chosen = s_optionsMenuChooser ? s_optionsMenuChooser->choose(&menu, point) : menu.exec(point);
    if (chosen != setToDefaultEntry)
        return;
    value->setToDefault();
    // Refreshed after the reset, so the row shows the default text.
    row->refresh();
}
