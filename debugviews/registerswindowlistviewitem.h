// The register row the registers window's list view makes.
#pragma once

#include "debugviews/bitfieldlistviewitem.h"

class RegistersWindowListViewItem : public BitFieldListViewItem
{
public:
    using BitFieldListViewItem::BitFieldListViewItem;
};
