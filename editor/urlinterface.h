// A window that can say where its user is: the location the main window's
// "copy location" and history record take from the current window.
#pragma once

#include "foundation/bookmark.h"

class URLInterface
{
public:
    virtual ~URLInterface() = default;
    virtual Bookmark location() const = 0;
};
