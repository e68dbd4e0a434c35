/*
 * Switches between stacked pages by checkable buttons and lets the page being left veto the move.
 * Each button is found by its page name and each page by its button; a click travels back from the
 * button's text to the name and into setCurrentPage, the one place that changes the current page.
 * A page is initialised on its first showing, and closing the dialog asks the same check as
 * changing pages. The properties dialog fills this frame with one page for all values and, if
 * useful, one per group.
 */
#include "gui/pagedialog.h"

#include "gui/fontscale.h"
#include "gui/qt3/q3widgetstack.h"
#include "gui/zorvanframe.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QBoxLayout>
#include <QToolButton>

namespace {

void whiteBackground(QWidget *widget)
{
    // The colour goes to whichever role the widget uses as its background, and auto-fill makes a
    // child widget paint it.
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

PageDialog::PageDialog(QWidget *parent, const char *name, int orientation, bool modal,
                       bool withHeader, const char *geometryName, const QSize &defaultSize,
                       Qt::WindowFlags flags, int secondButton)
    : ZorvanDialog(parent, name, modal, geometryName, defaultSize, flags),
      m_orientation(orientation)
{
    if (withHeader)
        headerFrame();
    m_stack = new Q3WidgetStack(mainFrame());
    m_buttonFrame = new ZorvanFrame(mainFrame(), "environment-options-button-frame");
    whiteBackground(m_buttonFrame);
    // The buttons run along one axis and the outer layout along the other: for orientation 1 they
    // stack downwards and the pages stand to their right.
    m_buttonLayout = new QBoxLayout(orientation == 1 ? QBoxLayout::TopToBottom
                                                     : QBoxLayout::LeftToRight,
                                    m_buttonFrame);
    m_buttonLayout->setContentsMargins(2, 2, 2, 2);
    auto *layout = new QBoxLayout(orientation == 1 ? QBoxLayout::LeftToRight
                                                   : QBoxLayout::TopToBottom,
                                  mainFrame());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(5);
    layout->addWidget(m_buttonFrame, 0);
    // With stretch 100 against 0, spare room goes to the pages.
    layout->addWidget(m_stack, 100);
    createButtons(0xA101, secondButton, 0, 200);
}

QWidget *PageDialog::pageParent() const
{
    return m_stack;
}

QWidget *PageDialog::currentPage() const
{
    return m_pages.value(m_currentButton);
}

// Registers a page without showing it; a later setCurrentPage does that. Names must be unique and
// equal to their simplified() form, since they are the lookup keys.
void PageDialog::addPage(const QString &name, QWidget *page)
{
    auto *button = new QToolButton(m_buttonFrame);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The blanks only widen the button; setCurrentPage strips them, so "  All  " finds "All".
    button->setText(QLatin1String("  ") + name + QLatin1String("  "));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    whiteBackground(button);
    if (m_orientation == 2)
        button->setMinimumHeight(scaledToFont(50, button));
    m_buttonLayout->addWidget(button);
    m_buttons.insert(name, button);
    m_pages.insert(button, page);
    connect(button, &QToolButton::clicked, this, &PageDialog::pageButtonClicked);
}

void PageDialog::setCurrentPage(const QString &name)
{
    const QString simplified = name.simplified();
    QToolButton *target = m_buttons.value(simplified);
    QToolButton *current = m_buttons.value(m_currentName);
    // A click on the current page's button has already unchecked it, so the check is put back.
    // Testing target first keeps two null pointers from counting as a match.
    if (target && target == current) {
        target->setChecked(true);
        return;
    }
    // Before the first page is shown there is no current page, and the check passes. On a refusal
    // the clicked button is released while the current one stays checked.
    if (!currentPagePasses()) {
        if (target)
            target->setChecked(false);
        return;
    }
    if (current)
        current->setChecked(false);
    if (!target)
        return;
    target->setChecked(true);
    QWidget *page = m_pages.value(target);
    // WidgetInitializer is a mix-in unrelated to QWidget, so only a dynamic_cast can find it on a
    // page.
    if (auto *initializer = dynamic_cast<WidgetInitializer *>(page);
        initializer && !initializer->initialised) {
        // Set before the call, so that a nested switch to this page does not initialise it twice.
        // Meanwhile currentPage() still returns the previous page.
        initializer->initialised = true;
        initializer->initialise();
    }
    m_stack->raiseWidget(page);
    m_currentButton = target;
    m_currentName = simplified;
}

bool PageDialog::currentPagePasses() const
{
    auto *initializer = dynamic_cast<WidgetInitializer *>(currentPage());
    return !initializer || initializer->check();
}

void PageDialog::pageButtonClicked()
{
    // sender() is null when this is called directly rather than by a signal; nothing happens then.
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        setCurrentPage(button->text());
}

void PageDialog::hideButtons()
{
    m_buttonFrame->hide();
}

void PageDialog::accept()
{
    if (currentPagePasses())
        ZorvanDialog::accept();
}

// Cancelling is held to the same check: a page that refuses to be left keeps the dialog open.
void PageDialog::reject()
{
    if (currentPagePasses())
        ZorvanDialog::reject();
}

namespace {
// Shared by all these dialogs and read during construction, so a maker must be set before a dialog
// is created.
SimplePropertiesDialog::PageMaker s_pageMaker = nullptr;
}

void SimplePropertiesDialog::setPageMaker(PageMaker maker)
{
    s_pageMaker = maker;
}

SimplePropertiesDialog::SimplePropertiesDialog(const QString &caption, QWidget *parent,
                                               const QList<PropertyValue *> &values)
    : PageDialog(parent, nullptr, 1, true, true, "Simple Properties Dialog", QSize(480, 300),
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    createHeader(caption);
    mainFrame()->setBackgroundRole(QPalette::Base);
    mainFrame()->setAutoFillBackground(true);
    QStringList groups;
    bool anyUngrouped = false;
    for (const PropertyValue *value : values) {
        // A value without a property class counts as ungrouped.
        const QString group = value->propertyClass() ? value->propertyClass()->group() : QString();
        if (group.isEmpty())
            anyUngrouped = true;
        else if (!groups.contains(group))
            groups << group;
    }
    auto addOptionsPage = [&](const QString &name, const QString &group) {
        QWidget *page = s_pageMaker ? s_pageMaker(pageParent(), name, values, group)
                                    : new QWidget(pageParent());
        page->setObjectName(name);
        page->setBackgroundRole(QPalette::Base);
        page->setAutoFillBackground(true);
        addPage(name, page);
    };
    addOptionsPage(QStringLiteral("All"), QString());
    // Group pages appear only where they would differ from "All". Values all in group A give "All"
    // alone; A plus an ungrouped value gives "All" and A; A and B give all three, in order of
    // first appearance.
    if (!groups.isEmpty() && (anyUngrouped || groups.size() >= 2)) {
        for (const QString &group : groups)
            addOptionsPage(group, group);
    }
    setCurrentPage(QStringLiteral("All"));
    if (pageCount() == 1)
        hideButtons();
}
