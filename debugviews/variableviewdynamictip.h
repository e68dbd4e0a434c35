// The HTML of the debugger's data tips: a value in the extra formats the
// environment switches on, and the tip's title and table layout, shared by
// the variable views' tool tip and the code editor's data tip. As an object
// it is the tool tip of a variable view's viewport, which asks the view what
// to show for the row under the pointer.
#pragma once

#include "foundation/expression/expressionvalue.h"
#include "gui/qtxtooltip.h"

#include <QString>

class VariableViewDynamicTip : public QTx::ToolTip
{
public:
    // On the viewport of a variable view.
    explicit VariableViewDynamicTip(QWidget *viewport);

    // Table rows of an integer or double in each switched-on format
    // (Decimal, Hexadecimal, Binary, Octal, ASCII, Unsigned, in that order);
    // for any other value its decimal text alone.
    static QString formatsTable(const ExpressionValue &value);
    // Whether any of the six format switches is on.
    static bool showsExtraFormats();

    // One row: the label right-aligned in bold, then the text.
    static QString tipRow(const QString &label, const QString &text);
    // The whole tip: the title (inserted as it is) centred and underlined
    // over a table of the body's rows.
    static QString tip(const QString &title, const QString &body);

protected:
    void maybeTip(const QPoint &position) override;
};
