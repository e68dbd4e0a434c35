/*
 * Builds the editor's built-in colour schemes, converts schemes to and from lists of strings, and
 * picks a fixed-width font. The built-ins are tables of numbered style entries, turned into
 * schemes on first use and then shared. defaultColorScheme() picks one of them by the name held in
 * defaultColorSchemeName(), and parseColorScheme() takes from it whatever its text does not
 * supply. A chosen default name therefore has to be set before any text is parsed. An invalid
 * QColor stands for Automatic throughout, in the tables as a null name and in the text form as a
 * word.
 */
#include "editor/editorcolorscheme.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <initializer_list>

namespace {

// Written by colourText() and recognised by colourFromText(), so both directions share this one
// spelling. It must stay free of commas, because the comma separates the fields of a stored style.
const QString automaticText = QStringLiteral("Automatic");

// One row of a built-in table. The index is the position in the scheme's styles, the same one
// parseColorScheme() uses, so renumbering a style means changing every table as well as stored
// text.
struct Entry
{
    int index;
    int flags;
    const char *foreground; // null: Automatic
    const char *background;
};

// A null name must be caught here, since it means Automatic and has to become an invalid QColor.
QColor colourOf(const char *name)
{
    return name ? QColor(QLatin1String(name)) : QColor();
}

// Starts from a default-constructed scheme, so an index the table leaves out keeps what that
// scheme holds. It is not filled from another built-in.
EditorColorScheme makeScheme(const char *name, std::initializer_list<Entry> entries)
{
    EditorColorScheme scheme;
    scheme.name = QLatin1String(name);
    // Each row replaces the whole style, flags included. The braces follow the field order flags,
    // foreground, background.
    for (const Entry &e : entries)
        scheme.style(e.index) = {e.flags, colourOf(e.foreground), colourOf(e.background)};
    return scheme;
}

// The parser entries shared by the schemes drawn on a light background, and
// the alarm colours of entries 10 and 11 the classic schemes share.
constexpr std::initializer_list<Entry> classicAlarms = {
    {10, 0, "#ffffff", "#ff0000"},
    {11, 0, "#ffff00", "#ff6600"},
};

// Lays further rows over a finished scheme. The scheme is taken by value, so the caller's object
// stays as it was, and a row here wins over an earlier one with the same index.
EditorColorScheme withEntries(EditorColorScheme scheme, std::initializer_list<Entry> entries)
{
    for (const Entry &e : entries)
        scheme.style(e.index) = {e.flags, colourOf(e.foreground), colourOf(e.background)};
    return scheme;
}

// The order matters: defaultColorScheme() returns the first scheme when no name is set or the name
// is not found. Names serve as lookup keys, so they must be unique, and renaming one makes a
// default name saved under the old spelling fall back to the first scheme.
QList<EditorColorScheme> makeBuiltIns()
{
    QList<EditorColorScheme> list;
    // This is the fallback scheme, so its entries also complete stored text when no default name
    // is chosen. It lists entries 10 and 11 itself, with the same values as classicAlarms.
    list << makeScheme("Tamsolin Standard",
                       {{1, 0, "#c00000", nullptr},   {2, 0, "#008000", nullptr},
                        {3, 1, "#000080", nullptr},   {4, 0, "#808080", nullptr},
                        {5, 1, "#ff9900", nullptr},   {6, 0, "#008080", nullptr},
                        {8, 0, "#000080", nullptr},   {9, 1, nullptr, nullptr},
                        {10, 0, "#ffffff", "#ff0000"}, {11, 0, "#ffff00", "#ff6600"},
                        {12, 0, "#ff6600", nullptr},  {13, 0, "#808080", nullptr},
                        {14, 0, "#000080", nullptr},  {16, 2, "#008000", nullptr},
                        {18, 0, "#ffeb9c", nullptr},  {19, 0, "#ffffb7", nullptr},
                        {20, 0, "#bcffba", nullptr},  {21, 0, "#eaffee", nullptr},
                        {22, 0, "#ffddb4", nullptr},  {23, 0, "#f9cca7", nullptr},
                        {24, 0, "#d62430", nullptr},  {25, 0, "#ffffe7", nullptr},
                        {27, 0, "#a0a0a0", nullptr},  {28, 0, "#f0f0f0", nullptr},
                        {29, 0, "#c00000", nullptr},  {30, 0, "#c00000", nullptr},
                        {31, 0, "#ff0000", nullptr},  {32, 1, "#000080", nullptr}});
    // Entries 10 and 11 are absent from this table because classicAlarms adds them afterwards.
    // Putting them in the inner table would have no effect, as the later rows overwrite them.
    list << withEntries(makeScheme("Tamsolin Dark",
                                   {{0, 0, "#808080", nullptr},  {1, 0, "#e06c6c", nullptr},
                                    {2, 0, "#6a9955", nullptr},  {3, 1, "#569cd6", nullptr},
                                    {4, 0, "#808080", nullptr},  {5, 1, "#ffb454", nullptr},
                                    {6, 0, "#4ec9b0", nullptr},  {8, 0, "#9cdcfe", nullptr},
                                    {16, 2, "#6a9955", nullptr}, {17, 0, "#1a1a1a", nullptr},
                                    {18, 0, "#434343", nullptr}, {19, 0, "#3a3a20", nullptr},
                                    {20, 0, "#204020", nullptr}, {21, 0, "#1c2a1c", nullptr},
                                    {23, 0, "#806040", nullptr}, {24, 0, "#d62430", nullptr},
                                    {25, 0, "#333333", nullptr}, {26, 0, "#e0e0e0", nullptr},
                                    {27, 0, "#a0a0a0", nullptr}, {28, 0, "#2a2a2a", nullptr},
                                    {34, 0, "#606060", nullptr}, {35, 0, "#c0c0c0", nullptr}}),
                        classicAlarms);
    list << withEntries(makeScheme("Tamsolin High Contrast",
                                   {{1, 1, "#a00000", nullptr},  {2, 1, "#006000", nullptr},
                                    {3, 1, "#000000", nullptr},  {4, 0, "#404040", nullptr},
                                    {5, 1, "#c05000", nullptr},  {6, 1, "#006060", nullptr},
                                    {8, 1, "#000060", nullptr},  {16, 3, "#006000", nullptr},
                                    {19, 0, "#ffff80", nullptr}, {23, 0, "#ff8000", nullptr},
                                    {25, 0, "#ffffe7", nullptr}, {28, 0, "#c0c0c0", nullptr}}),
                        classicAlarms);
    list << withEntries(makeScheme("Microsoft Visual C++",
                                   {{1, 0, "#000000", nullptr},  {2, 0, "#008000", nullptr},
                                    {3, 0, "#0000ff", nullptr},  {4, 0, "#808080", nullptr},
                                    {5, 0, "#0000ff", nullptr},  {6, 0, "#000000", nullptr},
                                    {8, 0, "#0000ff", nullptr},  {16, 0, "#008000", nullptr},
                                    {19, 0, "#e0e0ff", nullptr}, {23, 0, "#c0c0ff", nullptr},
                                    {25, 0, "#ffffe7", nullptr}, {28, 0, "#e8e8e8", nullptr}}),
                        classicAlarms);
    list << withEntries(makeScheme("Borland C++Builder",
                                   {{0, 0, "#000000", nullptr},  {1, 0, "#0000ff", nullptr},
                                    {2, 2, "#000080", nullptr},  {3, 1, "#000000", nullptr},
                                    {4, 0, "#808080", nullptr},  {5, 0, "#008000", nullptr},
                                    {6, 0, "#0000ff", nullptr},  {8, 1, "#000000", nullptr},
                                    {16, 2, "#000080", nullptr}, {19, 0, "#e0e0ff", nullptr},
                                    {23, 0, "#c0c0ff", nullptr}, {25, 0, "#ffffe7", nullptr},
                                    {28, 0, "#e8e8e8", nullptr}}),
                        classicAlarms);
    list << withEntries(makeScheme("Borland C++ 3.x",
                                   {{0, 0, "#ffff00", nullptr},  {1, 0, "#00ffff", nullptr},
                                    {2, 0, "#c0c0c0", nullptr},  {3, 0, "#ffffff", nullptr},
                                    {4, 0, "#c0c0c0", nullptr},  {5, 0, "#00ff00", nullptr},
                                    {6, 0, "#00ffff", nullptr},  {8, 0, "#ffffff", nullptr},
                                    {16, 0, "#c0c0c0", nullptr}, {17, 0, "#000080", nullptr},
                                    {18, 0, "#808080", nullptr}, {19, 0, "#0000c0", nullptr},
                                    {23, 0, "#00a0a0", nullptr}, {25, 0, "#333399", nullptr},
                                    {26, 0, "#ffffff", nullptr}, {27, 0, "#c0c0c0", nullptr},
                                    {28, 0, "#000060", nullptr}, {34, 0, "#c0c0c0", nullptr},
                                    {35, 0, "#ffffff", nullptr}}),
                        classicAlarms);
    list << withEntries(makeScheme("Project Builder",
                                   {{1, 0, "#c41a16", nullptr},  {2, 0, "#007400", nullptr},
                                    {3, 0, "#aa0d91", nullptr},  {4, 0, "#808080", nullptr},
                                    {5, 0, "#643820", nullptr},  {6, 0, "#1c00cf", nullptr},
                                    {8, 0, "#5c2699", nullptr},  {16, 0, "#007400", nullptr},
                                    {18, 0, "#bfd8fa", nullptr}, {19, 0, "#e8f0fc", nullptr},
                                    {23, 0, "#bfd8fa", nullptr}, {25, 0, "#ffffe7", nullptr},
                                    {28, 0, "#ececec", nullptr}}),
                        classicAlarms);
    list << withEntries(makeScheme("SlickEdit",
                                   {{1, 0, "#808000", nullptr},  {2, 0, "#008000", nullptr},
                                    {3, 1, "#000080", nullptr},  {4, 0, "#808080", nullptr},
                                    {5, 0, "#800080", nullptr},  {6, 0, "#808000", nullptr},
                                    {8, 0, "#000080", nullptr},  {16, 2, "#008000", nullptr},
                                    {18, 0, "#d0d0d0", nullptr}, {19, 0, "#f0f0d0", nullptr},
                                    {23, 0, "#d0d0ff", nullptr}, {25, 0, "#ffffe7", nullptr},
                                    {28, 0, "#e8e8e8", nullptr}}),
                        classicAlarms);
    // Built without classicAlarms: entries 10 and 11 set only a background here, and the null
    // foreground leaves the text colour Automatic.
    list << makeScheme("Light",
                       {{1, 0, "#a31515", nullptr},  {2, 0, "#008000", nullptr},
                        {3, 0, "#0000ff", nullptr},  {4, 0, "#808080", nullptr},
                        {5, 0, "#795e26", nullptr},  {6, 0, "#098658", nullptr},
                        {8, 0, "#001080", nullptr},  {10, 0, nullptr, "#aa0000"},
                        {11, 0, nullptr, "#ff6600"}, {16, 0, "#008000", nullptr},
                        {18, 0, "#add6ff", nullptr}, {19, 0, "#e8e8c0", nullptr},
                        {23, 0, "#b9d7ff", nullptr}, {25, 0, "#eaeaea", nullptr},
                        {28, 0, "#e0e0e0", nullptr}, {33, 0, "#e51400", nullptr}});
    list << makeScheme("Dark",
                       {{1, 0, "#ce9178", nullptr},  {2, 0, "#6a9955", nullptr},
                        {3, 0, "#569cd6", nullptr},  {4, 0, "#858585", nullptr},
                        {5, 0, "#dcdcaa", nullptr},  {6, 0, "#b5cea8", nullptr},
                        {8, 0, "#9cdcfe", nullptr},  {10, 0, nullptr, "#aa0000"},
                        {11, 0, nullptr, "#ff6600"}, {16, 0, "#6a9955", nullptr},
                        {17, 0, "#1e1e1e", nullptr}, {18, 0, "#264f78", nullptr},
                        {19, 0, "#343a40", nullptr}, {23, 0, "#515c6a", nullptr},
                        {25, 0, "#0f0f0f", nullptr}, {26, 0, "#aeafad", nullptr},
                        {27, 0, "#aeafad", nullptr}, {28, 0, "#2a2a2a", nullptr},
                        {33, 0, "#f14c4c", nullptr}, {34, 0, "#858585", nullptr},
                        {35, 0, "#c6c6c6", nullptr}});
    // Entries 10 and 11 again leave the foreground Automatic, but with backgrounds of this
    // scheme's own, so a change to classicAlarms does not reach it.
    list << makeScheme("Green",
                       {{0, 0, "#00f000", nullptr},  {1, 0, "#80ff80", nullptr},
                        {2, 0, "#008800", nullptr},  {3, 1, "#00ff00", nullptr},
                        {4, 0, "#00a000", nullptr},  {5, 0, "#c0ffc0", nullptr},
                        {6, 0, "#60ff60", nullptr},  {8, 0, "#00d000", nullptr},
                        {10, 0, nullptr, "#000000"}, {11, 0, nullptr, "#006600"},
                        {16, 0, "#008800", nullptr}, {17, 0, "#000000", nullptr},
                        {18, 0, "#004f00", nullptr}, {19, 0, "#002800", nullptr},
                        {23, 0, "#006000", nullptr}, {25, 0, "#000f00", nullptr},
                        {26, 0, "#00f000", nullptr}, {27, 0, "#00c000", nullptr},
                        {28, 0, "#001800", nullptr}, {33, 0, "#00ff00", nullptr},
                        {34, 0, "#008000", nullptr}, {35, 0, "#00f000", nullptr}});
    return list;
}

// A valid colour is written as #rrggbb, which holds no comma and carries no alpha. For example,
// opaque red gives #ff0000, and an invalid colour gives Automatic.
QString colourText(const QColor &colour)
{
    return colour.isValid() ? colour.name() : automaticText;
}

// The reverse of colourText(). Text that is no known colour also ends as an invalid QColor, so a
// misspelt name reads the same as Automatic instead of failing.
QColor colourFromText(const QString &text)
{
    if (text == automaticText)
        return QColor();
    return QColor::fromString(text.trimmed()); // invalid for an unknown name
}

} // namespace

// Hands out the one shared scheme by reference, so an assignment through it is seen by every later
// caller. It starts default-constructed, not as one of the built-ins, until something is assigned.
EditorColorScheme &currentColorScheme()
{
    static EditorColorScheme scheme;
    return scheme;
}

// The list is built on the first call and kept for the rest of the run, so references into it stay
// valid.
const QList<EditorColorScheme> &builtInColorSchemes()
{
    static const QList<EditorColorScheme> schemes = makeBuiltIns();
    return schemes;
}

// Empty until someone assigns it, and empty means the first built-in. The name is not checked
// here; defaultColorScheme() looks it up afresh on every call, so a change takes effect at once.
QString &defaultColorSchemeName()
{
    static QString name;
    return name;
}

// Returns a copy, so the caller may alter the result without touching the shared built-ins. The
// name must match exactly, including case.
EditorColorScheme defaultColorScheme()
{
    const QList<EditorColorScheme> &schemes = builtInColorSchemes();
    if (!defaultColorSchemeName().isEmpty()) {
        for (const EditorColorScheme &s : schemes) {
            if (s.name == defaultColorSchemeName())
                return s;
        }
    }
    // Reached for an empty or unknown name. first() needs a non-empty list, which holds because
    // makeBuiltIns() always appends its schemes.
    return schemes.first();
}

// Reads the form colorSchemeToStringList() writes: item 0 is the name and item i + 1 is style i.
// An empty list yields the whole default scheme, its name included. completed becomes true when at
// least one style came from the default, so a caller can tell that the text was incomplete.
EditorColorScheme parseColorScheme(const QStringList &text, bool *completed)
{
    bool filled = false;
    EditorColorScheme scheme;
    const EditorColorScheme fallback = defaultColorScheme();
    if (text.isEmpty()) {
        scheme = fallback;
        filled = true;
    } else {
        scheme.name = text.first();
        for (int i = 0; i < EditorColorScheme::styleCount; ++i) {
            // A list that is too short gives no parts, and so does an item that is empty or only
            // commas; both take the default's style. Items beyond the last style are ignored.
            // Empty fields are dropped by the split, so positions hold only because the writer
            // puts Automatic where there is no colour.
            const QStringList parts = i + 1 < text.size()
                ? text.at(i + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)
                : QStringList();
            if (parts.isEmpty()) {
                scheme.style(i) = fallback.style(i);
                filled = true;
                continue;
            }
            // A missing colour field reads as Automatic.
            EditorStyle &s = scheme.style(i);
            // Text that is not a number gives flags 0, and the style still counts as supplied.
            s.flags = parts.at(0).trimmed().toInt();
            s.foreground = parts.size() > 1 ? colourFromText(parts.at(1)) : QColor();
            s.background = parts.size() > 2 ? colourFromText(parts.at(2)) : QColor();
        }
    }
    // The caller may pass null when it does not need to know.
    if (completed)
        *completed = filled;
    return scheme;
}

// Writes the name and then one item per style in index order, the layout parseColorScheme()
// depends on. Inserting a style in the middle would shift the meaning of text already stored.
QStringList colorSchemeToStringList(const EditorColorScheme &scheme)
{
    QStringList out;
    out.reserve(EditorColorScheme::styleCount + 1);
    out << scheme.name;
    for (const EditorStyle &s : scheme.styles) {
        // Entry 3 of the first built-in, for example, becomes 1,#000080,Automatic. Both colours
        // are always written, so each item has three fields.
        out << QStringLiteral("%1,%2,%3")
                   .arg(s.flags)
                   .arg(colourText(s.foreground), colourText(s.background));
    }
    return out;
}

// Tries the families in order of preference and returns the first one the machine really has.
QFont defaultFont(int pointSize)
{
    for (const char *family : {"Consolas", "Monospace", "Courier New", "courier"}) {
        QFont font(QLatin1String(family), pointSize);
        // Qt silently substitutes another font for a missing family, possibly a proportional one,
        // so only an exact match is accepted.
        if (font.exactMatch())
            return font;
    }
    // None of the named families on this machine: the system's own fixed
    // font, which fontconfig always answers, rather than a guess.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system font arrives with its own size, so the requested one has to be set again here.
    font.setPointSize(pointSize);
    return font;
}
