// Memory-summary records: an output section placed in a memory segment, and a
// segment of the target's memory map. A section is drawn with the segments
// whose second name equals its own.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class SectionInformation
{
public:
    SectionInformation(QString name, QString secondName, uint32_t start, uint32_t size, uint32_t used)
        : m_name(std::move(name)), m_secondName(std::move(secondName)), m_start(start), m_size(size),
          m_used(used)
    {
    }
    virtual ~SectionInformation() = default;

    virtual QString name() const { return m_name; }
    virtual QString secondName() const { return m_secondName; }
    virtual uint32_t start() const { return m_start; }
    virtual uint32_t size() const { return m_size; }
    virtual uint32_t used() const { return m_used; }

private:
    QString m_name;
    QString m_secondName;
    uint32_t m_start = 0;
    uint32_t m_size = 0;
    uint32_t m_used = 0;
};
