/*
 * Shows a property list with a description label below it and keeps the label in step with the
 * list's selection. The constructor connects the selection signal to propertySelected, fills the
 * list from the caller's values and then runs the slot once itself, so the label has a text before
 * the user selects anything.
 */
#include "projectwindow/propertieschooserdialog.h"

#include "gui/zorvanframe.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QLabel>
#include <QVBoxLayout>

PropertiesChooserDialog::PropertiesChooserDialog(QWidget *parent, const PropertyValueList *values,
                                                 const QString &caption)
    : ZorvanDialog(parent, "PropertiesChooserDialog", true, "Properties Chooser Dialog",
                   QSize(500, 400), Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setCaption(caption);
    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(10, 10, 10, 10);
    m_list = new PropertyListView(mainFrame(), "properties-chooser-list");
    m_list->setResizeMode(Q3ListView::LastColumn);
    layout->addWidget(m_list, 100);
    m_description = new QLabel(mainFrame());
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines of text stay reserved, so a short description does not shrink the label.
    m_description->setMinimumHeight(3 * fontMetrics().height());
    layout->addWidget(m_description);
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &PropertiesChooserDialog::propertySelected);
    createButtons(int(AcceptOnClick) | Ok | DefaultButton,
                  int(RejectOnClick) | Cancel | EscapeButton);
    fillPropertyListView(m_list, values, QString(), QString(), true, QString(), false);
    propertySelected(nullptr);
}

void PropertiesChooserDialog::propertySelected(Q3ListViewItem *item)
{
    // The rtti test has to come before the static_cast, because a row of another kind is no
    // PropertyListViewItem. Such a row is treated like a null item and gives the (No Property)
    // text.
    const PropertyClass *cls = item && item->rtti() == PropertyListViewItem::Rtti
            ? static_cast<PropertyListViewItem *>(item)->value()->propertyClass()
            : nullptr;
    m_description->setText(cls ? QStringLiteral("<b>") + cls->shortText()
                                         + QStringLiteral("</b><p>") + cls->longText()
                               : QStringLiteral("<b>(No Property)</b>"));
}
