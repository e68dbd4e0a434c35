/*
 * Forwards the terminal link's calls to a port object created by a library that is loaded on
 * demand. The first successful open() creates that object and later opens reuse it; until then
 * reading gives -1 and writing does nothing.
 */
#include "debugviews/serialterminallink.h"

#include "debugviews/serialportdevice.h"
#include "foundation/ondemandlibrary.h"

#include <QCoreApplication>

SerialTerminalLink::SerialTerminalLink() = default;

SerialTerminalLink::~SerialTerminalLink()
{
    close();
}

bool SerialTerminalLink::open(int mode)
{
    // Reopening starts from a closed port, so changed settings take effect.
    close();
    if (!m_port) {
        // Both statics are set by the first attempt in the process: a failed lookup is not
        // repeated, and later links report the same loadError.
        static QString loadError;
        static const auto entry = reinterpret_cast<SerialPortDeviceEntryFunction>(
                resolveOnDemandLibrary(SerialPortLibrary, SerialPortDeviceEntry, &loadError));
        if (entry)
            m_port.reset(entry());
        if (!m_port) {
            m_errorText = QCoreApplication::translate("SerialTerminalLink", "Serial ports are not available: %1")
                                  .arg(loadError);
            return false;
        }
    }
    SerialPortDevice::Settings settings;
    settings.portName = portName;
    settings.baudRate = baudRate;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    settings.flowControl = flowControl;
    // The link's extraFlag is what carries the data-terminal-ready setting.
    settings.dataTerminalReady = extraFlag;
    QString error;
    opened = m_port->open(settings, mode, &error);
    m_errorText = opened ? QString() : error;
    return opened;
}

void SerialTerminalLink::close()
{
    if (m_port)
        m_port->close();
    opened = false;
}

int SerialTerminalLink::readByte()
{
    return m_port ? m_port->readByte() : -1;
}

void SerialTerminalLink::writeByte(quint8 byte)
{
    if (m_port)
        m_port->writeByte(byte);
}
