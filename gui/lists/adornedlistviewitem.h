// A row that edits its value in place while it is the active row: a line
// edit over its value column, a small button at the right end of it, and a
// drop-down list or target selector opened from the button. Property rows
// derive from it and create the editors they need in showAdornments.
#pragma once

#include "gui/lists/zorvanlistbox.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/zorvanlineedit.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

class PropertyValue;

class AdornedListViewItem : public QObject, public ZorvanListViewItem
{
    Q_OBJECT
public:
    // Makes the popup that offers a choice of targets over the choices,
    // grouped by their notes (the enumeration's descriptions), with the
    // text's row current; it reports the choice with a signal
    // selected(QString). The project window installs it.
    using TargetSelectorFactory = QWidget *(*)(const QStringList &choices,
                                               const QStringList &notes, QWidget *parent,
                                               const QString &text);
    static void setTargetSelectorFactory(TargetSelectorFactory factory);

    AdornedListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after);
    AdornedListViewItem(Q3ListView *parent, Q3ListViewItem *after);
    ~AdornedListViewItem() override;

    // Derived rows create their editors here.
    virtual void showAdornments();
    virtual void hideAdornments();
    virtual void focusEditor();
    virtual void openListBox(const QStringList &entries, int current);
    virtual void openTargetSelector(const PropertyValue *value, const QString &text);
    virtual void createDropDownButton();
    virtual void createLineEdit();
    virtual void createEllipsisButton();
    virtual void createLineEditWithButton();
    virtual void layoutAdornments();

    void closeListBox();
    void closeTargetSelector();

    QToolButton *editButton() const { return m_editButton; }
    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    ZorvanListBox *listBox() const { return m_listBox; }
    QWidget *targetSelector() const { return m_targetSelector; }

    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    virtual void setValue();
    virtual void editProperty();
    // The line edit's text as it changes; derived rows store it.
    virtual void setValue(const QString &text);

private:
    QToolButton *makeEditButton(bool dropDown);
    void placePopup(QWidget *popup);
    void closePopups();
    bool filterPopupEvent(QWidget *popup, QObject *watched, QEvent *event);

    bool m_entered = false;
    bool m_swallowPress = false;
    QPointer<QToolButton> m_editButton;
    QPointer<ZorvanLineEdit> m_lineEdit;
    QPointer<ZorvanListBox> m_listBox;
    QPointer<QWidget> m_targetSelector;
};
