#include "project/outputlog.h"

#include <QTextCursor>
#include <QTimer>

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

QString OutputLog::text()
{
    flush();
    return toPlainText();
}

void OutputLog::append(const QString &text, const QColor &)
{
    append(text);
}

void OutputLog::append(const QString &text)
{
    QString lines = text;
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    m_pending.append(lines);
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &OutputLog::flush);
    }
}

void OutputLog::flush()
{
    m_flushQueued = false;
    if (m_pending.isEmpty())
        return;
    const QString block = m_pending.join(QLatin1Char('\n'));
    m_pending.clear();
    appendPlainText(block);
}

void OutputLog::clearLog()
{
    m_pending.clear();
    clear();
}

void OutputLog::showEvent(QShowEvent *event)
{
    flush();
    QPlainTextEdit::showEvent(event);
}
