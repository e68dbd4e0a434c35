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
// What macro expansion and copies may still make in one run
// (XmlPP::MaxMadeBytes). A step that would pass it is refused, and so is
// every step after it: the run has made what it may.
class MadeBudget
{
public:
    MadeBudget();

    qint64 left() const { return m_spent ? 0 : m_left; }
    bool isSpent() const { return m_spent; }
    // False, and the budget spent for good, when bytes is more than is left.
    bool spend(qint64 bytes);
    // As expandWithMap, but false (*result untouched, the budget spent) as
    // soon as the text would grow past what is left (bytesOf); checked while
    // it grows. The caller spends what it keeps.
    bool expand(const QString &text, const MacroMap &macros, QString *result);
    // What a made text counts: two bytes a character, as Qt holds it.
    static qint64 bytesOf(const QString &text) { return text.size() * qint64(sizeof(QChar)); }
    // The limit the run passed, for its warning or error.
    static QString limitText();

private:
    qint64 m_left;
    bool m_spent = false;
};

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
// *bytesRead, when given, is what was read from the file, kept or not: a
// file that reports no size is only known to pass the limit once it was
// read that far, and those bytes count against the run as well.
bool readIncludeFile(const QString &path, QByteArray *bytes, QByteArray *error, qint64 room = -1,
    qint64 *bytesRead = nullptr);
