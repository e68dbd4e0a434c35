// A reader of gcc's and clang's output for the build log: located messages
// ("file:line:column: error: text") become results, and the "In function"
// lines that only introduce them are swallowed. A host whose tools write
// that form sets it with BuildLog::setDiagnosticParser.
#pragma once

#include "project/diagnosticparser.h"

class GccDiagnosticParser : public DiagnosticParser
{
public:
    // gcc 11 and later count display cells; gcc before 11, clang and
    // -fdiagnostics-column-unit=byte count bytes.
    explicit GccDiagnosticParser(Bookmark::ColumnUnit unit = Bookmark::DisplayColumns);

    bool parse(const QString &line, Bookmark &result, bool fromStandardError) override;
    bool swallow(const QString &line) override;
    Bookmark::ColumnUnit columnUnit() const override { return m_unit; }

private:
    Bookmark::ColumnUnit m_unit;
};
