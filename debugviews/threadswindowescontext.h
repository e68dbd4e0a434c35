// The script engine context of one threads-script reload or thread switch.
// It stops a script that runs too long without an error, so a faulty
// threads script cannot hold the GUI for ever.
#pragma once

#include "script/escontext.h"

class ThreadsWindowESContext : public ESContext
{
public:
    static constexpr int pollLimit = 1000000;

    bool poll() override;
    int pollCount() const { return m_pollCount; }

private:
    int m_pollCount = 0;
};
