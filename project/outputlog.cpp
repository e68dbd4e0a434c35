#include "project/outputlog.h"

OutputLog::OutputLog(QWidget *parent, const char *name)
    : QPlainTextEdit(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
}

OutputLog::~OutputLog() = default;

void OutputLog::append(const QString &text, const QColor &)
{
    append(text);
}

void OutputLog::append(const QString &text)
{
    QString lines = text;
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    appendPlainText(lines);
    m_lines += int(lines.count(QLatin1Char('\n'))) + 1;
}
