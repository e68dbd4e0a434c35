#include "foundation/xml/xmlpp2.h"

// Defined here so that the class's virtual table has one home.
XMLPP2::~XMLPP2() = default;
