// The descriptions of registers and their bit fields that the debug engine
// hands the register views: plain records, owned by the engine's lists.
#pragma once

#include <QList>
#include <QString>

struct BitFieldEnumerator
{
    QString name;
    quint64 value = 0;
};

struct BitFieldDescriptor
{
    QString name;
    QString description;
    // Lowest bit and width of the field; a field in two pieces has a second
    // part (width2 is 0 for one piece).
    int offset = 0;
    int width = 0;
    int offset2 = 0;
    int width2 = 0;
    QList<BitFieldEnumerator> enumerators;
};

struct RegisterDescriptor
{
    enum Access : int { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2, NoAccess = 3 };

    QString name;
    // The address of a memory-mapped register.
    quint32 address = 0;
    // Bytes.
    quint32 size = 4;
    int access = ReadWrite;
    QString description;
    // A processor register, which has no memory address.
    bool noAddress = false;
    // Copied to the register's row and its bit-field rows.
    bool rowFlag = false;
    QList<BitFieldDescriptor> bitFields;
};

using RegisterDescriptorList = QList<RegisterDescriptor>;
