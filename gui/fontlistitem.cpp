/*
 * Draws one row of the font combo and works out the font behind it. The font and the symbol flag
 * are made together on the first call of font(), which isSymbolFont() and paint() go through
 * before they read either. The combo supplies its list of symbol fonts and says whether samples
 * are shown; a row without a combo still draws its sample.
 */
#include "gui/fontlistitem.h"

#include "gui/fontcombo.h"

#include <QPainter>

namespace {

// The baseline that centres a font's line in the row.
int baseline(const QFontMetrics &metrics)
{
    // With ascent 12, descent 3 and no leading, the line spacing is 15 and the result 12 - (15 -
    // 20) / 2 = 14, as the division rounds toward zero.
    return metrics.ascent() + metrics.leading() - (metrics.lineSpacing() - FontListItem::RowHeight) / 2;
}

} // namespace

FontListItem::FontListItem(FontCombo *combo, const QString &family)
    : m_combo(combo)
{
    setText(family);
}

FontListItem::~FontListItem() = default;

bool FontListItem::isSymbolFamily(const QString &family)
{
    static const char *const marks[] = { "Ornaments", "Wingdings", "Webdings", "Dingbats",
                                         "Symbol", "Marlett", "Monotype Sorts", "Outlook",
                                         "Giddyup Thangs", "SuppOrnaments", "Carta", "Almanac" };
    for (const char *mark : marks) {
        if (family.contains(QLatin1String(mark), Qt::CaseSensitive))
            return true;
    }
    return false;
}

const QFont &FontListItem::font() const
{
    if (!m_font) {
        m_font = std::make_unique<QFont>(family());
        m_symbol = isSymbolFamily(family())
                || (m_combo && m_combo->symbolFonts().contains(family()));
        m_font->setPointSize(12);
    }
    return *m_font;
}

bool FontListItem::isSymbolFont() const
{
    font();
    return m_symbol;
}

int FontListItem::height(const Q3ListBox *) const
{
    return RowHeight;
}

int FontListItem::width(const Q3ListBox *listBox) const
{
    return listBox ? listBox->fontMetrics().horizontalAdvance(text()) + 6 : 0;
}

void FontListItem::paint(QPainter *painter)
{
    // Called for its effect: m_font is null until the first call, and the next line dereferences
    // it.
    font();
    m_font->setPixelSize(12);
    const QFontMetrics nameMetrics = painter->fontMetrics();
    painter->drawText(3, baseline(nameMetrics), family());
    if (!m_combo || m_combo->preview()) {
        const QFont listFont = painter->font();
        painter->setFont(*m_font);
        painter->drawText(nameMetrics.horizontalAdvance(family()) + 13,
                          baseline(painter->fontMetrics()), QStringLiteral("ABCDEFGHI"));
        // The painter gets its own font back, so the row's family does not leak into later
        // drawing.
        painter->setFont(listFont);
    }
    if (m_separatorBelow && listBox()) {
        const int right = listBox()->visibleWidth();
        painter->setPen(listBox()->palette().color(QPalette::Mid));
        painter->drawLine(0, RowHeight - 1, right, RowHeight - 1);
        painter->drawLine(0, RowHeight - 3, right, RowHeight - 3);
    }
}
