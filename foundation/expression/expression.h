// The expression tree: each node evaluates its operands and applies a value
// operator or asks one of its parser's hooks, so that a debugger's parser
// decides what names, members, calls, casts, sizes and assignments mean.
// The node classes are small and only serve the tree, so they share this file.
#pragma once

#include "foundation/expression/expressionvalue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// BaseType stays incomplete in this header, which is why the nodes that own one, CastExpression
// and SizeofExpression, only declare their destructors here: destroying a unique_ptr member needs
// the full type.
class BaseType;
class ExpressionParser;

class Expression
{
public:
    // The pointer is kept for evaluation, so the parser has to outlive the tree it built.
    explicit Expression(ExpressionParser *parser) : m_parser(parser) {}
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

    virtual ExpressionValue evaluate() const = 0;
    virtual QString toText() const = 0;
    virtual ~Expression();
    // Gives value to every identifier called name below this node; returns
    // whether this node itself was such an identifier.
    virtual bool bind(const QByteArray &name, quint32 value);
    // A deep copy; raises "cannot duplicate expression" where none can be made.
    virtual std::unique_ptr<Expression> clone() const;

    ExpressionParser *parser() const { return m_parser; }
    // Nodes on the longest path from here to a leaf. Evaluating, printing and
    // destroying recurse that deep, so the parser refuses trees beyond a limit.
    int depth() const { return m_depth; }

protected:
    void setDepthAbove(std::initializer_list<const Expression *> children);
    void setDepth(int depth) { m_depth = depth; }

    ExpressionParser *m_parser; // not owned; its hooks serve the evaluation

private:
    // A leaf counts itself, so nodes without children can leave this alone.
    int m_depth = 1;
};

// The derived literal nodes differ only in how their constructors make the value, and inherit
// evaluation, printing and cloning from here. The parser also builds this class directly, for the
// index 0 it supplies when it reads *x.
class ConstantExpression : public Expression
{
public:
    ConstantExpression(ExpressionParser *parser, ExpressionValue value)
        : Expression(parser), m_value(std::move(value))
    {
    }
    ExpressionValue evaluate() const override;
    QString toText() const override;
    std::unique_ptr<Expression> clone() const override;

    const ExpressionValue &value() const { return m_value; }

private:
    ExpressionValue m_value;
};

class IntegerConstantExpression : public ConstantExpression
{
public:
    // Hexadecimal and binary literals arrive here as well as plain ones, so they all become signed
    // values whatever notation they were written in.
    IntegerConstantExpression(ExpressionParser *parser, qint64 value)
        : ConstantExpression(parser, ExpressionValue::fromSigned(value, 8))
    {
    }
};

class FloatConstantExpression : public ConstantExpression
{
public:
    FloatConstantExpression(ExpressionParser *parser, double value)
        : ConstantExpression(parser, ExpressionValue::fromDouble(value, 8))
    {
    }
};

class StringConstantExpression : public ConstantExpression
{
public:
    // Expects the text without its quotes; the parser strips them before it calls this.
    StringConstantExpression(ExpressionParser *parser, const QString &text)
        : ConstantExpression(parser, ExpressionValue::fromString(text))
    {
    }
};

class IdentifierExpression : public Expression
{
public:
    IdentifierExpression(ExpressionParser *parser, QString name)
        : Expression(parser), m_name(std::move(name))
    {
    }
    ExpressionValue evaluate() const override;
    QString toText() const override;
    bool bind(const QByteArray &name, quint32 value) override;
    std::unique_ptr<Expression> clone() const override;

    const QString &name() const { return m_name; }
    // Since 0 stands for not bound, a caller cannot tell an identifier bound to 0 from one that
    // bind() did not reach.
    quint32 binding() const { return m_binding; }

private:
    QString m_name;
    quint32 m_binding = 0; // 0 means not bound
};

// Holds the parts of a name in the order written. Both a::b and ::a::b give {"a", "b"}, because
// the parser does not record a leading "::", and ::a gives a list with a single part.
class ScopedIdentifierExpression : public Expression
{
public:
    ScopedIdentifierExpression(ExpressionParser *parser, QStringList names)
        : Expression(parser), m_names(std::move(names))
    {
    }
    ExpressionValue evaluate() const override;
    QString toText() const override;
    std::unique_ptr<Expression> clone() const override;

    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
};

// Has no clone() of its own, unlike the identifier nodes. The parser clones the target of compound
// assignments, ++ and --, so those forms depend on the target's class providing one.
class RegisterExpression : public Expression
{
public:
    RegisterExpression(ExpressionParser *parser, QString name)
        : Expression(parser), m_name(std::move(name))
    {
    }
    ExpressionValue evaluate() const override;
    QString toText() const override;

private:
    QString m_name; // without the "@"
};

// Shared base of the !, ~ and - nodes; a derived class supplies evaluate() and its printed name.
// The operand is owned here, and bind() is overridden so that names inside it can be reached.
class UnaryExpression : public Expression
{
public:
    UnaryExpression(ExpressionParser *parser, std::unique_ptr<Expression> operand);
    ~UnaryExpression() override;
    QString toText() const override;
    bool bind(const QByteArray &name, quint32 value) override;

    const Expression *operand() const { return m_operand.get(); }

protected:
    // The operand's value with any symbol resolved.
    ExpressionValue resolvedOperand() const;
    QString textWithName(const char *className) const;

    std::unique_ptr<Expression> m_operand;
};

class LogicalNotExpression : public UnaryExpression
{
public:
    using UnaryExpression::UnaryExpression;
    ExpressionValue evaluate() const override;
    QString toText() const override { return textWithName("LogicalNotExpression"); }
};

class BitNotExpression : public UnaryExpression
{
public:
    using UnaryExpression::UnaryExpression;
    ExpressionValue evaluate() const override;
    QString toText() const override { return textWithName("BitNotExpression"); }
};

// Unary plus has no such node: the parser hands back the operand of + as it is.
class NegateExpression : public UnaryExpression
{
public:
    using UnaryExpression::UnaryExpression;
    ExpressionValue evaluate() const override;
    QString toText() const override { return textWithName("NegateExpression"); }
};

// Derives from Expression directly, so it lacks the resolvedOperand() helper of the value
// operators. An address concerns where the operand lives, which a resolved value alone does not
// tell.
class AddressofExpression : public Expression
{
public:
    AddressofExpression(ExpressionParser *parser, std::unique_ptr<Expression> operand);
    ~AddressofExpression() override;
    ExpressionValue evaluate() const override;
    QString toText() const override;
    bool bind(const QByteArray &name, quint32 value) override;

private:
    std::unique_ptr<Expression> m_operand;
};

// Owns two operands and hands out borrowed pointers to them. Operator nodes fill in operatorText()
// for the inherited toText(); indexing and member access override toText() instead and so can
// leave the empty default.
class BinaryExpression : public Expression
{
public:
    BinaryExpression(ExpressionParser *parser, std::unique_ptr<Expression> left,
                     std::unique_ptr<Expression> right);
    ~BinaryExpression() override;
    QString toText() const override;
    bool bind(const QByteArray &name, quint32 value) override;

    const Expression *left() const { return m_left.get(); }
    const Expression *right() const { return m_right.get(); }

protected:
    // The operator between the operands when the node prints itself.
    virtual const char *operatorText() const { return ""; }

    std::unique_ptr<Expression> m_left;
    std::unique_ptr<Expression> m_right;
};

// Binary nodes that differ only in what they compute and the operator they
// print.
#define ZORVAN_VALUE_OPERATOR_NODE(ClassName, text)                                                \
    class ClassName : public BinaryExpression                                                      \
    {                                                                                              \
    public:                                                                                        \
        using BinaryExpression::BinaryExpression;                                                  \
        ExpressionValue evaluate() const override;                                                 \
                                                                                                   \
    protected:                                                                                     \
        const char *operatorText() const override { return text; }                                 \
    };

// Compound assignments need no classes of their own: a += b becomes an AssignExpression whose
// right side is a PlusExpression. The generated classes do not override clone(), so a node that
// must be usable as a compound assignment target has to be written out like the bracket node
// below.
ZORVAN_VALUE_OPERATOR_NODE(MultiplyExpression, "*")
ZORVAN_VALUE_OPERATOR_NODE(DivideExpression, "/")
ZORVAN_VALUE_OPERATOR_NODE(ModExpression, "%")
ZORVAN_VALUE_OPERATOR_NODE(PlusExpression, "+")
ZORVAN_VALUE_OPERATOR_NODE(MinusExpression, "-")
ZORVAN_VALUE_OPERATOR_NODE(LshiftExpression, "<<")
ZORVAN_VALUE_OPERATOR_NODE(RshiftExpression, ">>")
ZORVAN_VALUE_OPERATOR_NODE(LtExpression, "<")
ZORVAN_VALUE_OPERATOR_NODE(LeExpression, "<=")
ZORVAN_VALUE_OPERATOR_NODE(GtExpression, ">")
ZORVAN_VALUE_OPERATOR_NODE(GeExpression, ">=")
ZORVAN_VALUE_OPERATOR_NODE(EqExpression, "==")
ZORVAN_VALUE_OPERATOR_NODE(NeExpression, "!=")
ZORVAN_VALUE_OPERATOR_NODE(BitAndExpression, "&")
ZORVAN_VALUE_OPERATOR_NODE(BitXorExpression, "^")
ZORVAN_VALUE_OPERATOR_NODE(BitOrExpression, "|")
ZORVAN_VALUE_OPERATOR_NODE(LogicalAndExpression, "&&")
ZORVAN_VALUE_OPERATOR_NODE(LogicalOrExpression, "||")
ZORVAN_VALUE_OPERATOR_NODE(AssignExpression, "=")

#undef ZORVAN_VALUE_OPERATOR_NODE

class LeftSquareBracketExpression : public BinaryExpression
{
public:
    using BinaryExpression::BinaryExpression;
    // Serves a[i] and also unary *, since the parser reads *p as p[0].
    ExpressionValue evaluate() const override;
    QString toText() const override;
    // Needed for a[i] += 1 and a[i]++, where one copy is the target and the other is read. Being a
    // deep copy, it depends on both operands being able to copy themselves.
    std::unique_ptr<Expression> clone() const override;
};

// Built for ".", for "->" and for a "::" that follows something other than a plain name. The right
// operand comes from parseIdentifier(), so it is a name node rather than a general expression.
class DotExpression : public BinaryExpression
{
public:
    using BinaryExpression::BinaryExpression;
    ExpressionValue evaluate() const override;
    QString toText() const override;
    std::unique_ptr<Expression> clone() const override;
};

// Built for ".*" and "->*"; its right operand, too, is read as a name.
class PtrToMemberExpression : public BinaryExpression
{
public:
    using BinaryExpression::BinaryExpression;
    ExpressionValue evaluate() const override;
    QString toText() const override;
    std::unique_ptr<Expression> clone() const override;
};

// Keeps the parsed type description together with the operand and owns both. The operand is a
// unary expression, so (int)a + b casts a alone.
class CastExpression : public Expression
{
public:
    CastExpression(ExpressionParser *parser, std::unique_ptr<BaseType> type,
                   std::unique_ptr<Expression> operand);
    ~CastExpression() override;
    ExpressionValue evaluate() const override;
    QString toText() const override;
    std::unique_ptr<Expression> clone() const override;
    bool bind(const QByteArray &name, quint32 value) override;

    const BaseType *type() const { return m_type.get(); }

private:
    std::unique_ptr<BaseType> m_type;
    std::unique_ptr<Expression> m_operand;
};

class CallExpression : public Expression
{
public:
    CallExpression(ExpressionParser *parser, std::unique_ptr<Expression> callee,
                   std::vector<std::unique_ptr<Expression>> arguments);
    ~CallExpression() override;
    ExpressionValue evaluate() const override;
    QString toText() const override;

private:
    std::unique_ptr<Expression> m_callee;
    // In the order written; empty for f().
    std::vector<std::unique_ptr<Expression>> m_arguments;
};

// Works on either a type or an expression, and each constructor is given just one of the two. The
// parser tries the content of sizeof(...) as a type first and falls back to an expression.
class SizeofExpression : public Expression
{
public:
    SizeofExpression(ExpressionParser *parser, std::unique_ptr<Expression> operand);
    SizeofExpression(ExpressionParser *parser, std::unique_ptr<BaseType> type);
    ~SizeofExpression() override;
    ExpressionValue evaluate() const override;
    QString toText() const override;
    bool bind(const QByteArray &name, quint32 value) override;

private:
    std::unique_ptr<Expression> m_operand; // or none
    std::unique_ptr<BaseType> m_type; // or none
};

// Stands for addressof("file", line) and has no child nodes. The file name is stored without its
// quotes.
class AddressofLineExpression : public Expression
{
public:
    AddressofLineExpression(ExpressionParser *parser, QString file, int line)
        : Expression(parser), m_file(std::move(file)), m_line(line)
    {
    }
    ExpressionValue evaluate() const override;
    QString toText() const override;

private:
    QString m_file;
    int m_line;
};

// Stands for a[start:stop]. The parser requires both bounds and reads each as a full expression.
class ArraySliceExpression : public Expression
{
public:
    ArraySliceExpression(ExpressionParser *parser, std::unique_ptr<Expression> array,
                         std::unique_ptr<Expression> start, std::unique_ptr<Expression> stop);
    ~ArraySliceExpression() override;
    ExpressionValue evaluate() const override;
    QString toText() const override;

private:
    std::unique_ptr<Expression> m_array;
    std::unique_ptr<Expression> m_start;
    std::unique_ptr<Expression> m_stop;
};
