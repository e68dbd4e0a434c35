// The address box: a search field with a list of matching files below it.
// While the user types it offers the entries of a folder (when the text holds
// a path separator) or the files of the open solution; Return interprets the
// text with a fresh Forth interpreter that knows no words, and shows nothing.
#pragma once

#include "gui/lists/searchbox.h"

class ProjectElement;
class Q3ListBoxItem;
class ZorvanListBox;

class AddressComboBox : public SearchBox
{
    Q_OBJECT
public:
    // Most rows the list shows without scrolling.
    static constexpr int MostRowsShown = 20;

    explicit AddressComboBox(QWidget *parent = nullptr, const char *name = nullptr);
    ~AddressComboBox() override;

    ZorvanListBox *listBox() const { return m_list; }
    // Off (the default), refreshMatches only empties the list.
    bool matchingEnabled() const { return m_matching; }
    void setMatchingEnabled(bool on) { m_matching = on; }

    // Adds a row for each file of the element's subtree, and of its following
    // siblings' subtrees, whose resolved name (lower-cased) contains the text.
    // Configurations and what they hold add none.
    void loadMatches(ProjectElement *element, const QString &configuration, const QString &text);

public slots:
    // Shows the text without offering matches for it.
    virtual void setText(const QString &text);
    void selectAll();
    QString text() const;
    void clear();
    void refreshMatches();
    void matchActivated(int row);
    void itemClicked(Q3ListBoxItem *item);
    void returnPressed();

private:
    void addRow(const QString &path, const QString &fileName, const QPixmap &icon);

    ZorvanListBox *m_list = nullptr; // a child window, owned by the box
    bool m_matching = false;
};
