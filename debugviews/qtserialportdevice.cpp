// Qt SerialPort behind the terminal and the port setting; built as
// libzorvan_serialport.so (debugviews/serialportdevice.h).
#include "debugviews/serialportdevice.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace {

class QtSerialPortDevice : public SerialPortDevice
{
public:
    bool open(const Settings &settings, int mode, QString *error) override
    {
        close();
        m_port.setPortName(settings.portName);
        // Set before opening: the port applies them as it opens.
        m_port.setBaudRate(settings.baudRate);
        m_port.setDataBits(settings.dataBits >= 5 && settings.dataBits <= 8
                                   ? QSerialPort::DataBits(settings.dataBits)
                                   : QSerialPort::Data8);
        static const QSerialPort::Parity parities[] = { QSerialPort::NoParity, QSerialPort::EvenParity,
                                                         QSerialPort::OddParity };
        m_port.setParity(settings.parity >= 0 && settings.parity <= 2 ? parities[settings.parity]
                                                                      : QSerialPort::NoParity);
        static const QSerialPort::StopBits stops[] = { QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                        QSerialPort::TwoStop };
        m_port.setStopBits(settings.stopBits >= 0 && settings.stopBits <= 2 ? stops[settings.stopBits]
                                                                            : QSerialPort::OneStop);
        static const QSerialPort::FlowControl flows[] = { QSerialPort::NoFlowControl,
                                                           QSerialPort::SoftwareControl,
                                                           QSerialPort::HardwareControl };
        m_port.setFlowControl(settings.flowControl >= 0 && settings.flowControl <= 2
                                      ? flows[settings.flowControl]
                                      : QSerialPort::NoFlowControl);
        if (!m_port.open(QIODevice::OpenMode(mode & int(QIODevice::ReadWrite)))) {
            if (error)
                *error = m_port.errorString();
            return false;
        }
        // A device without modem lines (a pseudo-terminal) refuses this; the
        // link works without it.
        m_port.setDataTerminalReady(settings.dataTerminalReady);
        return true;
    }

    void close() override
    {
        if (m_port.isOpen())
            m_port.close();
    }

    bool isOpen() const override { return m_port.isOpen(); }

    int readByte() override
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

    void writeByte(quint8 byte) override
    {
        if (!m_port.isOpen())
            return;
        m_port.putChar(char(byte));
        // Hands the byte to the device at once instead of at the next event.
        m_port.flush();
    }

private:
    QSerialPort m_port;
};

} // namespace

extern "C" Q_DECL_EXPORT SerialPortDevice *zorvanCreateSerialPortDevice()
{
    return new QtSerialPortDevice;
}

extern "C" Q_DECL_EXPORT void zorvanListSerialPorts(QList<SerialPortLister::Port> *ports)
{
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports->append({ info.description(), info.systemLocation() });
}
