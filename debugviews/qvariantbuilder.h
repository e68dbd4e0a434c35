// The variable builder through which web pages read a debugger expression:
// scalars become numbers, booleans and strings, structures maps keyed by
// member name and arrays lists, nested as the value is. The page scripting
// object builds one on the stack, has the debugger report into it and hands
// result() to the page.
#pragma once

#include "foundation/debugger/variablelistbuilder.h"

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QVariantBuilder : public VariableListBuilder
{
public:
    QVariantBuilder();
    virtual ~QVariantBuilder();

    // The value reported; invalid when nothing was.
    QVariant result() const;

    static QVariant toVariant(const ExpressionValue &value);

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
    // An aggregate being filled, and where it goes in its parent: under its
    // name in a map, or at its position in a list.
    struct Entry
    {
        enum Kind { Scalar, Map, List };
        Kind kind = Scalar;
        int count = 0;
        QVariant scalar;
        QVariantMap map;
        QVariantList list;
        QString name;
        qsizetype position = -1;

        QVariant value() const;
    };

    // Adds into the innermost open aggregate; returns the list position the
    // value took, or -1 in a map.
    qsizetype add(const QString &name, const QVariant &value);
    void begin(const QString &name, Entry::Kind kind);
    void end();

    QList<Entry> m_stack;
};
