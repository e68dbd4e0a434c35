// Interned names of the script interpreter: every property, variable and
// string constant name is an ESAtom, made once per process, so that names are
// compared by pointer identity everywhere and bytecode can name them by index.
#pragma once

#include <QString>

struct ESAtom
{
    int index; // position in the process-wide table, 0, 1, 2, ... in order of creation
    // The array index the text names (its canonical decimal form, 0 to
    // 2147483646), or -1; worked out once when the atom is made.
    qint32 elementIndex;
    QString text;
};

// The atoms of the texts "0" to "1023" are kept in a fixed cache, each made
// on its first use: a script that names no index makes none of them.
constexpr int elementNameCacheSize = 1024;

// The table holds at most this many atoms (indexes 0 to maximumAtomCount - 1);
// interning one more raises ESFatalError "too many names". Code that stores an
// atom index in a narrower field must check the index itself.
constexpr int maximumAtomCount = 0x7fffffff;

// Returns the atom of the text, making it (with the next index) when absent.
ESAtom *internName(const QString &text);
ESAtom *internName(QLatin1StringView text);
// The atom with that index; the index must be below atomCount().
ESAtom *atomAt(int index);
// Number of atoms made so far in this process.
int atomCount();
// The atom of the decimal text of an array index; 0 to 1023 come from a cache.
ESAtom *elementName(quint32 index);

// Interns the names the interpreter looks up itself; idempotent. Called by
// initializeContext; the first use of the table makes them too, so the
// variables below are never null once any atom exists.
void internWellKnownNames();

extern ESAtom *atomLength;
extern ESAtom *atomPrototype;
extern ESAtom *atomNull;
extern ESAtom *atomTrue;
extern ESAtom *atomFalse;
extern ESAtom *atomEval;
extern ESAtom *atomArguments;
extern ESAtom *atomCallee;
extern ESAtom *atomConstructor;
extern ESAtom *atomIndex;
