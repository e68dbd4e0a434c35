// A searchable, grouped chooser: a search field over a list of names sorted
// under group titles, narrowed as the user types. The extended enumeration
// editor shows it inside its dialog; property rows open it as a popup over
// their value's choices, grouped by the choices' descriptions.
#pragma once

#include "gui/zorvanframe.h"

#include <QList>
#include <QPair>
#include <QStringList>

class Q3ListBoxItem;
class QVBoxLayout;
class SearchBox;
class WidgetSeparator;
class ZorvanLineEdit;
class ZorvanListBox;

class TargetSelectionWidget : public ZorvanFrame
{
    Q_OBJECT
public:
    // framed: a box frame, no frame on the search box, and a separator.
    // fitHeight: the widget shrinks to its rows. selectOnHover: a popup
    // whose rows follow the pointer, that emits selected on a click and
    // closes on a choice. plainList: the list is always shown, keeps its own
    // height and handles its own keys. groups: empty, or one group text per
    // name (an empty text puts a name before every title).
    TargetSelectionWidget(bool framed, bool fitHeight, bool selectOnHover, bool plainList,
                          const QStringList &names, const QStringList &groups,
                          QWidget *parent = nullptr, const char *name = nullptr,
                          Qt::WindowFlags flags = {});

    // Lists the entries whose name holds the search text, grouped and
    // sorted, and makes current the row equal to the preferred text (white
    // space simplified), else the first row holding it (any letter case),
    // else the first row that is not a title.
    void refreshMatches(const QString &preferred);
    // Makes the row at the index (clamped) current, walking past titles in
    // the direction (up for 0 or less); no change when only titles remain.
    void moveToSelectableRow(int index, int direction);
    static bool isTitle(const Q3ListBoxItem *row);
    // The current row's text, white space simplified; a null text for a
    // title row or when no row is current.
    QString currentName() const;

    SearchBox *searchBox() const { return m_searchBox; }
    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    ZorvanListBox *listBox() const { return m_listBox; }
    WidgetSeparator *separator() const { return m_separator; }
    // The text of the row last chosen.
    QString choice() const { return m_choice; }
    int maxVisibleRows() const { return m_maxVisibleRows; }
    void setMaxVisibleRows(int rows) { m_maxVisibleRows = rows; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void selected(const QString &name);
    void doubleClicked(const QString &name);
    void returnPressed(const QString &name);

public slots:
    void textChanged();
    void matchActivated(int index);
    void itemClicked(Q3ListBoxItem *row);
    void itemDoubleClicked(Q3ListBoxItem *row);
    void returnPressed(Q3ListBoxItem *row);
    void syncItem(int index);
    void listBoxOnItem(Q3ListBoxItem *row);
    void close();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A popup closes when a row is chosen.
    void closeOnChoice();
    void pageBy(int rows);

    ZorvanLineEdit *m_lineEdit;
    ZorvanListBox *m_listBox;
    SearchBox *m_searchBox;
    QVBoxLayout *m_layout;
    QList<QPair<QString, QString>> m_entries; // (group, name)
    QString m_choice;
    bool m_fitHeight;
    bool m_selectOnHover;
    bool m_plainList;
    int m_maxVisibleRows = 20;
    WidgetSeparator *m_separator = nullptr;
};
