// The byte store behind the binary editor: the editor never touches bytes
// itself but goes through this interface.
#pragma once

#include "foundation/path.h"

#include <QByteArray>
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
};
