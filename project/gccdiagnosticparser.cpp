#include "project/gccdiagnosticparser.h"

#include <QRegularExpression>

GccDiagnosticParser::GccDiagnosticParser(Bookmark::ColumnUnit unit) : m_unit(unit) { }

bool GccDiagnosticParser::parse(const QString &line, Bookmark &result, bool)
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

bool GccDiagnosticParser::swallow(const QString &line)
{
    return line.contains(QLatin1String(": In function"));
}
