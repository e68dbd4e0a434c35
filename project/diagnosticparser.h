// What the build log needs from the host's reader of tool output: whether a
// line is a located message (and which), and whether a line must not be
// recorded at all. The host owns its parser; the build log only calls it.
#pragma once

#include "foundation/bookmark.h"

#include <QString>

class DiagnosticParser
{
public:
    virtual ~DiagnosticParser() = default;

    // True when the line is a located message: file, line, column, level
    // 1-5 and text are filled into `result`.
    virtual bool parse(const QString &line, Bookmark &result, bool fromStandardError) = 0;
    // True when the line must not be recorded as a result.
    virtual bool swallow(const QString &line) = 0;
    // What the columns parse() gives count. gcc 11 and later count display
    // cells (tab stops every 8 columns, gcc's default -ftabstop) unless told
    // -fdiagnostics-column-unit=byte; older compilers and most other tools
    // count bytes. The build log stamps every result with
    // it, and a click on the result places the caret by it.
    virtual Bookmark::ColumnUnit columnUnit() const { return Bookmark::ByteColumns; }
};
