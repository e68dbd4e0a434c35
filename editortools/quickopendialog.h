// The quick-open popup: type a few letters of a file's name and open it. It
// browses places (the solution's files, home, the computer, the macros'
// folders, any folder) through a places store with back, forward and up,
// narrows the current place's entries to those holding the typed text, and
// opens the chosen file in the main window or steps into the chosen folder.
// "$" jumps to the macros, "~" to home; Ctrl+O hands over to the project
// open dialog.
#pragma once

#include "gui/qtxtooltip.h"
#include "gui/virtualstore.h"
#include "gui/zorvanframe.h"

#include <array>
#include <memory>

class Q3ListBoxItem;
class QToolButton;
class QVBoxLayout;
class SearchBox;
class WidgetStrip;
class ZorvanAction;
class ZorvanLineEdit;
class ZorvanListBox;

// The full path of the list row under the pointer.
class QuickOpenDynamicTip : public QTx::ToolTip
{
public:
    explicit QuickOpenDynamicTip(ZorvanListBox *list);

protected:
    void maybeTip(const QPoint &position) override;

private:
    ZorvanListBox *m_list;
};

class QuickOpenDialog : public ZorvanFrame
{
    Q_OBJECT
public:
    QuickOpenDialog(const WellKnownLocation &place, QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = {});
    ~QuickOpenDialog() override;

    VirtualStore &store() { return m_store; }
    QString filter() const { return m_filter; }
    // The place action of the kind; null for kinds without one.
    ZorvanAction *placeAction(int kind) const;
    ZorvanAction *upAction() const { return m_upAction; }
    QToolButton *backButton() const { return m_backButton; }
    QToolButton *forwardButton() const { return m_forwardButton; }
    SearchBox *searchBox() const { return m_searchBox; }
    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    ZorvanListBox *listBox() const { return m_listBox; }
    WidgetStrip *strip() const { return m_strip; }
    int extraHeight() const { return m_extraHeight; }

    // Lists the current place's entries that hold the typed text.
    void refreshMatches();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Rows shown at most; more scroll.
    static constexpr int MostRowsShown = 20;
    static constexpr int PlaceKinds = 18;

public slots:
    void textChanged();
    void matchActivated(int index);
    void itemClicked(Q3ListBoxItem *item);
    void syncItem(int index);
    void listBoxOnItem(Q3ListBoxItem *item);
    void close();
    void refreshVisuals();
    void actionSelected();
    void cdUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void goTo(const WellKnownLocation &place);
    void clearSearchQuietly();

    VirtualStore m_store;
    QString m_filter;
    std::array<ZorvanAction *, PlaceKinds> m_placeActions {};
    ZorvanAction *m_upAction = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    WidgetStrip *m_strip = nullptr;
    SearchBox *m_searchBox = nullptr;
    ZorvanLineEdit *m_lineEdit = nullptr;
    ZorvanListBox *m_listBox = nullptr;
    QVBoxLayout *m_layout = nullptr;
    int m_extraHeight = 0;
    std::unique_ptr<QuickOpenDynamicTip> m_tip;
};
