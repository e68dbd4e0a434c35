#include "editortools/difftextview.h"

#include "editortools/diffdisplaywidget.h"
#include "gui/qt3/q3popupmenu.h"

#include <algorithm>
#include <iterator>

DiffTextView::DiffTextView(DiffDisplayWidget *owner, KeepChangeSlot keepChange)
    : TextLogWidget(owner)
    , m_owner(owner)
    , m_keepChange(keepChange)
{
    // The presentation of the other read-only views: no cursor, copies
    // without colour escapes, and the view stays where the user left it.
    setColour(0, palette().color(QPalette::Text));
    setColour(7, palette().color(QPalette::Base));
    setCursorStyle(NoCursor);
    setAlwaysShowHorizontalBar(true);
    setCopyAsStored(false);
    setFollowOutput(false);
    setColour(1, QColor(224, 0, 0));
    setColour(2, QColor(0, 224, 0));
    setColour(4, QColor(0, 0, 224));
    setColour(5, QColor(255, 192, 192));
    // Marked characters keep their pink background inside a selection.
    setHighlightBackground(7);
}

QString DiffTextView::numberedRow(int lineNumber, int colourCode, const QString &text)
{
    // As printf's "% *d" at the width of the numbers, without its parsing:
    // a row is made for every line of both texts, so it is written in one
    // allocation of its exact size.
    char digits[16];
    int length = 0;
    const bool negative = lineNumber < 0;
    unsigned value = negative ? 0u - unsigned(lineNumber) : unsigned(lineNumber);
    do {
        digits[length++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    digits[length++] = negative ? '-' : ' ';
    const int pad = std::max(0, LineNumberWidth - length);
    static constexpr char16_t reset[] = u"\x1b[30m";
    const qsizetype resetSize = std::size(reset) - 1;
    QString row(pad + length + 6 + text.size() + resetSize, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(row.data());
    for (int i = 0; i < pad; ++i)
        *out++ = u' ';
    while (length > 0)
        *out++ = char16_t(digits[--length]);
    *out++ = u' ';
    *out++ = u'\x1b';
    *out++ = u'[';
    *out++ = char16_t('0' + colourCode / 10);
    *out++ = char16_t('0' + colourCode % 10);
    *out++ = u'm';
    std::copy_n(reinterpret_cast<const char16_t *>(text.constData()), text.size(), out);
    out += text.size();
    std::copy_n(reset, resetSize, out);
    return row;
}

void DiffTextView::appendNumberedLine(int lineNumber, int colourCode, const QString &text)
{
    append(numberedRow(lineNumber, colourCode, text) + QLatin1Char('\n'));
}

QColor DiffTextView::selectionBackground() const
{
    return m_selectionColour;
}

bool DiffTextView::showsSelection() const
{
    return true;
}

void DiffTextView::populateContextMenu(Q3PopupMenu *menu)
{
    TextLogWidget::populateContextMenu(menu);
    const int differences = m_owner->differenceCount();
    if (differences > 0) {
        menu->insertSeparator();
        if (differences > 1) {
            menu->insertItem(QStringLiteral("&Next Difference"), m_owner,
                &DiffDisplayWidget::nextDifference);
            menu->insertItem(QStringLiteral("P&revious Difference"), m_owner,
                &DiffDisplayWidget::prevDifference);
        }
        menu->insertItem(QStringLiteral("&Locate Difference"), m_owner,
            &DiffDisplayWidget::locateDifference);
    }
    if (m_owner->middlePane()) {
        menu->insertSeparator();
        if (m_keepChange)
            menu->insertItem(QStringLiteral("&Keep Change"), m_owner, m_keepChange);
        else
            menu->insertItem(QStringLiteral("&Keep Change"));
    }
}
