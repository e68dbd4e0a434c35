// A place in a code editor's text: a zero-based line and column. The column
// is a character index, or a display column (tabs expanded) where the caller
// says so. (-1, -1) stands for "no position", as an unset selection anchor.
#pragma once

#include <QMetaType>

#include <compare>

struct CodeEditBufferPosition
{
    int line = 0;
    int column = 0;

    constexpr CodeEditBufferPosition() = default;
    constexpr CodeEditBufferPosition(int l, int c) : line(l), column(c) { }

    static constexpr CodeEditBufferPosition none() { return {-1, -1}; }
    constexpr bool isValid() const { return line >= 0 && column >= 0; }

    constexpr bool operator==(const CodeEditBufferPosition &) const = default;
    constexpr auto operator<=>(const CodeEditBufferPosition &) const = default;
};

// Two positions as the selection code passes them around; start and end in the
// order they were given, not necessarily sorted.
struct CodeEditSelection
{
    CodeEditBufferPosition start;
    CodeEditBufferPosition end;

    constexpr bool operator==(const CodeEditSelection &) const = default;
};

Q_DECLARE_METATYPE(CodeEditBufferPosition)
Q_DECLARE_METATYPE(CodeEditSelection)
