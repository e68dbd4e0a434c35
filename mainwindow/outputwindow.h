// The tool window of named output pages, one shown at a time: the build log
// and other logs and result lists. A page selector switches pages, a view
// selector switches a build-log page between its results and its transcript,
// and each page may register actions offered while it is shown.
#pragma once

#include "mainwindow/zorvandockwindow.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;
class QToolButton;

class OutputWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // The view selector's entries; "Output" stands for the transcript.
    enum View { ResultsView = 0, TranscriptView = 1 };

    explicit OutputWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~OutputWindow() override;

    // Registers a page under its name; "&" marks are dropped from the shown
    // entry and from the key of its actions. The page becomes a child of the
    // window to be shown. A page that had a parent is deleted with the
    // window, as its parent would have deleted it; a page given without one
    // stays its maker's (on the stack, in a std::unique_ptr): the window lets
    // it go when it is destroyed and never deletes it.
    void addView(const QString &name, QWidget *page, const QList<QAction *> &actions = {});
    void showViewByName(const QString &name);
    void showOutputText();

    QWidget *page(const QString &name) const { return m_pagesByName.value(name); }
    // The registered page names, in name order.
    QStringList pageNames() const { return m_pagesByName.keys(); }
    QWidget *currentPage() const;
    QString currentPageName() const;
    int currentView() const { return m_currentView; }
    QMenu *pageActionsMenu() const { return m_pageActionsMenu; }
    QToolButton *pageActionsControl() const { return m_pageActionsControl; }
    QComboBox *pageSelector() const { return m_pageSelector; }
    QComboBox *viewSelector() const { return m_viewSelector; }

public slots:
    void raiseWidget(int index);
    void showView(int view);
    void clearAll();

private:
    void applyView();
    void refillPageActions();
    void storeView();

    QStackedWidget *m_pages;
    QComboBox *m_pageSelector;
    QMap<QString, QPointer<QWidget>> m_pagesByName;
    // The pages given without a parent, which are not the window's to delete.
    QList<QPointer<QWidget>> m_unownedPages;
    QMap<QString, QList<QAction *>> m_actionsByName;
    QMenu *m_pageActionsMenu;
    QToolButton *m_pageActionsControl;
    QComboBox *m_viewSelector;
    int m_currentView = ResultsView;
};
