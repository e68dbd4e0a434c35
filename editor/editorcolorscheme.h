// The style table every code editor draws with: a named colour scheme of 36
// entries (font variant bits and two colours each), the built-in schemes, the
// text form a scheme is kept in as an option, and the editor's default font.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One entry of a scheme. An invalid colour is "Automatic": the painter uses
// the widget palette's colour for the role instead.
struct EditorStyle
{
    enum Flag : int { Bold = 0x1, Italic = 0x2, Underline = 0x4 };
    int flags = 0;
    QColor foreground;
    QColor background;

    bool operator==(const EditorStyle &) const = default;
};

class EditorColorScheme
{
public:
    static constexpr int styleCount = 36;

    // Entries the editor itself reads (their foreground slot).
    enum Role : int {
        AddressNumbers = 4,
        TextBackground = 17,
        Selection = 18,
        Occurrence = 19,
        ExecutionLineFocused = 20,
        ExecutionLine = 21,
        DelimiterBoxBackground = 22,
        DelimiterMatch = 23,
        DelimiterMismatch = 24,
        CaretLine = 25,
        Caret = 26,
        BlockCaret = 27,
        ColumnGuide = 28,
        WavyUnderline = 33,
        LineNumbers = 34,
        CurrentLineNumber = 35,
    };

    QString name;
    std::array<EditorStyle, styleCount> styles;

    const EditorStyle &style(int i) const { return styles[std::size_t(i)]; }
    EditorStyle &style(int i) { return styles[std::size_t(i)]; }
    bool operator==(const EditorColorScheme &) const = default;
};

// The scheme of every editor in the process; empty name and all Automatic
// until the first editor applies the options.
EditorColorScheme &currentColorScheme();
// The eleven built-in schemes, in the order the options page indexes them.
const QList<EditorColorScheme> &builtInColorSchemes();
// The host may name its default scheme; empty (the first built-in) otherwise.
QString &defaultColorSchemeName();
EditorColorScheme defaultColorScheme();
// Reads a scheme's text; entries missing or empty come from the default
// scheme and set completed. An empty list is the whole default scheme.
EditorColorScheme parseColorScheme(const QStringList &text, bool *completed = nullptr);
// The name, then "flags,foreground,background" per entry, colours as
// lower-case "#rrggbb" or "Automatic".
QStringList colorSchemeToStringList(const EditorColorScheme &scheme);
// The editor's default fixed-pitch font at the point size.
QFont defaultFont(int pointSize);
