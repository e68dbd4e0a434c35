/*
 * Holds appended text back in m_pending and passes it to the base text log as one block, while
 * m_hasLines tells whether a separating line feed must go in front.
 */
#include "project/outputlog.h"

#include <QTimer>

OutputLog::OutputLog(QWidget *parent, const char *name)
    : TextLogWidget(parent, name)
{
}

OutputLog::~OutputLog() = default;

QString OutputLog::text()
{
    flush();
    if (!m_hasLines)
        return QString();
    return textBetween(TextPosition{0, 0},
                       TextPosition{lineCount() - 1, int(lineText(lineCount() - 1).size())});
}

void OutputLog::append(const QString &text, const QColor &)
{
    append(text);
}

void OutputLog::append(const QString &text)
{
    QString lines = text;
    // Only one line feed is dropped, so "a\n\n" still leaves an empty line after "a".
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
    // Cleared before the early return, so that the next append() queues a timer again even when
    // this call found nothing.
    m_flushQueued = false;
    if (m_pending.isEmpty())
        return;
    QString block = m_pending.join(QLatin1Char('\n'));
    m_pending.clear();
    // Each transcript line is a line of its own: after the first, a line
    // feed ends the line before.
    if (m_hasLines)
        block.prepend(QLatin1Char('\n'));
    m_hasLines = true;
    TextLogWidget::append(block);
}

void OutputLog::clearLog()
{
    m_pending.clear();
    m_hasLines = false;
    clear();
}

void OutputLog::showEvent(QShowEvent *event)
{
    flush();
    TextLogWidget::showEvent(event);
}
