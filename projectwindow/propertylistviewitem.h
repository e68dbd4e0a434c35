// One row of the property grid: the setting's short text and its value as
// its type shows it, a "modified"/"inherits" badge for project values, and
// the in-place editors of its type while it is the current row. It does not
// own its value.
#pragma once

#include "gui/lists/adornedlistviewitem.h"
#include "projectwindow/propertyacceptorinterface.h"

class PropertyListView;
class PropertyValue;

class PropertyListViewItem : public AdornedListViewItem, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    // Code that meets a list row tests this before taking it for a property row.
    static constexpr int Rtti = 4096;

    PropertyListViewItem(Q3ListViewItem *category, Q3ListViewItem *after, PropertyValue *value,
                         bool badge);
    ~PropertyListViewItem() override;

    PropertyValue *value() const { return m_value; }
    PropertyListView *propertyListView() const;

    // Column 0 is always the short text and cannot be set.
    QString text(int column) const override;
    void setText(int column, const QString &text) override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    void setup() override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;
    int rtti() const override { return Rtti; }
    QString badgeText(int column, int index) const override { return tag(column, index); }

    // "modified", "inherits" or "modified;inherits" in column 1, index 0,
    // for a project value; empty otherwise.
    QString tag(int column, int index) const;
    // Where the inherited settings come from, one line each; empty when
    // nothing but the value's own setting or the default applies.
    QString originText() const;
    // The value column's text as painted; empty for "None".
    QString valueText() const;
    // An empty value is shown as "None" in italic, except an accumulating list.
    bool showsNone() const;

    // The row reads its value when painted: showing it again is a repaint;
    // its editors store at once, so there is nothing to accept.
    void refresh() override;
    void accept() override { }

    // The row's editors by type: none for a read-only value, a button for
    // the host's own editors and most types, a line edit with a button for
    // the textual ones, a drop-down for choices without descriptions.
    void showAdornments() override;

public slots:
    void editProperty() override;
    void editPropertyUsingDialog();
    // Commits the open drop-down list or target selector.
    void setValue() override;
    void setValue(const QString &text) override;
    void setValue(PropertyValue *value, const QString &text);

private:
    void valueStored();

    PropertyValue *m_value; // not owned
    QString m_text;
    bool m_badge;
};
