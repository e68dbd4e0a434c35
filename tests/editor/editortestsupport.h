// Small helpers shared by the editor tests: filling a buffer from a list of
// lines and reading its lines back.
#pragma once

#include "editor/codeeditbuffer.h"

#include <QStringList>

#include <ostream>

inline void PrintTo(const CodeEditBufferPosition &p, std::ostream *os)
{
    *os << "(" << p.line << ", " << p.column << ")";
}

namespace editortest {

inline QStringList textsOf(const CodeEditBuffer &buffer)
{
    QStringList texts;
    for (int i = 0; i < buffer.lineCount(); ++i)
        texts << buffer.lineAt(i)->text();
    return texts;
}

inline void fill(CodeEditBuffer &buffer, const QStringList &lines)
{
    buffer.clear();
    for (const QString &l : lines)
        buffer.append(l);
}

} // namespace editortest
