// The byte store behind the binary editor: the editor never touches bytes
// itself but goes through this interface.
#pragma once

#include "foundation/path.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class BinaryEditInterface
{
public:
    virtual ~BinaryEditInterface() = default;

    virtual bool canRead() const { return true; }
    virtual bool canWrite() const { return true; }
    virtual bool canResize() const { return true; }

    virtual uint32_t size() const = 0;
    virtual void byteAt(uint32_t position, uint8_t &byte, bool &valid) const = 0;
    virtual bool overwriteByte(uint32_t position, uint8_t byte) = 0;
    virtual bool insertByte(uint32_t position, uint8_t byte) = 0;
    virtual bool removeByte(uint32_t position) = 0;
    virtual bool save() = 0;
    virtual bool saveAs(const Path &path) = 0;
    virtual Path path() const = 0;
    virtual void setPath(const Path &path) = 0;
    virtual bool toggleReadOnly() = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool isReadOnly() const = 0;
    virtual bool setFixedSize(bool fixedSize) = 0;
    virtual bool isFixedSize() const = 0;
    virtual bool resize(uint32_t count) = 0;
    virtual int indexOf(uint8_t byte) const = 0;
    virtual int indexOf(uint8_t byte, uint32_t start) const = 0;
    virtual void setData(const QByteArray &data) = 0;
    virtual bool isModified() const = 0;
    virtual void clearModified() = 0;

    // A run of insertByte calls at position, position + 1, ... in one step; a
    // store that can do it cheaper (one move of the following bytes) says so.
    virtual bool insertBytes(uint32_t position, const QByteArray &bytes)
    {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (!insertByte(position + uint32_t(i), uint8_t(bytes.at(i))))
                return false;
        return true;
    }
    // The first position in [from, to) holding the byte, or -1; unlike
    // indexOf it reaches positions beyond the int range.
    virtual int64_t find(uint8_t byte, uint32_t from, uint32_t to) const
    {
        for (uint32_t p = from; p < to && p < size(); ++p) {
            uint8_t b = 0;
            bool valid = false;
            byteAt(p, b, valid);
            if (valid && b == byte)
                return p;
        }
        return -1;
    }
    // Why the last save or saveAs failed, as the system says it ("No space
    // left on device"); empty when it did not or the store cannot tell.
    virtual QString saveError() const { return QString(); }
};
