/*
 * Turns a step count into two pixel widths, filled and remaining, and draws them as a bar to the
 * right of an elided text. setProgress computes the widths and paintEvent draws what was stored. A
 * total has to be set before progress counts, and a new total blanks the bar until the progress
 * next changes.
 */
#include "gui/progresslabel.h"

#include <QPainter>

#include <algorithm>

ProgressLabel::ProgressLabel(QWidget *parent, int maximumBarWidth)
    : QWidget(parent), m_maximumBarWidth(maximumBarWidth)
{
}

int ProgressLabel::barWidth() const
{
    // With a maximum of 100, a label 240 wide gets a bar of 80 and one 600 wide gets 100.
    return std::min(width() / 3, m_maximumBarWidth);
}

void ProgressLabel::setProgress(int progress)
{
    // Without a total there is nothing to divide by: the bar stays empty.
    progress = std::clamp(progress, 0, std::max(m_totalSteps, 0));
    if (progress == m_progress)
        return;
    m_progress = progress;
    const int bar = barWidth();
    int filled = 0;
    int remaining = 0;
    // The outline takes two of the bar's pixels, so a bar of 2 or less has nothing to fill.
    if (m_totalSteps > 0 && bar > 2) {
        if (progress == m_totalSteps) {
            filled = bar - 2;
        } else {
            // For a bar of 80, step 30 of 120 fills 30 * 78 / 120 = 19 pixels and leaves 59. The
            // 64-bit product cannot overflow for large step counts.
            filled = int(qint64(progress) * (bar - 2) / m_totalSteps);
            remaining = bar - filled - 2;
        }
    }
    if (filled != m_filledWidth || remaining != m_remainingWidth) {
        m_filledWidth = filled;
        m_remainingWidth = remaining;
        // Paints at once, so a long loop that reports progress shows it without returning to the
        // event loop.
        repaint();
    }
}

void ProgressLabel::incrementProgress(int steps)
{
    setProgress(std::min(m_progress + steps, m_totalSteps));
}

void ProgressLabel::incrementProgress()
{
    incrementProgress(1);
}

void ProgressLabel::setTotalSteps(int total)
{
    if (total == m_totalSteps || total <= 0)
        return;
    m_totalSteps = total;
    m_progress = std::min(m_progress, total);
    m_filledWidth = 0;
    m_remainingWidth = 0;
    update();
}

void ProgressLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize ProgressLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text) + 8 + m_maximumBarWidth,
                 fontMetrics().height() + 4);
}

void ProgressLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int bar = m_filledWidth + m_remainingWidth;
    const int textRight = bar > 0 ? width() - bar - 2 - 6 : width();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, textRight, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textRight));
    if (bar == 0)
        return;
    // The bar: a one-pixel outline around the filled and the remaining part.
    const int barHeight = std::min(height() - 2, 8);
    // drawRect covers one pixel more than the rectangle's width, so bar + 1 reaches exactly to the
    // label's right edge.
    const QRect outline(width() - bar - 2, (height() - barHeight) / 2, bar + 1, barHeight - 1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(outline);
    const QRect inside = outline.adjusted(1, 1, 0, 0);
    painter.fillRect(QRect(inside.left(), inside.top(), m_filledWidth, inside.height()),
                     palette().brush(QPalette::Highlight));
    painter.fillRect(QRect(inside.left() + m_filledWidth, inside.top(), m_remainingWidth,
                           inside.height()),
                     palette().brush(QPalette::Base));
}
