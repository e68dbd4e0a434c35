/*
 * Holds a progress value and a total and draws both through drawProgressBar on each change;
 * repaint() does not wait for the event loop, so the bar moves even while its owner is busy.
 */
#include "gui/zorvanprogressbar.h"

#include "gui/lists/zorvanlistviewitem.h"
#include "gui/taskbarprogress.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

ZorvanProgressBar::ZorvanProgressBar(QWidget *parent)
    : Q3Frame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameStyle(QFrame::NoFrame);
}

void ZorvanProgressBar::setTotalSteps(int total)
{
    m_totalSteps = total < m_progress ? -1 : total;
    repaint();
}

void ZorvanProgressBar::setProgress(int progress)
{
    m_progress = progress;
    repaint();
    // The two-argument form ends here too, so both ways of setting the progress reach the taskbar.
    if (m_taskbar)
        setTaskbarProgress(progress, m_totalSteps);
}

void ZorvanProgressBar::setProgress(int progress, int total)
{
    if (total != m_totalSteps)
        setTotalSteps(total);
    setProgress(progress);
}

void ZorvanProgressBar::reset()
{
    m_progress = -1;
    repaint();
}

void ZorvanProgressBar::drawContents(QPainter *painter)
{
    const QRect r = contentsRect();
    drawProgressBar(painter, r.x(), r.y(), r.width(), r.height(), m_totalSteps, m_progress);
}

QSize ZorvanProgressBar::sizeHint() const
{
    QStyleOptionProgressBar option;
    option.initFrom(this);
    const QFontMetrics metrics = fontMetrics();
    const int chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
    // Room for 7 chunks and 4 digits: with chunks 9 and digits 7 pixels wide that is 63 + 28 = 91,
    // before the style adjusts it.
    const QSize contents(7 * chunk + 4 * metrics.horizontalAdvance(u'0'), metrics.height() + 8);
    return style()->sizeFromContents(QStyle::CT_ProgressBar, &option, contents, this);
}
