// Small steps the two preprocessor walks (own tree and DOM) share: macro
// expansion with one map, the numeric texts of the loop variables, include
// path resolution and the bounded read of an included file.
#pragma once

#include "foundation/xml/macroexpander.h"

#include <QByteArray>
#include <QString>

// The text expanded with this map alone (no global, no system macros); never
// a null text.
QString expandWithMap(const QString &text, const MacroMap &macros);
// "0x" and the value in upper-case hexadecimal without leading zeros.
QString hexText(quint32 value);
// The one character whose code is 65 plus the value ("A" for 0); empty when
// that is no Unicode character.
QString alphaText(quint32 value);
// A relative include name joined to the folder of the file that names it.
// Backslashes are separators: the files were often written on Windows.
QString resolveIncludePath(const QString &name, const QString &currentPath);
// Reads a regular file of at most XmlPP::MaxIncludeSize bytes, and of at
// most room bytes when room is not negative (what the includes of one run
// may still read, see XmlPP::MaxIncludedBytes); false with the reason
// ("couldn't read <path>" or the limit the file passes) otherwise.
bool readIncludeFile(const QString &path, QByteArray *bytes, QByteArray *error, qint64 room = -1);
