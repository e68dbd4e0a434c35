/*
 * Turns the calls of a debugger engine into lines of text, so that a test can compare the order
 * and the arguments of what it was told. The questions about display modes are logged as well and
 * then answered from the tables the test filled. Structs and arrays share begin() and end(), which
 * pair the two lines of a node by the number of its handle.
 */
#include "recordingbuilder.h"

#include "foundation/debugger/evaluationcontext.h"

bool RecordingBuilder::setEvaluationContext(const EvaluationContext &context)
{
    calls.append(QStringLiteral("context"));
    return context.flag;
}

int RecordingBuilder::getPointerDisplayMode(const QString &expression, const QString &targetType,
                                            quint64, int &elementCount)
{
    calls.append(QStringLiteral("pointerMode %1 %2").arg(expression, targetType));
    // An expression missing from the table gets mode 0 and a count of 0.
    const auto answer = pointerModes.value(expression, { 0, 0 });
    elementCount = answer.second;
    return answer.first;
}

int RecordingBuilder::getArrayDisplayMode(const QString &expression, const QString &type,
                                          unsigned &elementCount)
{
    // The count logged is the one the engine passed in. It is not changed afterwards, so the
    // engine keeps the full length.
    calls.append(QStringLiteral("arrayMode %1 %2 %3").arg(expression, type).arg(elementCount));
    return arrayModes.value(expression, 2);
}

void RecordingBuilder::addPrimitive(const QString &name, const QString &expression,
                                    const ExpressionValue &value, const QString &type,
                                    const QString &address)
{
    // An empty address would leave a blank at the end of the line, which trimmed() takes off.
    calls.append(QStringLiteral("addPrimitive %1 %2 %3 %4 %5")
                         .arg(name, expression, value.toText(), type, address)
                         .trimmed());
}

void *RecordingBuilder::begin(const char *kind, const QString &name, const QString &expression,
                              const QString &type, int byteSize)
{
    // The handle is only a number dressed as a pointer and must not be dereferenced. Counting from
    // 1 keeps it from being null.
    const quintptr handle = m_nextHandle++;
    calls.append(QStringLiteral("begin%1 %2 %3 %4 %5 #%6")
                         .arg(QLatin1String(kind), name, expression, type)
                         .arg(byteSize)
                         .arg(handle));
    return reinterpret_cast<void *>(handle);
}

void RecordingBuilder::end(const char *kind, void *handle)
{
    calls.append(QStringLiteral("end%1 #%2").arg(QLatin1String(kind)).arg(reinterpret_cast<quintptr>(handle)));
}

void *RecordingBuilder::beginStruct(const QString &name, const QString &expression,
                                    const ExpressionValue &, const QString &type, const QString &,
                                    int byteSize)
{
    return begin("Struct", name, expression, type, byteSize);
}

void RecordingBuilder::endStruct(void *handle)
{
    end("Struct", handle);
}

void *RecordingBuilder::beginArray(const QString &name, const QString &expression,
                                   const ExpressionValue &, const QString &type, const QString &,
                                   int byteSize)
{
    return begin("Array", name, expression, type, byteSize);
}

void RecordingBuilder::endArray(void *handle)
{
    end("Array", handle);
}

void RecordingBuilder::clearParent()
{
    calls.append(QStringLiteral("clearParent"));
}

XMLElement *RecordingBuilder::getListTemplate(const QString &)
{
    return nullptr;
}

bool RecordingBuilder::showMemberFunctions()
{
    return false;
}
