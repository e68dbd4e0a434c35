// A stand-in for the host's reader of tool output: gcc's located messages
// ("file:line:column: error: text") become results; the "In function" lines
// that only introduce them are swallowed.
#pragma once

#include "foundation/bookmark.h"
#include "project/diagnosticparser.h"

#include <QRegularExpression>

class GccDiagnosticParser : public DiagnosticParser
{
public:
    // gcc before 11, or told -fdiagnostics-column-unit=byte, counts bytes.
    explicit GccDiagnosticParser(Bookmark::ColumnUnit unit = Bookmark::ByteColumns) : m_unit(unit)
    { }
    Bookmark::ColumnUnit columnUnit() const override { return m_unit; }
    bool parse(const QString &line, Bookmark &result, bool) override
    {
        static const QRegularExpression located(
            QStringLiteral("^(.+?):(\\d+):(\\d+): (fatal error|error|warning|note): (.*)$"));
        const QRegularExpressionMatch m = located.match(line);
        if (!m.hasMatch())
            return false;
        const QString kind = m.captured(4);
        const int level = kind == QLatin1String("fatal error") ? Bookmark::Fatal
            : kind == QLatin1String("error")                    ? Bookmark::Error
            : kind == QLatin1String("warning")                  ? Bookmark::Warning
                                                                : Bookmark::Note;
        result.setLocation(m.captured(1));
        result.setLine(m.captured(2).toInt());
        result.setColumn(m.captured(3).toInt());
        result.setSeverity(level);
        result.setTitle(m.captured(5));
        return true;
    }
    bool swallow(const QString &line) override
    {
        return line.contains(QLatin1String(": In function"));
    }

private:
    Bookmark::ColumnUnit m_unit;
};
