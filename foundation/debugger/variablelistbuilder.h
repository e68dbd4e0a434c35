// The receiver of an evaluated expression: the debugger walks the value depth
// first and reports each scalar, and each structure and array between a
// begin and an end call, asking before every pointer and array how to show
// it. Begin calls return a handle that goes back unchanged to their end call.
// Builder operations never throw; a failed evaluation throws from
// DebuggerInterface::evaluateInto and leaves what was already reported.
#pragma once

#include "foundation/expression/expressionvalue.h"

#include <QString>

class XMLElement;
struct EvaluationContext;

class VariableListBuilder
{
public:
    virtual ~VariableListBuilder() = default;

    // The context of the evaluation that follows; returns its flag.
    virtual bool setEvaluationContext(const EvaluationContext &context) = 0;
    // A PointerDisplayMode for the pointer with this full expression, whose
    // target has that type text; may set elementCount for the array mode.
    virtual int getPointerDisplayMode(const QString &expression, const QString &targetType,
                                      quint64 pointerValue, int &elementCount) = 0;
    // Array or String for the array with this full expression and type
    // text; elementCount comes in as the array's length and may be lowered.
    virtual int getArrayDisplayMode(const QString &expression, const QString &type,
                                    unsigned &elementCount) = 0;
    // One scalar: its short name (variable, member or "[i]"), the full
    // expression that designates it, and its address as the engine writes it.
    virtual void addPrimitive(const QString &name, const QString &expression,
                              const ExpressionValue &value, const QString &type,
                              const QString &address) = 0;
    virtual void *beginStruct(const QString &name, const QString &expression,
                              const ExpressionValue &value, const QString &type,
                              const QString &address, int byteSize) = 0;
    virtual void endStruct(void *handle) = 0;
    virtual void *beginArray(const QString &name, const QString &expression,
                             const ExpressionValue &value, const QString &type,
                             const QString &address, int byteSize) = 0;
    virtual void endArray(void *handle) = 0;
    // Forgets any open aggregate: the next report is a top-level one.
    virtual void clearParent() = 0;
    // The template that walks the pointer as a linked list, or null; the
    // builder keeps it.
    virtual XMLElement *getListTemplate(const QString &expression) = 0;
    virtual bool showMemberFunctions() = 0;
};
