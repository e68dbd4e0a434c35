// The serial ports present on this machine, as the terminal's port setting
// offers them: "description (location)", or the location alone when the
// port has no description. The ports come from a lister a test can replace;
// by default Qt SerialPort's.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SerialPortLister
{
public:
    struct Port
    {
        QString description;
        // The device path, such as /dev/ttyUSB0.
        QString systemLocation;
    };

    virtual ~SerialPortLister();
    virtual QList<Port> ports() = 0;

    // The lister in use: the installed one, else Qt SerialPort's.
    static SerialPortLister *current();
    // Null goes back to Qt SerialPort's; not owned.
    static void install(SerialPortLister *lister);
};

// The entries of the present ports, in the lister's order.
QStringList listSerialPorts();
