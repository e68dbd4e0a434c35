// What the bookmarks window needs of a code editor: its file, caret, line
// texts and line marks. The code editor implements it; the window finds the
// current editor and the one showing a file through the list of open code
// editors.
#pragma once

#include "foundation/path.h"

#include <QString>

class BookmarkEditor
{
public:
    virtual ~BookmarkEditor() = default;
    virtual Path path() const = 0;
    // 0-based.
    virtual int caretLine() const = 0;
    virtual int caretColumn() const = 0;
    // Null for a line out of range.
    virtual QString lineText(int line) const = 0;
    // Marks the 0-based line with the gradient fill, or clears its mark for
    // fill 0; a line out of range is left alone.
    virtual void setBookmark(int line, int fill) = 0;
};
