#include "debugviews/serialterminallink.h"

SerialTerminalLink::SerialTerminalLink() = default;

SerialTerminalLink::~SerialTerminalLink()
{
    close();
}

bool SerialTerminalLink::open(int mode)
{
    close();
    m_port.setPortName(portName);
    // Set before opening: the port applies them as it opens.
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(dataBits >= 5 && dataBits <= 8 ? QSerialPort::DataBits(dataBits)
                                                      : QSerialPort::Data8);
    static const QSerialPort::Parity parities[] = { QSerialPort::NoParity, QSerialPort::EvenParity,
                                                     QSerialPort::OddParity };
    m_port.setParity(parity >= 0 && parity <= 2 ? parities[parity] : QSerialPort::NoParity);
    static const QSerialPort::StopBits stops[] = { QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                    QSerialPort::TwoStop };
    m_port.setStopBits(stopBits >= 0 && stopBits <= 2 ? stops[stopBits] : QSerialPort::OneStop);
    static const QSerialPort::FlowControl flows[] = { QSerialPort::NoFlowControl,
                                                       QSerialPort::SoftwareControl,
                                                       QSerialPort::HardwareControl };
    m_port.setFlowControl(flowControl >= 0 && flowControl <= 2 ? flows[flowControl]
                                                               : QSerialPort::NoFlowControl);
    opened = m_port.open(QIODevice::OpenMode(mode & int(QIODevice::ReadWrite)));
    if (!opened) {
        m_errorText = m_port.errorString();
        return false;
    }
    m_errorText.clear();
    // A device without modem lines (a pseudo-terminal) refuses this; the
    // link works without it.
    m_port.setDataTerminalReady(extraFlag);
    return true;
}

void SerialTerminalLink::close()
{
    if (m_port.isOpen())
        m_port.close();
    opened = false;
}

int SerialTerminalLink::readByte()
{
    if (!m_port.isOpen())
        return -1;
    // Outside an event loop the port only learns of new bytes when asked.
    if (m_port.bytesAvailable() == 0)
        m_port.waitForReadyRead(0);
    char byte = 0;
    if (!m_port.getChar(&byte))
        return -1;
    return quint8(byte);
}

void SerialTerminalLink::writeByte(quint8 byte)
{
    if (!m_port.isOpen())
        return;
    m_port.putChar(char(byte));
    // Hands the byte to the device at once instead of at the next event.
    m_port.flush();
}
