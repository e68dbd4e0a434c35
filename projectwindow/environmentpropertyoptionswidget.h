// One page of the environment options: the option values of a page name,
// either in a property list (with a description of the current row and a
// "Set to default value" menu) or as a form built from the options' types,
// each group under its title; the description label sits below either. The
// list's Option column is as wide as its widest name, and the first option
// is described from the start. The page remembers its options' values when
// it is made, so that Cancel can give them back.
#pragma once

#include "gui/qt3/q3frame.h"
#include "gui/zorvanlabel.h"
#include "projectwindow/environmentoptionsdialog.h"
#include "settings/propertyvaluelist.h"

#include <QWidget>

class PropertyListView;
class PropertyValue;
class Q3ListViewItem;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;

// The frame that holds a page's form.
class PropertySheet : public Q3Frame
{
    Q_OBJECT
public:
    explicit PropertySheet(QWidget *parent = nullptr);
};

class EnvironmentPropertyOptionsWidget : public QWidget,
                                         public EnvironmentOptionsPageFilterInterface,
                                         public EnvironmentOptionsPageUndoInterface
{
    Q_OBJECT
public:
    // The values of the page (empty: every value) in a property list, or as
    // a form; the values must outlive the page.
    EnvironmentPropertyOptionsWidget(QWidget *parent, const char *name,
                                     const PropertyValueList *values, const QString &page,
                                     bool listMode, int spacing);
    // A property list of the values of the group (empty: every value), as
    // the simple properties dialog asks for; the values must outlive it.
    EnvironmentPropertyOptionsWidget(QWidget *parent, const char *name,
                                     const QList<PropertyValue *> &values, const QString &group);
    ~EnvironmentPropertyOptionsWidget() override;

    ZorvanLabel *descriptionLabel() const { return m_description; }
    // Null in form mode.
    PropertyListView *propertyList() const { return m_list; }
    // Null in list mode.
    PropertySheet *sheet() const { return m_sheet; }
    QString page() const { return m_page; }

    void setFilter(const QString &text) override { setPropertyFilter(text); }
    void undoChanges() override;

    // Lets the simple properties dialog make its pages as property lists.
    static void installAsSimplePropertiesPage();

public slots:
    // List mode: shows the page's values whose texts hold every word.
    void setPropertyFilter(const QString &text);
    // Describes the list's current row.
    void propertySelected(Q3ListViewItem *item);
    // Offers to set the current row's value to its default.
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);

private:
    void build(bool listMode, int spacing);
    void fillSheet();
    void selectFirstOption();

    ZorvanLabel *m_description = nullptr;
    PropertyListView *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    PropertySheet *m_sheet = nullptr;
    const PropertyValueList *m_values;
    QString m_page;
    QString m_group;
    QVBoxLayout *m_layout = nullptr;
    // The values of a page made from a plain list; they are not owned, so
    // the list is emptied before it goes.
    PropertyValueList m_borrowed;
    // The page's writable options and their values when the page was made.
    QList<QPair<PropertyValue *, QString>> m_valuesWhenMade;
};
