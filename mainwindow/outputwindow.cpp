/*
 * Shows one of several named output pages at a time. addView gives a page the same index in the
 * stack and in the page selector, and raiseWidget moves both together. Every switch then runs
 * applyView, which passes m_currentView to a BuildLog page, and refillPageActions, which finds the
 * page's actions by its shown caption. A change of view also goes to the environment settings
 * through storeView.
 */
#include "mainwindow/outputwindow.h"

#include "gui/widgethelpers.h"
#include "project/buildlog.h"
#include "settings/environmentsettings.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

OutputWindow::OutputWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
    , m_pages(new QStackedWidget(this))
    , m_pageSelector(new QComboBox(this))
    , m_pageActionsMenu(new QMenu(this))
    , m_pageActionsControl(new QToolButton(this))
    , m_viewSelector(new QComboBox(this))
{
    // Its group's title and window button show it; a host may rename it.
    setWindowTitle(tr("Output"));
    // The order has to match the View enum, as the selector's index is used as the view number.
    // The texts are not translated because storeView saves them and showOutputText searches for
    // one.
    m_viewSelector->addItem(QStringLiteral("Results"));
    m_viewSelector->addItem(QStringLiteral("Output"));
    m_pageActionsControl->setMenu(m_pageActionsMenu);
    m_pageActionsControl->setPopupMode(QToolButton::InstantPopup);
    m_pageActionsControl->setText(QStringLiteral("Actions"));
    m_pageActionsControl->setEnabled(false);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(2, 2, 2, 2);
    strip->addWidget(m_pageSelector);
    strip->addWidget(m_viewSelector);
    strip->addWidget(m_pageActionsControl);
    strip->addStretch(1);
    mainLayout()->addLayout(strip);
    mainLayout()->addWidget(m_pages, 1);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so the
    // slots can move the selectors without being called again.
    connect(m_pageSelector, qOverload<int>(&QComboBox::activated), this,
        &OutputWindow::raiseWidget);
    connect(m_viewSelector, qOverload<int>(&QComboBox::activated), this, &OutputWindow::showView);
}

// Pages are released here because the base destructors that follow delete all remaining children.
// The guarded pointer is null for a page that its maker has already destroyed.
OutputWindow::~OutputWindow()
{
    // A log the host keeps on its stack or in a std::unique_ptr outlives the
    // window or goes before it; deleting it here would free it twice.
    for (const QPointer<QWidget> &page : std::as_const(m_unownedPages))
        if (page)
            page->setParent(nullptr);
}

void OutputWindow::addView(const QString &name, QWidget *page, const QList<QAction *> &actions)
{
    if (!page)
        return;
    // The parent has to be looked at before addWidget, which makes the page a child of the stack;
    // afterwards an unowned page could no longer be recognised.
    if (!page->parent())
        m_unownedPages.append(page);
    const QString caption = removeAmpersands(name);
    const int index = m_pages->addWidget(page);
    m_pageSelector->insertItem(index, caption);
    // Pages are kept under the name exactly as given, "&" included, while their actions are kept
    // under the cleaned caption.
    m_pagesByName.insert(name, page);
    if (!actions.isEmpty())
        m_actionsByName.insert(caption, actions);
    // The first page is raised explicitly, so that its view and actions are set up without the
    // user choosing it.
    if (m_pages->count() == 1)
        raiseWidget(0);
}

QWidget *OutputWindow::currentPage() const
{
    return m_pages->currentWidget();
}

QString OutputWindow::currentPageName() const
{
    return m_pageSelector->currentText();
}

void OutputWindow::applyView()
{
    // Pages that are not build logs have no such views and are left alone.
    if (auto *log = qobject_cast<BuildLog *>(m_pages->currentWidget()))
        log->showView(m_currentView);
}

void OutputWindow::refillPageActions()
{
    // Clearing deletes only actions that the menu itself owns and that no other widget shows; the
    // registered ones stay with their owners and can be added again.
    m_pageActionsMenu->clear();
    const QList<QAction *> actions = m_actionsByName.value(m_pageSelector->currentText());
    for (QAction *action : actions)
        m_pageActionsMenu->addAction(action);
    m_pageActionsControl->setEnabled(!actions.isEmpty());
}

void OutputWindow::storeView()
{
    setOptionText(environmentOption(&EnvironmentSettings::outputView),
        m_viewSelector->currentText());
}

void OutputWindow::raiseWidget(int index)
{
    if (index < 0 || index >= m_pages->count())
        return;
    m_pageSelector->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
    applyView();
    refillPageActions();
}

void OutputWindow::showViewByName(const QString &name)
{
    const QString caption = removeAmpersands(name);
    // The loop does not stop at a match: if two pages share a caption, the later one ends up
    // shown. An unknown name changes nothing.
    for (int i = 0; i < m_pageSelector->count(); ++i)
        if (m_pageSelector->itemText(i) == caption)
            raiseWidget(i);
}

void OutputWindow::showView(int view)
{
    m_currentView = view;
    if (view >= 0 && view < m_viewSelector->count())
        m_viewSelector->setCurrentIndex(view);
    // storeView saves the selector's current text, so the selector must have been moved before
    // this call.
    storeView();
    applyView();
}

void OutputWindow::showOutputText()
{
    const int index = m_viewSelector->findText(QStringLiteral("Output"));
    if (index < 0)
        return;
    // The selector follows, so that the stored option names the view shown.
    m_viewSelector->setCurrentIndex(index);
    m_currentView = index;
    storeView();
    applyView();
}

void OutputWindow::clearAll()
{
    if (auto *log = qobject_cast<BuildLog *>(m_pages->currentWidget()))
        log->clear();
}
