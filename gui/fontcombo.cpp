/*
 * Fills a combo box with a block of recent fonts followed by the full family list. Choosing a row
 * runs fontActivated, which stores the family, moves it to the front of the recent fonts, rebuilds
 * the block and then emits the signals. The flag on each row tells the two parts apart, since a
 * recent family appears in both.
 */
#include "gui/fontcombo.h"

#include "gui/fontlistitem.h"
#include "gui/qt3/q3listbox.h"

#include <QFontDatabase>
#include <QKeyEvent>

FontCombo::FontCombo(QWidget *parent, const char *name)
    : Q3ComboBox(true, parent, name)
{
    connect(this, qOverload<int>(&Q3ComboBox::activated), this,
            qOverload<int>(&FontCombo::fontActivated));
    connect(this, qOverload<int>(&Q3ComboBox::highlighted), this, &FontCombo::fontHighlighted);
    setFonts(QFontDatabase::families());
}

FontCombo::~FontCombo() = default;

FontListItem *FontCombo::fontItem(int index) const
{
    // The cast is unchecked, so rows of another type must not be inserted into this list; a null
    // item stays null.
    return static_cast<FontListItem *>(listBox()->item(index));
}

void FontCombo::setFonts(const QStringList &families)
{
    listBox()->clear();
    rebuildRecentBlock();
    for (const QString &family : families)
        listBox()->insertItem(new FontListItem(this, family), -1);
    if (currentItem() < 0)
        setCurrentItem(0);
}

void FontCombo::setRecentFonts(const QStringList &families)
{
    m_recentFonts.clear();
    for (const QString &family : families) {
        // Duplicates keep their first place, and families past the maximum are dropped.
        if (!m_recentFonts.contains(family) && m_recentFonts.size() < m_maximumRecentFonts)
            m_recentFonts << family;
    }
    rebuildRecentBlock();
}

void FontCombo::setSymbolFonts(const QStringList &families)
{
    m_symbolFonts = families;
}

void FontCombo::setPreview(bool preview)
{
    m_preview = preview;
    listBox()->viewport()->update();
}

void FontCombo::setSelectedFont(const QFont &font)
{
    m_selectedFont = font;
    const QString family = font.family();
    for (int row = 0; row < count(); ++row) {
        // Recent rows are passed over, so the family's row in the full list becomes current. A
        // family not listed is only written into the edit field.
        if (!fontItem(row)->isRecent() && fontItem(row)->family() == family) {
            setCurrentItem(row);
            return;
        }
    }
    setEditText(family);
}

void FontCombo::fontActivated(int index)
{
    FontListItem *item = fontItem(index);
    if (!item)
        return;
    // The family is copied because the item may be a recent row, which addRecentFont takes out of
    // the list; the item must not be used after that call.
    const QString family = item->family();
    item->font();
    m_selectedFont.setFamily(family);
    addRecentFont(family);
    emit fontSelected(m_selectedFont);
    emit familySelected(family);
}

void FontCombo::fontActivated(const QString &)
{
    // The row number carries everything; the text form is only for callers
    // that connect by text.
}

void FontCombo::fontHighlighted(int index)
{
    // The flag is cleared before the row is looked up, so one key press affects one highlight at
    // most, and highlights from the mouse leave the edit field alone.
    const bool once = m_highlightOnce;
    m_highlightOnce = false;
    FontListItem *item = fontItem(index);
    if (!item)
        return;
    item->font();
    if (once)
        setEditText(item->family());
}

bool FontCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listBox() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            m_highlightOnce = true;
            break;
        default:
            break;
        }
    }
    return Q3ComboBox::eventFilter(watched, event);
}

void FontCombo::addRecentFont(const QString &family)
{
    // Choosing C from A, B, C gives C, A, B; a sixth family pushes out the oldest.
    m_recentFonts.removeAll(family);
    m_recentFonts.prepend(family);
    while (m_recentFonts.size() > m_maximumRecentFonts)
        m_recentFonts.removeLast();
    rebuildRecentBlock();
}

void FontCombo::rebuildRecentBlock()
{
    // Runs from the bottom up, so that removing a row does not shift those still to be checked.
    for (int row = count() - 1; row >= 0; --row) {
        if (fontItem(row)->isRecent())
            listBox()->removeItem(row);
    }
    for (int i = 0; i < m_recentFonts.size(); ++i) {
        auto *item = new FontListItem(this, m_recentFonts[i]);
        item->setRecent(true);
        item->setSeparatorBelow(i == m_recentFonts.size() - 1);
        listBox()->insertItem(item, i);
    }
    // After addRecentFont, row 0 is the family just chosen.
    setCurrentItem(0);
}
