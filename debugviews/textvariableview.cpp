/*
 * Builds text from nested reports of scalars, structs and arrays. appendEntry writes an entry and
 * the separator before it, while begin and end track the nesting through m_depth, m_atStart and a
 * stack of name settings. Opening and closing calls must pair up, since the null handles carry
 * nothing and the state lives in those members. An array's display mode is asked before it opens,
 * so that a cut of its element count can be remembered until it closes.
 */
#include "debugviews/textvariableview.h"

#include "debugviews/valuetext.h"
#include "foundation/debugger/pointerdisplaymode.h"

TextVariableView::TextVariableView(int radix, int elementLimit, bool showTypes, bool showNames,
                                   bool showValues, bool charsAsStrings, const QString &floatFormat,
                                   bool expandAggregates, bool showAggregateValue,
                                   bool topLevelLines)
    : m_radix(radix),
      m_elementLimit(elementLimit),
      m_showTypes(showTypes),
      m_showNames(showNames),
      m_showValues(showValues),
      m_charsAsStrings(charsAsStrings),
      m_floatFormat(floatFormat),
      m_expandAggregates(expandAggregates),
      m_showAggregateValue(showAggregateValue),
      m_topLevelLines(topLevelLines)
{
}

TextVariableView::~TextVariableView() = default;

void TextVariableView::appendEntry(const QString &name, const QString &type, const QString &value)
{
    // m_atStart is true at the very beginning and just after an opening brace or bracket, where no
    // separator belongs. Later entries get one, as b and c do in {a=1, b=2, c=3}.
    if (!m_atStart)
        m_text += m_topLevelLines && m_depth == 0 ? QStringLiteral("\n") : QStringLiteral(", ");
    if (m_showTypes) {
        m_text += type + QLatin1Char(' ');
        m_atStart = false;
    }
    if (m_showNames) {
        m_text += name;
        m_atStart = false;
    }
    if (m_showValues) {
        // Array elements have names switched off, so they read [2, 3] with no equals signs.
        if (m_showNames)
            m_text += QLatin1Char('=');
        m_text += value;
        m_atStart = false;
    }
}

QString TextVariableView::scalarText(const ExpressionValue &value) const
{
    // UnsignedDecimal is a format rather than a base: it becomes base 10 with the unsigned flag
    // set.
    const bool unsignedDecimal = m_radix == DisplayFormat::UnsignedDecimal;
    return value.toText(unsignedDecimal ? 10 : m_radix, unsignedDecimal,
                        m_radix == DisplayFormat::Character, m_floatFormat);
}

bool TextVariableView::setEvaluationContext(const EvaluationContext &)
{
    return true;
}

int TextVariableView::getPointerDisplayMode(const QString &, const QString &targetType, quint64,
                                            int &)
{
    // A pointer shown as an array opens one without asking about arrays.
    m_pendingTruncated = false;
    if (m_charsAsStrings
        && (targetType == QLatin1String("char") || targetType == QLatin1String("const char")))
        return PointerDisplayMode::String;
    return PointerDisplayMode::Default;
}

int TextVariableView::getArrayDisplayMode(const QString &, const QString &type, unsigned &elementCount)
{
    m_pendingTruncated = false;
    if (m_charsAsStrings
        && (type.startsWith(QLatin1String("const char[")) || type.startsWith(QLatin1String("char["))))
        return PointerDisplayMode::String;
    // A negative limit leaves the count alone. With a limit of 3, an array of 10 elements is cut
    // to 3 and marked as cut; an array of exactly 3 is not.
    if (m_elementLimit >= 0 && unsigned(m_elementLimit) < elementCount) {
        elementCount = unsigned(m_elementLimit);
        m_pendingTruncated = true;
    }
    return PointerDisplayMode::Array;
}

void TextVariableView::addPrimitive(const QString &name, const QString &, const ExpressionValue &value,
                                    const QString &type, const QString &)
{
    if (m_depth > 0 && !m_expandAggregates)
        return;
    appendEntry(name, type, scalarText(value));
    // Only a scalar outside any aggregate is kept for getValue; a member such as a in {a=1} does
    // not count.
    if (m_depth == 0) {
        m_lastValue = value;
        m_hasValue = true;
    }
}

void *TextVariableView::begin(const QString &name, const ExpressionValue &value, const QString &type,
                              const char *open, const char *collapsed, bool namesInside)
{
    // Inside a collapsed aggregate nothing shows, nested ones included.
    if (m_depth == 0 || m_expandAggregates) {
        QString text = m_showAggregateValue ? value.toText(16) : QString();
        text += QLatin1String(m_expandAggregates ? open : collapsed);
        appendEntry(name, type, text);
    }
    // Depth and name setting change even when nothing was written, so that end can undo them alike
    // for shown and skipped aggregates.
    m_atStart = true;
    ++m_depth;
    m_nameStack.append(m_showNames);
    m_showNames = namesInside;
    return nullptr;
}

void TextVariableView::end()
{
    --m_depth;
    // A closed aggregate counts as an entry even when empty, so a sibling after {} gets its
    // separator.
    m_atStart = false;
    if (!m_nameStack.isEmpty())
        m_showNames = m_nameStack.takeLast();
}

void *TextVariableView::beginStruct(const QString &name, const QString &, const ExpressionValue &value,
                                    const QString &type, const QString &, int)
{
    return begin(name, value, type, "{", "{...}", true);
}

void TextVariableView::endStruct(void *)
{
    if (m_expandAggregates)
        m_text += QLatin1Char('}');
    end();
}

void *TextVariableView::beginArray(const QString &name, const QString &, const ExpressionValue &value,
                                   const QString &type, const QString &, int)
{
    m_truncated.append(m_pendingTruncated);
    m_pendingTruncated = false;
    return begin(name, value, type, "[", "[...]", false);
}

void TextVariableView::endArray(void *)
{
    // The flag is popped for a collapsed array too, which keeps m_truncated in step with the
    // arrays still open.
    const bool truncated = !m_truncated.isEmpty() && m_truncated.takeLast();
    if (m_expandAggregates)
        m_text += truncated ? QStringLiteral(",...]") : QStringLiteral("]");
    end();
}

void TextVariableView::clearParent() {}

XMLElement *TextVariableView::getListTemplate(const QString &)
{
    return nullptr;
}

bool TextVariableView::showMemberFunctions()
{
    return false;
}

bool TextVariableView::getValue(ExpressionValue &value) const
{
    value = m_lastValue;
    return m_hasValue;
}
