/*
 * Builds the HTML of data tips and shows the tip for the row under the pointer. One table drives
 * the formats: each entry ties an environment switch to a label and to the arguments for toText,
 * and both the row builder and the test for extra formats walk it. The switches are read at each
 * call, so a changed option counts from the next tip on. The tip object keeps no state and leaves
 * the choice of text to the view.
 */
#include "debugviews/variableviewdynamictip.h"

#include "debugviews/debuggeroptions.h"
#include "debugviews/variableview.h"

#include <QRect>
#include <QWidget>

namespace {

struct ExtraFormat
{
    // A pointer to member, so the table can be constant and name a setting without needing the
    // settings object.
    EnvironmentPropertyValue *EnvironmentSettings::*option;
    const char *label;
    int radix;
    bool unsignedDecimal;
    bool asCharacter;
};

// In the order the tip lists them.
const ExtraFormat extraFormats[] = {
    { &EnvironmentSettings::debuggerTipDecimal, "Decimal:&nbsp;", 10, false, false },
    { &EnvironmentSettings::debuggerTipHexadecimal, "Hexadecimal:&nbsp;", 16, false, false },
    { &EnvironmentSettings::debuggerTipBinary, "Binary:&nbsp;", 2, false, false },
    { &EnvironmentSettings::debuggerTipOctal, "Octal:&nbsp;", 8, false, false },
    { &EnvironmentSettings::debuggerTipAscii, "ASCII:&nbsp;", 10, false, true },
    { &EnvironmentSettings::debuggerTipUnsigned, "Unsigned:&nbsp;", 10, true, false },
};

} // namespace

VariableViewDynamicTip::VariableViewDynamicTip(QWidget *viewport) : QTx::ToolTip(viewport) {}

void VariableViewDynamicTip::maybeTip(const QPoint &position)
{
    // The tip's parent is the viewport given to the constructor, and the view is the viewport's
    // own parent.
    auto *viewport = static_cast<QWidget *>(parent());
    auto *view = qobject_cast<VariableView *>(viewport->parentWidget());
    if (!view)
        return;
    // Filled in by the view with the area that the tip belongs to.
    QRect rect;
    const QString text = view->toolTipAt(position, &rect);
    if (!text.isEmpty())
        QTx::ToolTip::tip(rect, text);
}

QString VariableViewDynamicTip::formatsTable(const ExpressionValue &value)
{
    const ExpressionValue::Kind kind = value.kind();
    if (kind != ExpressionValue::Signed && kind != ExpressionValue::Unsigned
        && kind != ExpressionValue::Floating)
        return value.toText(10);
    QString rows;
    for (const ExtraFormat &format : extraFormats) {
        // With all switches off a number gives an empty string; showsExtraFormats tells a caller
        // so beforehand.
        if (!debuggerOptionFlag(format.option))
            continue;
        // Only the decimal row shows doubles through the user's format.
        const QString floatFormat = format.option == &EnvironmentSettings::debuggerTipDecimal
                ? debuggerOptionText(&EnvironmentSettings::debuggerFloatFormat)
                : QString();
        rows += tipRow(QLatin1String(format.label),
                       value.toText(format.radix, format.unsignedDecimal, format.asCharacter,
                                    floatFormat));
    }
    return rows;
}

bool VariableViewDynamicTip::showsExtraFormats()
{
    for (const ExtraFormat &format : extraFormats)
        if (debuggerOptionFlag(format.option))
            return true;
    return false;
}

QString VariableViewDynamicTip::tipRow(const QString &label, const QString &text)
{
    // Both texts go in with one arg call, so a "%2" inside the label is not taken for a
    // placeholder.
    return QStringLiteral("<tr><td align=\"right\"><b>%1</b></td><td>%2</td></tr>").arg(label, text);
}

QString VariableViewDynamicTip::tip(const QString &title, const QString &body)
{
    // Joined with plus, so percent signs in the title or body stay as they are.
    return QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>") + title
            + QStringLiteral("</u>&nbsp;&nbsp;&nbsp;</b></center><p><table border=\"0\" "
                             "cellpadding=\"0\" cellspacing=\"0\">")
            + body + QStringLiteral("</table></p><p></p>");
}
