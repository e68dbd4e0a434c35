// A spin box that records the number base its owner shows it in (the binary
// editor's go-to field: 16, with the prefix "0x"); the conversions are
// QSpinBox's own.
#pragma once

#include <QSpinBox>

class SpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    int base() const { return m_base; }
    void setBase(int base) { m_base = base; }

private:
    int m_base = 10;
};
