// The terminal's link over a serial port (Qt SerialPort, loaded with the
// first open: debugviews/serialportdevice.h): the port name is a device path
// such as /dev/ttyUSB0. Received bytes are fetched when asked for, without
// waiting, so the terminal's poll needs no event loop of its own.
#pragma once

#include "debugviews/terminallink.h"

#include <memory>

class SerialPortDevice;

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
    std::unique_ptr<SerialPortDevice> m_port;
    QString m_errorText;
};
