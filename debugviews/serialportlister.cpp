/*
 * Turns the serial ports of the machine into display strings, through a lister that can be swapped
 * at run time. The default lister looks up its entry function in the on-demand library once per
 * process and lets it fill the list.
 */
#include "debugviews/serialportlister.h"

#include "debugviews/serialportdevice.h"
#include "foundation/ondemandlibrary.h"

namespace {

class SystemSerialPorts : public SerialPortLister
{
public:
    QList<Port> ports() override
    {
        QList<Port> result;
        // Without Qt SerialPort no port can be opened either: none is offered.
        static const auto entry = reinterpret_cast<SerialPortListEntryFunction>(
                resolveOnDemandLibrary(SerialPortLibrary, SerialPortListEntry, nullptr));
        if (entry)
            entry(&result);
        return result;
    }
};

// Borrowed: a lister must be uninstalled with install(nullptr) before it is destroyed, or
// current() would return a dangling pointer.
SerialPortLister *s_installed = nullptr;

} // namespace

SerialPortLister::~SerialPortLister() = default;

SerialPortLister *SerialPortLister::current()
{
    static SystemSerialPorts system;
    return s_installed ? s_installed : &system;
}

void SerialPortLister::install(SerialPortLister *lister)
{
    s_installed = lister;
}

QStringList listSerialPorts()
{
    QStringList entries;
    const QList<SerialPortLister::Port> ports = SerialPortLister::current()->ports();
    for (const SerialPortLister::Port &port : ports) {
        // The location is what identifies the device, so a port without one gets no entry.
        if (port.systemLocation.isEmpty())
            continue;
        if (port.description.isEmpty())
            entries.append(port.systemLocation);
        else
            entries.append(port.description + QStringLiteral(" (") + port.systemLocation + QLatin1Char(')'));
    }
    return entries;
}
