/*
 * Tracks the current object in a file-level pointer set only during construction, so one built
 * while another is current never takes over later.
 */
#include "gui/toolpixmapsize.h"

namespace {

ToolPixmapSize *theCurrent = nullptr;

} // namespace

ToolPixmapSize::ToolPixmapSize(QObject *parent)
    : QObject(parent)
{
    if (!theCurrent)
        theCurrent = this;
}

ToolPixmapSize::~ToolPixmapSize()
{
    if (theCurrent == this)
        theCurrent = nullptr;
}

ToolPixmapSize *ToolPixmapSize::current()
{
    return theCurrent;
}

void ToolPixmapSize::setBig(bool big)
{
    if (big == m_big)
        return;
    m_big = big;
    emit changed(big);
}
