// A place in a text log: a line and an index into that line's stored text
// (attribute codes and tabs count as the characters they are). Ordered by
// line, then column.
#pragma once

struct TextPosition
{
    int line = 0;
    int column = 0;

    friend bool operator==(TextPosition a, TextPosition b)
    {
        return a.line == b.line && a.column == b.column;
    }
    friend bool operator!=(TextPosition a, TextPosition b) { return !(a == b); }
    friend bool operator<(TextPosition a, TextPosition b)
    {
        return a.line < b.line || (a.line == b.line && a.column < b.column);
    }
    friend bool operator>(TextPosition a, TextPosition b) { return b < a; }
    friend bool operator<=(TextPosition a, TextPosition b) { return !(b < a); }
    friend bool operator>=(TextPosition a, TextPosition b) { return !(a < b); }
};
