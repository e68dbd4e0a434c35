/*
 * Writes type descriptions as text and makes deep copies of them. A description is a tree in which
 * a pointer, array or struct owns the types inside it, so both toText and clone work by calling
 * themselves on the inner nodes and building the result around the answers. An array also owns its
 * size expression, which is written and copied but not evaluated here.
 */
#include "foundation/expression/basetype.h"

#include "foundation/expression/expression.h"

BaseType::~BaseType() = default;

QString SimpleType::toText() const
{
    // Indexed by the Kind value, so the order must match the enum. A kind outside it adds no name,
    // which the range test below ensures before the array is read.
    static const char *const names[] = { "char", "short", "int", "long", "long long", "float", "double" };
    QString text = m_unsigned ? QStringLiteral("unsigned ") : QString();
    if (m_kind >= Char && m_kind <= Double)
        text += QLatin1String(names[m_kind]);
    return text;
}

QString UserType::toText() const
{
    return m_name;
}

// Adding "B" to a type named "A" gives "A::B"; the name is changed in place.
void UserType::appendScope(const QString &identifier)
{
    m_name += QStringLiteral("::") + identifier;
}

// The star follows the target's text, so a pointer to a pointer to int reads "int**".
QString PointerType::toText() const
{
    return m_target->toText() + QLatin1Char('*');
}

ArrayType::ArrayType(std::unique_ptr<BaseType> element, std::unique_ptr<Expression> size)
    : m_element(std::move(element)), m_size(std::move(size))
{
}

// Defined here because the header only forward-declares Expression, and deleting the size needs
// the complete type.
ArrayType::~ArrayType() = default;

QString ArrayType::toText() const
{
    return m_element->toText() + QLatin1Char('[') + m_size->toText() + QLatin1Char(']');
}

// An int member x of width 3 is written "int x:3;", and each further member follows without a
// space.
QString StructType::toText() const
{
    QString text;
    for (const Member &member : m_members) {
        text += member.type->toText() + QLatin1Char(' ') + member.name;
        if (member.bitWidth != 0)
            text += QLatin1Char(':') + QString::number(member.bitWidth);
        text += QLatin1Char(';');
    }
    return text;
}

// A size of 32 with a field f at bit 0 and 8 bits long gives "32 f 0 8".
QString RegisterType::toText() const
{
    QString text = QString::number(m_size);
    for (const Field &field : m_fields) {
        text += QLatin1Char(' ') + field.name + QLatin1Char(' ') + QString::number(field.bitOffset)
                + QLatin1Char(' ') + QString::number(field.bitSize);
    }
    return text;
}

std::unique_ptr<BaseType> SimpleType::clone() const
{
    return std::make_unique<SimpleType>(m_kind, m_unsigned);
}

std::unique_ptr<BaseType> UserType::clone() const
{
    return std::make_unique<UserType>(m_name);
}

std::unique_ptr<BaseType> PointerType::clone() const
{
    return std::make_unique<PointerType>(m_target->clone());
}

std::unique_ptr<BaseType> ArrayType::clone() const
{
    // Copying the size can raise, since some expressions cannot be duplicated; the array copy then
    // fails as a whole.
    return std::make_unique<ArrayType>(m_element->clone(), m_size ? m_size->clone() : nullptr);
}

std::unique_ptr<BaseType> StructType::clone() const
{
    // A member owns its type through a unique_ptr, so the vector cannot simply be copied and is
    // rebuilt member by member.
    std::vector<Member> members;
    members.reserve(m_members.size());
    for (const Member &member : m_members)
        members.push_back(Member { member.name, member.type->clone(), member.bitWidth });
    return std::make_unique<StructType>(std::move(members));
}

std::unique_ptr<BaseType> RegisterType::clone() const
{
    return std::make_unique<RegisterType>(m_size, m_fields);
}
