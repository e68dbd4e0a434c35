// The type-to-narrow chooser: a search box over a list of the entries that
// a match iterator returns for the typed text, with the best entry made
// current. Derived choosers act on the chosen entry in itemClicked and
// follow Tab in syncItem.
#pragma once

#include "gui/zorvanframe.h"

#include <memory>

class MatchIterator;
class QKeyEvent;
class Q3ListBoxItem;
class QVBoxLayout;
class SearchBox;
class ZorvanLineEdit;
class ZorvanListBox;

class ChoiceNarrowingWidget : public ZorvanFrame
{
    Q_OBJECT
public:
    // Takes the iterator over. A popup chooser closes from its button, from
    // Escape and Alt, and follows the pointer over its list.
    ChoiceNarrowingWidget(MatchIterator *iterator, QWidget *parent = nullptr,
                          const char *name = nullptr, Qt::WindowFlags flags = {},
                          bool popup = false);
    ~ChoiceNarrowingWidget() override;

    // Lists the entries for the current text again.
    void refreshMatches(bool allowDuplicates);
    // Makes the (last) entry with that text current; returns the entry count.
    int setSelected(const QString &text);

    SearchBox *searchBox() const { return m_searchBox; }
    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    ZorvanListBox *listBox() const { return m_listBox; }
    bool isPopup() const { return m_popup; }

    QString noMatchText = QStringLiteral("No match");

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void textChanged();
    void matchActivated(int index);
    virtual void itemClicked(Q3ListBoxItem *item);
    virtual void syncItem(int index);
    void listBoxOnItem(Q3ListBoxItem *item);
    // Also hides the menu-bar menu that a chooser inside a popup menu came from.
    void close();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<MatchIterator> m_iterator;
    bool m_popup;
    SearchBox *m_searchBox;
    ZorvanLineEdit *m_lineEdit;
    ZorvanListBox *m_listBox;
    QVBoxLayout *m_layout;
};

// Closes the chooser and, when it sits in a popup menu, the menu-bar menu
// that the popup came from.
void closeWidgetAndPopup(QWidget *widget);

// Up, Down, Home, End, Page Up and Page Down: the keys that move through a
// chooser's list (and clear its search field's status first).
bool isListNavigationKey(int key);
// For a list navigation key: clears the search field's status and moves the
// list's current row (Down from no row goes to the first; Home and End only
// with Ctrl or while the field lacks the focus). False for any other key.
bool moveListRow(ZorvanListBox *list, ZorvanLineEdit *field, const QKeyEvent *event);
// The row Tab (forward) or Backtab makes current in a list of count rows,
// wrapping at both ends.
int tabWrappedRow(int current, int count, bool forward);

