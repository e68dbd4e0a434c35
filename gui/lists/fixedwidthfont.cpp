#include "gui/lists/fixedwidthfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace {

// What the user sees of a fixed-width font: narrow and wide letters take the
// same room. fontconfig does not declare the pitch of every font, so the
// family's own claim is not enough.
bool hasEvenAdvances(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal narrow = metrics.horizontalAdvance(QLatin1Char('i'));
    return narrow > 0 && qFuzzyCompare(narrow, metrics.horizontalAdvance(QLatin1Char('W')))
        && qFuzzyCompare(narrow, metrics.horizontalAdvance(QLatin1Char('.')));
}

} // namespace

const QFont &fixedWidthFont()
{
    // Asked of the font database once the application exists: a font made
    // before that would be the plain default font, not a fixed-pitch one.
    static const QFont font = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::TypeWriter);
        if (hasEvenAdvances(f))
            return f;
        // The system's choice is not even: take the first installed family
        // that is.
        for (const QString &family : QFontDatabase::families()) {
            if (!QFontDatabase::isFixedPitch(family))
                continue;
            QFont candidate(family, f.pointSize());
            if (hasEvenAdvances(candidate))
                return candidate;
        }
        return f;
    }();
    return font;
}
