#include "editortools/difftextview.h"

#include "editortools/diffdisplaywidget.h"
#include "gui/qt3/q3popupmenu.h"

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
    // a row is made for every line of both texts.
    char digits[16];
    int length = 0;
    const bool negative = lineNumber < 0;
    unsigned value = negative ? 0u - unsigned(lineNumber) : unsigned(lineNumber);
    do {
        digits[length++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    digits[length++] = negative ? '-' : ' ';
    QString row;
    row.reserve(std::max(length, LineNumberWidth) + text.size() + 11);
    for (int pad = length; pad < LineNumberWidth; ++pad)
        row += QLatin1Char(' ');
    while (length > 0)
        row += QLatin1Char(digits[--length]);
    row += QLatin1String(" \x1b[");
    row += QLatin1Char(char('0' + colourCode / 10));
    row += QLatin1Char(char('0' + colourCode % 10));
    row += QLatin1Char('m');
    row += text;
    row += QLatin1String("\x1b[30m");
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
