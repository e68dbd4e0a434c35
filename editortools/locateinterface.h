// What a window offers the main window's locate-next and locate-previous
// commands; windows answer qt_metacast("LocateInterface") with it.
#pragma once

#include <QObject>

class LocateInterface
{
public:
    virtual ~LocateInterface() = default;
    virtual void locateNext() = 0;
    virtual void locatePrevious() = 0;
};

Q_DECLARE_INTERFACE(LocateInterface, "LocateInterface")
