// A dialog with a column (or row) of page buttons beside a stack of pages;
// a page may refuse to be left (WidgetInitializer::check).
#pragma once

#include "gui/zorvandialog.h"

#include <QMap>

class Q3WidgetStack;
class QBoxLayout;
class QToolButton;
class PropertyValue;

// A page that prepares itself when first shown and checks itself before it
// is left. Pages without it are always ready and always pass.
class WidgetInitializer
{
public:
    virtual ~WidgetInitializer() = default;
    virtual void initialise() = 0;
    virtual bool check() = 0;

    bool initialised = false;
};

class PageDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // orientation 1: page buttons in a column left of the pages; else in a
    // row above them, 2 also making each button at least 50 pixels high.
    // secondButton: the code word of a button beside OK (0: OK alone).
    explicit PageDialog(QWidget *parent = nullptr, const char *name = nullptr,
                        int orientation = 1, bool modal = false, bool withHeader = false,
                        const char *geometryName = nullptr,
                        const QSize &defaultSize = QSize(-1, -1), Qt::WindowFlags flags = {},
                        int secondButton = 0);

    // The page must be a child of pageParent().
    void addPage(const QString &name, QWidget *page);
    virtual void setCurrentPage(const QString &name);

    QWidget *pageParent() const;
    QToolButton *pageButton(const QString &name) const { return m_buttons.value(name); }
    QString currentPageName() const { return m_currentName; }
    int pageCount() const { return int(m_buttons.size()); }
    QWidget *currentPage() const;
    ZorvanFrame *pageButtonFrame() const { return m_buttonFrame; }

public slots:
    void pageButtonClicked();
    void hideButtons();
    void accept() override;
    void reject() override;

protected:
    // Whether the page shown lets the dialog move to another page or close.
    bool currentPagePasses() const;

private:

    Q3WidgetStack *m_stack = nullptr;
    QMap<QString, QToolButton *> m_buttons;
    QMap<QToolButton *, QWidget *> m_pages;
    ZorvanFrame *m_buttonFrame = nullptr;
    QBoxLayout *m_buttonLayout = nullptr;
    QToolButton *m_currentButton = nullptr;
    QString m_currentName;
    int m_orientation;
};

// Edits a list of property values: one page for all of them and, where it
// helps, one page per group.
class SimplePropertiesDialog : public PageDialog
{
    Q_OBJECT
public:
    SimplePropertiesDialog(const QString &caption, QWidget *parent,
                           const QList<PropertyValue *> &values);

    // Makes a page over the values of the group (empty: all of them); the
    // property editing level installs the options page. Without one the
    // pages are empty.
    using PageMaker = QWidget *(*)(QWidget *parent, const QString &name,
                                   const QList<PropertyValue *> &values, const QString &group);
    static void setPageMaker(PageMaker maker);
};
