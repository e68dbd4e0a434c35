// Type descriptions: the parsed form of a type name in a cast or a sizeof,
// handed to the parser's hooks, which decide what the type means. The small
// subclasses share this file with their base.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class Expression;

class BaseType
{
public:
    virtual QString toText() const = 0;
    // A deep copy, so that a cast can be duplicated ("(*(int *)a)++" reads
    // and writes through its own copy); raises where the copy cannot be made.
    virtual std::unique_ptr<BaseType> clone() const = 0;
    virtual ~BaseType();
};

class SimpleType : public BaseType
{
public:
    enum Kind : qint32 { Char = 0, Short = 1, Int = 2, Long = 3, LongLong = 4, Float = 5, Double = 6 };

    SimpleType(Kind kind, bool isUnsigned) : m_kind(kind), m_unsigned(isUnsigned) {}
    QString toText() const override;
    std::unique_ptr<BaseType> clone() const override;

    Kind kind() const { return m_kind; }
    bool isUnsigned() const { return m_unsigned; }

private:
    Kind m_kind;
    bool m_unsigned;
};

class UserType : public BaseType
{
public:
    explicit UserType(QString name) : m_name(std::move(name)) {}
    QString toText() const override;
    std::unique_ptr<BaseType> clone() const override;

    const QString &name() const { return m_name; }
    void appendScope(const QString &identifier);

private:
    QString m_name;
};

class PointerType : public BaseType
{
public:
    explicit PointerType(std::unique_ptr<BaseType> target) : m_target(std::move(target)) {}
    QString toText() const override;
    std::unique_ptr<BaseType> clone() const override;

    const BaseType *target() const { return m_target.get(); }

private:
    std::unique_ptr<BaseType> m_target;
};

class ArrayType : public BaseType
{
public:
    ArrayType(std::unique_ptr<BaseType> element, std::unique_ptr<Expression> size);
    ~ArrayType() override;
    QString toText() const override;
    std::unique_ptr<BaseType> clone() const override;

    const BaseType *element() const { return m_element.get(); }
    // Kept unevaluated: the debugger's parser decides what it means.
    const Expression *sizeExpression() const { return m_size.get(); }

private:
    std::unique_ptr<BaseType> m_element;
    std::unique_ptr<Expression> m_size;
};

class StructType : public BaseType
{
public:
    struct Member
    {
        QString name; // empty when the member has none
        std::unique_ptr<BaseType> type;
        int bitWidth = 0; // 0 when none was given
    };

    explicit StructType(std::vector<Member> members) : m_members(std::move(members)) {}
    QString toText() const override;
    std::unique_ptr<BaseType> clone() const override;

    const std::vector<Member> &members() const { return m_members; }

private:
    std::vector<Member> m_members;
};

class RegisterType : public BaseType
{
public:
    struct Field
    {
        QString name;
        int bitOffset = 0;
        int bitSize = 0;
    };

    RegisterType(qint64 size, QList<Field> fields) : m_size(size), m_fields(std::move(fields)) {}
    QString toText() const override;
    std::unique_ptr<BaseType> clone() const override;

    qint64 size() const { return m_size; }
    const QList<Field> &fields() const { return m_fields; }

private:
    qint64 m_size;
    QList<Field> m_fields;
};
