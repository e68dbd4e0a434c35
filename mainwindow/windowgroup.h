// A window group: the framed area in which the main window shows editors and
// tool windows. It shows one member window at a time, offers a button per
// window it shows, a window menu, a switcher over all open files and a
// context strip that follows the current window. Every editor and dock
// window lives in exactly one group at a time and can move between groups.
#pragma once

#include "gui/zorvantoolbutton.h"

#include <QFrame>
#include <QLayout>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QToolButton>

class QBoxLayout;
class QStackedWidget;
class QLabel;
class WidgetStrip;
class ZorvanPopupMenu;
class ZorvanWidgetStack;

// Holds back a widget's layout for its own lifetime while the widget's
// window is hidden: a window being built shows its parts one by one, and
// each would otherwise be laid out at a size it does not keep.
class HeldLayout
{
public:
    explicit HeldLayout(QWidget *widget);
    ~HeldLayout();
    HeldLayout(const HeldLayout &) = delete;
    HeldLayout &operator=(const HeldLayout &) = delete;

private:
    QPointer<QLayout> m_layout;
};

// A button that stands for one window of a group (or, without one, the
// group's title). Pressing it makes its window current and focused; clicks
// never uncheck it.
class WindowGroupButton : public ZorvanToolButton
{
    Q_OBJECT
public:
    WindowGroupButton(QWidget *parent, QWidget *target, const char *name = nullptr);
    ~WindowGroupButton() override;

    QWidget *target() const { return m_target; }

    // While set, buttons of hidden windows are hidden and parked in the list
    // instead of being deleted (their owner may still be handling their event).
    static bool deferDeletion;
    static QList<WindowGroupButton *> &parked();

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> m_target;
};

// An entry of the all-files switcher.
class WindowButton : public QToolButton
{
    Q_OBJECT
public:
    WindowButton(QWidget *parent, QWidget *target);
    QWidget *target() const { return m_target; }

private:
    QPointer<QWidget> m_target;
};

class WindowGroup : public QFrame
{
    Q_OBJECT
public:
    // Window states of setWidgetState.
    enum State { Hidden = 0, Shown = 1, Current = 2, Focused = 3 };

    // Entered in windowGroups for its lifetime.
    explicit WindowGroup(QWidget *parent = nullptr, const char *name = nullptr);
    ~WindowGroup() override;

    // The nearest group among the widget's ancestors, null when none.
    static WindowGroup *of(const QWidget *widget);

    void setWidgetState(QWidget *window, int state);
    // Moves the window in (out of any other group) and gives it the state.
    void addWidget(QWidget *window, int state);
    void removeWidget(QWidget *window);
    // The position among the shown windows, -1 when not shown.
    int indexOf(QWidget *window) const;
    void createDocumentButton(QWidget *editor);
    void updateWindowButton(QWidget *window = nullptr);
    void updateEmptyState();
    void updateContextStrip();

    // Places every dock window whose host record names this group, by its
    // recorded state.
    void applyPerspective(const QString &perspective);
    bool isUsedInPerspective(const QString &perspective) const;

    QWidget *currentWindow() const;
    const QList<QWidget *> &members() const { return m_members; }
    const QList<QWidget *> &shownWindows() const { return m_shown; }
    const QList<QWidget *> &editors() const { return m_editors; }
    // The editors in the order their buttons stand (editors without a
    // button after, in the order added).
    QList<QWidget *> editorsInButtonOrder() const;
    // Orders the editors and their buttons by caption.
    void sortEditorsByCaption();
    const QList<QWidget *> &recentWindows() const { return m_recent; }
    const QMap<QWidget *, WindowGroupButton *> &buttons() const { return m_buttons; }
    int documentButtonsMode() const { return m_documentButtonsMode; }
    bool hideWhenEmpty() const { return m_hideWhenEmpty; }
    void setHideWhenEmpty(bool hide) { m_hideWhenEmpty = hide; }
    // What a group that stays when empty (the edit area) shows meanwhile,
    // in place of its title bar and windows: a line saying nothing is open,
    // and the host's hint below it (how to open a file).
    QLabel *emptyPlaceholder() const { return m_emptyPlaceholder; }
    void setEmptyHint(const QString &hint);

    WindowGroupButton *titleButton() const { return m_titleButton; }
    QWidget *titleBar() const { return m_titleBar; }
    // The switcher between a group's editors, when it shows one button for
    // them all; made when first needed.
    QToolButton *documentSwitchButton() const;
    // Made on first use.
    ZorvanPopupMenu *windowMenu();
    ZorvanPopupMenu *allFilesMenu();
    // Above the windows: the current editor's tool strip; made when the
    // first strip shows.
    QStackedWidget *contextStripStack() const;
    ZorvanWidgetStack *widgetStack() const { return m_stack; }

public slots:
    void windowForward();
    void windowBack();
    void showWidget(QWidget *window, bool andFocus);
    void showWidget(QWidget *window);
    void hideWidget(QWidget *window);
    void showDockToolbars();
    void hideDockToolbars();
    void singleDocumentButton();
    void multipleDocumentButtons();
    void toggleDockTitles();
    void closeActive();
    void windowMenuAboutToShow();
    void windowMenuActivated(int index);
    void buttonToggled(bool on);
    void closeAllWindows();
    void toggleToolbar();
    void widgetRaised(QWidget *window);
    void allFilesMenuAboutToShow();
    void allFilesMenuActivated(int id);
    void settingChanged(const QString &key);
    void windowButtonClicked();
    void updateTitleButtons();
    void dragTimerTimeout();
    void hideEditorToolbar();
    void showEditorToolbar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forgetWindow(QObject *window);
    void dropButton(QWidget *window);
    void showEmptyPlaceholder();
    void recordDockState(QWidget *window, int state);

    WindowGroupButton *m_titleButton;
    ZorvanPopupMenu *m_windowMenu = nullptr;
    ZorvanPopupMenu *m_allFilesMenu = nullptr;
    QMetaObject::Connection m_titleMenuOnPress;
    mutable QStackedWidget *m_contextStripStack = nullptr;
    QMap<QString, WidgetStrip *> m_contextStrips;
    ZorvanWidgetStack *m_stack;
    QWidget *m_buttonBar;
    QBoxLayout *m_buttonLayout;
    QWidget *m_titleBar;
    QWidget *m_documentButtonBar;
    QBoxLayout *m_documentButtonLayout;
    mutable QToolButton *m_documentSwitchButton = nullptr;
    QList<QWidget *> m_members;
    QList<QWidget *> m_shown;
    QList<QWidget *> m_editors;
    QMap<QWidget *, WindowGroupButton *> m_buttons;
    QMap<int, QWidget *> m_ids;
    QList<QWidget *> m_recent;
    QLabel *m_emptyPlaceholder;
    QString m_emptyHint;
    // The window the main window last heard this group shows (compared
    // only; forgotten with the window), and whether it must hear again.
    const QWidget *m_announcedWindow = nullptr;
    bool m_announceDue = false;
    int m_documentButtonsMode = 0;
    bool m_hideWhenEmpty = false;
};

// The window's caption, cut to 27 characters and "..." when longer than 30.
QString dockWindowTitle(const QWidget *window);

// File-type names by file extension, filled by the file-type registry; the
// all-files switcher groups editors by them.
extern QMap<QString, QString> fileTypeNames;
