/*
 * Paints a ring entry as a small picture with up to ShownLines lines of its text, each shortened
 * to fit the available width.
 */
#include "editortools/clipboardtoolbutton.h"

#include "gui/images/imagecatalogue.h"
#include "gui/widgethelpers.h"

#include <QPainter>

namespace {
constexpr int ShownLines = 3;
} // namespace

ClipboardToolButton::ClipboardToolButton(const QString &text, QWidget *parent)
    : QToolButton(parent)
    , m_text(text)
{
}

QStringList ClipboardToolButton::shownLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > ShownLines)
        lines.erase(lines.begin() + ShownLines, lines.end());
    return lines;
}

void ClipboardToolButton::paintEvent(QPaintEvent *event)
{
    // The base paints first, so the picture and text lie over its background and checked look.
    QToolButton::paintEvent(event);
    QPainter painter(this);
    if (const QPixmap *picture = clipboardPixmap())
        painter.drawPixmap(3, 2, picture->scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QFontMetrics metrics(font());
    // The width comes from the grandparent when there is one, otherwise from the parent.
    const QWidget *outer = parentWidget() && parentWidget()->parentWidget()
            ? parentWidget()->parentWidget() : parentWidget();
    // An outer width of 245 leaves 200 pixels per line.
    const int maxWidth = (outer ? outer->width() : width()) - 45;
    const QStringList lines = shownLines(m_text);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(24, metrics.ascent() + i * metrics.lineSpacing() + 1,
                elideText(lines[i].simplified(), metrics, maxWidth));
}
