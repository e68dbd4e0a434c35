// The byte link a terminal talks over, normally a serial port. The terminal
// sets the line parameters, opens and closes the link and moves single
// bytes; how they reach the target is the link's business.
#pragma once

#include <QString>
#include <QtGlobal>

class TerminalLink
{
public:
    enum Parity { NoParity = 0, EvenParity = 1, OddParity = 2 };
    enum StopBits { OneStop = 0, OneAndHalfStop = 1, TwoStop = 2 };
    enum FlowControl { NoFlowControl = 0, SoftwareFlowControl = 1, HardwareFlowControl = 2 };
    // open's access mode: read and write.
    static constexpr int ReadWrite = 3;

    virtual ~TerminalLink();

    // Set by the terminal before open.
    QString portName;
    int baudRate = 9600;
    quint8 dataBits = 8;
    int parity = NoParity;
    int stopBits = OneStop;
    int flowControl = NoFlowControl;
    // The link's own switch (a serial port raises its DTR line with it).
    bool extraFlag = false;
    // Whether the link is open; kept by open and close.
    bool opened = false;

    virtual bool open(int mode) = 0;
    virtual void close() = 0;
    // The next received byte (0 to 255), or a negative number when none is
    // waiting. Never blocks.
    virtual int readByte() = 0;
    virtual void writeByte(quint8 byte) = 0;
};
