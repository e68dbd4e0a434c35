// An integer validator in a chosen number base (hexadecimal in every use),
// for address and value fields.
#pragma once

#include <QIntValidator>

class BaseValidator : public QIntValidator
{
public:
    BaseValidator(int bottom, int top, int base, QObject *parent = nullptr)
        : QIntValidator(bottom, top, parent), m_base(base)
    {
    }

    int base() const { return m_base; }
    void setBase(int base) { m_base = base; }

    // Empty: Intermediate; not a number in the base: Invalid; inside the
    // range: Acceptable; outside it: Intermediate.
    State validate(QString &text, int &position) const override;

private:
    int m_base;
};
