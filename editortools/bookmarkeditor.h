// What the bookmarks window needs of the code editors: the current one, the
// one showing a file, and of each its file, caret, line texts and line
// marks. The code editor implements BookmarkEditor; the host that owns the
// editors implements BookmarkEditors and hands it to the window.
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

class BookmarkEditors
{
public:
    virtual ~BookmarkEditors() = default;
    // Null when no code editor is current.
    virtual BookmarkEditor *currentEditor() = 0;
    // Null when the file is not open in a code editor.
    virtual BookmarkEditor *findEditor(const Path &path) = 0;
};
