#include "gui/lists/shapedtextcache.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

struct ShapedTextCache::Entry
{
    QTextLayout layout;
    qreal width = 0;   // the line's natural width, which alignment and clipping use
    qreal height = 0;  // ascent and descent, unrounded
    qreal advance = 0; // where a following text would start
};

size_t qHash(const ShapedTextCache::Key &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.font, key.dpi);
}

ShapedTextCache::ShapedTextCache(int capacity) : m_entries(std::max(capacity, 1)) { }

ShapedTextCache::~ShapedTextCache() = default;

void ShapedTextCache::clear()
{
    m_entries.clear();
}

// Whether the text draws as one plain line, as the painter's drawText would
// lay it out: no character that drawText rewrites or breaks at, no right to
// left text (whose runs drawText orders by the painter's direction; without
// any, a painter whose direction follows the text draws left to right), and
// flags that only place the line vertically.
bool ShapedTextCache::takes(int flags, const QString &text, const QFont &font)
{
    constexpr int placing = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::AlignVCenter
        | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextIncludeTrailingSpaces;
    if (flags & ~placing)
        return false;
    if (font.underline() || font.strikeOut() || font.overline())
        return false;
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x20) // tabs, line breaks and other controls
            return false;
        if (c < 0x590)
            continue;
        char32_t u = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
            u = QChar::surrogateToUcs4(c, s[++i].unicode());
        else if (c == 0x9c || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
        switch (QChar::direction(u)) {
        case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET:
        case QChar::DirCS: case QChar::DirNSM: case QChar::DirBN: case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return false;
        }
    }
    return true;
}

ShapedTextCache::Entry *ShapedTextCache::entry(const QFont &font, int dpi, const QString &text)
{
    Key key { font, dpi, text };
    if (Entry *found = m_entries.object(key))
        return found;
    auto *made = new Entry;
    made->layout.setText(text);
    made->layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    made->layout.setTextOption(option);
    made->layout.setCacheEnabled(true); // keeps the glyphs after endLayout
    made->layout.beginLayout();
    QTextLine line = made->layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    made->layout.endLayout();
    made->width = std::max<qreal>(0, line.naturalTextWidth());
    made->height = line.ascent() + line.descent();
    made->advance = line.horizontalAdvance();
    // A text too long for the whole cache is not kept (the caller measures
    // or draws it as the painter does).
    if (!m_entries.insert(std::move(key), made, cost(text)))
        return nullptr;
    return made;
}

int ShapedTextCache::advance(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (!takes(0, text, font))
        return QFontMetrics(font).horizontalAdvance(text);
    const Entry *e = entry(font, QFontMetrics(font).fontDpi(), text);
    return e ? qRound(e->advance) : QFontMetrics(font).horizontalAdvance(text);
}

void ShapedTextCache::draw(QPainter *painter, const QRect &rect, int flags, const QString &text)
{
    const QFont &font = painter->font();
    if (painter->layoutDirection() == Qt::RightToLeft || !takes(flags, text, font)) {
        painter->drawText(rect, flags, text);
        return;
    }
    if (text.isEmpty() || painter->pen().style() == Qt::NoPen)
        return;
    const Entry *e = entry(font, QFontMetrics(font).fontDpi(), text);
    if (!e) {
        painter->drawText(rect, flags, text);
        return;
    }
    const QRectF r(rect);
    qreal y = 0;
    if (flags & Qt::AlignBottom)
        y = r.height() - e->height;
    else if (flags & Qt::AlignVCenter)
        y = (r.height() - e->height) / 2;
    const QPointF origin(r.x(), r.y() + y);
    const bool clip = !(flags & Qt::TextDontClip)
        && !r.contains(QRectF(origin, QSizeF(e->width, e->height)));
    if (clip) {
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
    }
    e->layout.lineAt(0).draw(painter, origin);
    if (clip)
        painter->restore();
}

QRect ShapedTextCache::boundingRect(
    QPainter *painter, const QRect &rect, int flags, const QString &text)
{
    const QFont &font = painter->font();
    if (text.isEmpty() || painter->layoutDirection() == Qt::RightToLeft
        || !takes(flags, text, font))
        return painter->fontMetrics().boundingRect(rect, flags, text);
    const QRectF r(rect);
    const Entry *e = entry(font, QFontMetrics(font).fontDpi(), text);
    if (!e)
        return painter->fontMetrics().boundingRect(rect, flags, text);
    qreal y = 0;
    if (flags & Qt::AlignBottom)
        y = r.height() - e->height;
    else if (flags & Qt::AlignVCenter)
        y = (r.height() - e->height) / 2;
    return QRectF(r.x(), r.y() + y, e->width, e->height).toAlignedRect();
}
