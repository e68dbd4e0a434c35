// The process-wide font of list cells that ask for a fixed-width font and of
// the text log widget.
#pragma once

#include <QFont>

// The system's fixed-pitch font, made on first use and shared afterwards.
const QFont &fixedWidthFont();
