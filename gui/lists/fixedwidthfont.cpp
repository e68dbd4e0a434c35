#include "gui/lists/fixedwidthfont.h"

#include <QFontDatabase>

const QFont &fixedWidthFont()
{
    // Asked of the font database once the application exists: a font made
    // before that would be the plain default font, not a fixed-pitch one.
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::TypeWriter);
        return f;
    }();
    return font;
}
