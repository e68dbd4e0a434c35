// The terminal's link over a serial port (Qt SerialPort): the port name is a
// device path such as /dev/ttyUSB0. Received bytes are fetched when asked
// for, without waiting, so the terminal's poll needs no event loop of its own.
#pragma once

#include "debugviews/terminallink.h"

#include <QSerialPort>

class SerialTerminalLink : public TerminalLink
{
public:
    SerialTerminalLink();
    ~SerialTerminalLink() override;

    bool open(int mode) override;
    void close() override;
    int readByte() override;
    void writeByte(quint8 byte) override;

    // Why the last open failed; empty after a success.
    QString errorText() const { return m_errorText; }

private:
    QSerialPort m_port;
    QString m_errorText;
};
