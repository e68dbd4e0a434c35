// A VariableListBuilder for tests: writes one line per call it receives and
// answers the display-mode questions from tables by expression (default
// otherwise: pointers 0, arrays 2 with their full length).
#pragma once

#include "foundation/debugger/variablelistbuilder.h"

#include <QHash>
#include <QPair>
#include <QStringList>

class RecordingBuilder : public VariableListBuilder
{
public:
    // "addPrimitive name expression value type address",
    // "beginStruct name expression type size #handle", "endStruct #handle",
    // and the same for arrays; the questions as "pointerMode expression
    // target" and "arrayMode expression type count".
    QStringList calls;
    // Mode and element count by expression.
    QHash<QString, QPair<int, int>> pointerModes;
    QHash<QString, int> arrayModes;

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

private:
    void *begin(const char *kind, const QString &name, const QString &expression,
                const QString &type, int byteSize);
    void end(const char *kind, void *handle);

    // Handles are small distinct numbers, so a test can match them up.
    quintptr m_nextHandle = 1;
};
