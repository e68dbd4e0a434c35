/*
 * Redraws a single console line in place by starting each draw with a carriage return. Each
 * progress() call updates the stored task and counts, then draw() prints them only if the star
 * count or percentage changed. Reaching the total replaces the bar with a completion line and
 * clears the task, so nothing is drawn until a call names a new one.
 */
#include "foundation/textprogressbar.h"
#include "foundation/textprogressbar_p.h"

#include <QElapsedTimer>

namespace {

qint64 (*s_progressBarClock)() = nullptr;

qint64 progressBarNowMs()
{
    if (s_progressBarClock)
        return s_progressBarClock();
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

} // namespace

void setTextProgressBarClock(qint64 (*milliseconds)())
{
    s_progressBarClock = milliseconds;
}

TextProgressBar::TextProgressBar(int lineWidth, QObject *parent, FILE *out)
    : QObject(parent), m_out(out), m_lineWidth(qMax(1, lineWidth)), m_startedMs(progressBarNowMs())
{
}

void TextProgressBar::draw()
{
    if (m_task.isEmpty())
        return;
    const double fraction = m_totalSteps ? double(m_currentStep) / m_totalSteps : 0.0;
    // Both values truncate: step 1 of 4 on a 66-wide bar gives 16 stars and 25%.
    const int stars = int(fraction * m_barWidth);
    const int percent = int(fraction * 100);
    if (stars == m_lastStars && percent == m_lastPercent)
        return;
    std::fprintf(m_out, "\r%s [", m_task.toLatin1().constData());
    for (int i = 0; i < stars; ++i)
        std::fputc('*', m_out);
    for (int i = stars; i < m_barWidth; ++i)
        std::fputc('.', m_out);
    std::fprintf(m_out, "] %3d%% ", percent);
    m_lastStars = stars;
    m_lastPercent = percent;
}

void TextProgressBar::progress(int step, int total, QString task, const char *units)
{
    if (!task.isEmpty()) {
        m_task = task;
        // The frame takes 9 columns, "] 100% " included, and one stays free: width 80 with a
        // 4-letter task leaves 66 for the bar.
        m_barWidth = m_lineWidth - int(task.toLatin1().size()) - 10;
        m_startedMs = progressBarNowMs();
    }
    if (units)
        m_units = QString::fromLatin1(units);
    // -1 keeps the earlier value, here and for the step.
    if (total != -1)
        m_totalSteps = total;
    if (step != -1)
        m_currentStep = step;
    draw();

    if (step != -1 && step == m_totalSteps && !m_task.isEmpty()) {
        clearLine();
        std::fprintf(m_out, "%s completed", m_task.toLatin1().constData());
        const qint64 ms = progressBarNowMs() - m_startedMs;
        if (m_showElapsedTime) {
            if (ms > 1000)
                std::fprintf(m_out, " in %0.1f seconds", ms / 1000.0);
            else
                std::fprintf(m_out, " in %0.1f milliseconds", double(ms));
        }
        // Counting at least 1 ms avoids dividing by zero: 50 steps in 0 ms print 50000.0.
        if (!m_units.isEmpty())
            std::fprintf(m_out, " (%0.1f %s/sec)", step / (qMax<qint64>(ms, 1) / 1000.0),
                         m_units.toLatin1().constData());
        std::fputs("\n", m_out);
        m_units.clear();
        m_task.clear();
        // -1 differs from an empty bar's 0, so the next task's first draw is not skipped.
        m_lastStars = -1;
        m_lastPercent = -1;
    }
    std::fflush(m_out);
}

void TextProgressBar::message(QString text)
{
    clearLine();
    std::fprintf(m_out, "%s\n", text.toLatin1().constData());
    draw();
    std::fflush(m_out);
}

void TextProgressBar::clearLine()
{
    std::fputc('\r', m_out);
    for (int i = 0; i < m_lineWidth - 1; ++i)
        std::fputc(' ', m_out);
    std::fputc('\r', m_out);
}
