// What the terminal and the port setting need of Qt SerialPort. Qt SerialPort
// (with udev behind it) is loaded by every host of the editors level for a
// window few sessions open, so its users live in a library of their own
// (libzorvan_serialport.so) that no level links: SerialTerminalLink and the
// port lister load it when a port is first opened or listed.
#pragma once

#include "debugviews/serialportlister.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class SerialPortDevice
{
public:
    // The line parameters as TerminalLink keeps them.
    struct Settings
    {
        QString portName;
        int baudRate = 9600;
        int dataBits = 8;
        int parity = 0;
        int stopBits = 0;
        int flowControl = 0;
        bool dataTerminalReady = false;
    };

    virtual ~SerialPortDevice() = default;

    // Opens the port with `mode` (QIODevice's read and write bits); false
    // with the reason in `error`.
    virtual bool open(const Settings &settings, int mode, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The next received byte, or -1 when none is waiting; never blocks.
    virtual int readByte() = 0;
    // Hands the byte to the device at once.
    virtual void writeByte(quint8 byte) = 0;
};

constexpr char SerialPortLibrary[] = "libzorvan_serialport.so";
constexpr char SerialPortDeviceEntry[] = "zorvanCreateSerialPortDevice";
using SerialPortDeviceEntryFunction = SerialPortDevice *(*)();
constexpr char SerialPortListEntry[] = "zorvanListSerialPorts";
using SerialPortListEntryFunction = void (*)(QList<SerialPortLister::Port> *ports);
