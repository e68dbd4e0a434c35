// A row of the font combo: the family name in the list's font followed by a
// sample in the family itself, 20 pixels high. The rows of the recent-fonts
// block are marked, the last of them with a double line below.
#pragma once

#include "gui/qt3/q3listbox.h"

#include <QFont>

#include <memory>

class FontCombo;

class FontListItem : public Q3ListBoxItem
{
public:
    // Made without a box; the combo inserts it.
    FontListItem(FontCombo *combo, const QString &family);
    ~FontListItem() override;

    QString family() const { return text(); }
    // Made on first need and kept.
    const QFont &font() const;
    bool isSymbolFont() const;

    bool isRecent() const { return m_recent; }
    void setRecent(bool recent) { m_recent = recent; }
    bool separatorBelow() const { return m_separatorBelow; }
    void setSeparatorBelow(bool below) { m_separatorBelow = below; }

    int height(const Q3ListBox *listBox) const override;
    int width(const Q3ListBox *listBox) const override;

    // Families whose glyphs are pictures, by name (case-sensitive).
    static bool isSymbolFamily(const QString &family);

    static constexpr int RowHeight = 20;

protected:
    void paint(QPainter *painter) override;

private:
    FontCombo *m_combo;
    mutable std::unique_ptr<QFont> m_font;
    mutable bool m_symbol = false;
    bool m_recent = false;
    bool m_separatorBelow = false;
};
