// Renders one evaluated expression as a single text: members in braces,
// elements in brackets ({a=1, b=[2, 3]}), for the code editor's data tips
// and the immediate window. It is the variable builder that the debugger
// reports the value to.
#pragma once

#include "foundation/debugger/variablelistbuilder.h"
#include "foundation/expression/expressionvalue.h"

#include <QList>
#include <QString>

class TextVariableView : public VariableListBuilder
{
public:
    // radix is a display format (not -1); elementLimit the most array
    // elements rendered; expandAggregates renders members and elements
    // (else {...} and [...]); showAggregateValue puts the aggregate's value
    // in hexadecimal before its brace; topLevelLines separates top-level
    // entries by a line feed instead of ", ".
    TextVariableView(int radix, int elementLimit, bool showTypes, bool showNames, bool showValues,
                     bool charsAsStrings, const QString &floatFormat, bool expandAggregates,
                     bool showAggregateValue, bool topLevelLines);
    ~TextVariableView() override;

    bool setEvaluationContext(const EvaluationContext &context) override;
    int getPointerDisplayMode(const QString &expression, const QString &targetType,
                              quint64 pointerValue, int &elementCount) override;
    int getArrayDisplayMode(const QString &expression, const QString &type,
                            unsigned &elementCount) override;
    void addPrimitive(const QString &name, const QString &expression, const ExpressionValue &value,
                      const QString &type, const QString &address) override;
    void *beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                      const QString &type, const QString &address, int byteSize) override;
    void endStruct(void *handle) override;
    void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                     const QString &type, const QString &address, int byteSize) override;
    void endArray(void *handle) override;
    void clearParent() override;
    XMLElement *getListTemplate(const QString &expression) override;
    bool showMemberFunctions() override;

    // The last top-level scalar reported; false when there was none.
    bool getValue(ExpressionValue &value) const;
    const QString &text() const { return m_text; }

private:
    void appendEntry(const QString &name, const QString &type, const QString &value);
    void *begin(const QString &name, const ExpressionValue &value, const QString &type,
                const char *open, const char *collapsed, bool namesInside);
    void end();
    QString scalarText(const ExpressionValue &value) const;

    int m_radix;
    int m_elementLimit;
    bool m_showTypes;
    bool m_showNames;
    bool m_showValues;
    bool m_charsAsStrings;
    QString m_floatFormat;
    bool m_expandAggregates;
    bool m_showAggregateValue;
    bool m_topLevelLines;

    QString m_text;
    bool m_atStart = true;
    int m_depth = 0;
    // Whether the last array question cut the count; taken by the array
    // that opens next, so an inner array's answer cannot change whether an
    // outer one shows ",...".
    bool m_pendingTruncated = false;
    QList<bool> m_truncated;
    QList<bool> m_nameStack;
    ExpressionValue m_lastValue;
    bool m_hasValue = false;
};
