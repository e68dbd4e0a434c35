// Shaped single-line texts kept for a list's rows, so that a row's text is
// shaped once for measuring, eliding and painting and again only when its
// text or font changes, not at every paint. Shaping (the text engine's
// glyph look-up, kerning and positioning) is most of what measuring or
// drawing a short text costs.
//
// draw() paints what QPainter::drawText(rect, flags, text) paints, glyph
// for glyph, for the texts it takes (one line, left-aligned, no tabs,
// mnemonics or line breaks, no underline); any other text or flag goes to
// the painter's own drawText. advance() answers what
// QFontMetrics::horizontalAdvance does.
//
// The cache is bounded by the characters it holds, each text counting a
// fixed share besides (a shaped text takes about 40 bytes a character and
// 1 KB of its own), so the default keeps at most about 650 KB; the least
// recently used texts go first. It is keyed by text, font and the font's
// resolution, so a renamed row or a changed font shapes anew; clear()
// drops everything, e.g. when the fonts change.
#pragma once

#include <QCache>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QTextLayout;

class ShapedTextCache
{
public:
    // Up to `capacity` characters' worth of texts (see above).
    explicit ShapedTextCache(int capacity = 16384);
    ~ShapedTextCache();
    ShapedTextCache(const ShapedTextCache &) = delete;
    ShapedTextCache &operator=(const ShapedTextCache &) = delete;

    // QFontMetrics(font).horizontalAdvance(text).
    int advance(const QFont &font, const QString &text);
    // painter->drawText(rect, flags, text).
    void draw(QPainter *painter, const QRect &rect, int flags, const QString &text);
    // painter->fontMetrics().boundingRect(rect, flags, text).
    QRect boundingRect(QPainter *painter, const QRect &rect, int flags, const QString &text);

    void clear();
    int count() const { return int(m_entries.size()); }
    // What the kept texts count against the capacity, and what a text counts.
    int held() const { return int(m_entries.totalCost()); }
    int capacity() const { return int(m_entries.maxCost()); }
    static int cost(const QString &text) { return int(text.size()) + 24; }

private:
    struct Key
    {
        QFont font;
        int dpi = 0;
        QString text;
        bool operator==(const Key &other) const
        {
            return dpi == other.dpi && text == other.text && font == other.font;
        }
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept;
    struct Entry;

    static bool takes(int flags, const QString &text, const QFont &font);
    Entry *entry(const QFont &font, int dpi, const QString &text);

    QCache<Key, Entry> m_entries;
};
