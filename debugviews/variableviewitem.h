// One row of a variable view: an evaluated expression, a member or an
// element, with the value last reported and the one before it, the display
// choices the user made for it, and the context it is evaluated in. Reports
// find a row again by its full expression through an index kept per parent,
// so rows stay in place (open, selected, with their choices) from one
// evaluation to the next.
#pragma once

#include "foundation/expression/expressionvalue.h"
#include "foundation/path.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

class VariableView;
class XMLElement;

class VariableViewItem : public QObject, public ZorvanListViewItem
{
    Q_OBJECT
public:
    enum State { Current = 0, Changed = 1, Stale = 2, Error = 3 };
    enum { RTTI = 0x5641 };

    // A new top-level row after the given one, numbered in creation order.
    VariableViewItem(VariableView *view, Q3ListViewItem *after);
    // A top-level row showing an error message instead of a value.
    VariableViewItem(VariableView *view, Q3ListViewItem *after, const Path &file, int line,
                     const QString &name, const QString &expression, const QString &message,
                     int format);
    // A child row, after the parent's last child.
    explicit VariableViewItem(VariableViewItem *parent);
    ~VariableViewItem() override;

    int rtti() const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;

    VariableView *variableView() const { return m_variableView; }
    VariableViewItem *parentItem() const { return m_parentItem; }
    // The top-level row this row belongs to (itself at top level).
    VariableViewItem *topLevelItem();

    // Empties the value columns and forgets the value, context and display
    // choices; the row closes.
    void reset();
    // What a report says of the row: name, expression, value, type, address
    // and size, shown in the columns; the value becomes editable.
    void describe(const QString &name, const QString &expression, const ExpressionValue &value,
                  const QString &type, const QString &address, int size);
    // Column 1 from the value in the row's format; left alone while the row
    // has no name.
    void refreshValueText();
    // Changed, with column 1 in red, for the row and every row above it.
    void markChanged();
    void setCurrent();
    void setValueColor(const QColor &color);

    const QString &expression() const { return m_expression; }
    void setExpression(const QString &expression);
    // The row among this row's children whose expression is the given one
    // (the first in order when several are); null when none.
    VariableViewItem *findChild(const QString &expression) const;
    // Sets the list template from a next-field name: none for an empty name.
    void setListTemplate(const QString &nextField);
    XMLElement *listTemplate() const { return m_listTemplate.get(); }

    int state = Current;
    ExpressionValue value;
    ExpressionValue previousValue;
    int format = -1;
    Path file;
    int line = 0;
    QString typeText;
    int size = 0;
    int sequence = 0;
    bool modeChosen = false;
    bool pointerModeApplies = false;
    bool arrayCountApplies = false;
    int displayMode = 0;
    int elementCount = 0;

private:
    friend class VariableView;

    // Rows by expression, kept by the owner of a level: the view for the
    // top-level rows, the parent row for its children.
    using Index = QHash<QString, QList<VariableViewItem *>>;
    Index &ownerIndex() const;
    static VariableViewItem *firstInOrder(const QList<VariableViewItem *> &rows);
    void unindex();

    VariableView *m_variableView = nullptr;
    VariableViewItem *m_parentItem = nullptr;
    QString m_expression;
    Index m_childIndex;
    // The child a report found or made last: reports come in order, so the
    // next one is most likely the row after it.
    mutable VariableViewItem *m_lastFound = nullptr;
    std::unique_ptr<XMLElement> m_listTemplate;
};
