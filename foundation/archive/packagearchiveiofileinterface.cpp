/*
 * Anchors the destructor through which streams are deleted by interface pointer.
 */
#include "foundation/archive/packagearchiveiofileinterface.h"

PackageArchiveIOFileInterface::~PackageArchiveIOFileInterface() = default;
