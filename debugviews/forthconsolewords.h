// The command console's words: ":" and ";" to define words, "." to print a
// number, and DUP DROP SWAP + - * / on the data stack. Owns the entries,
// the colon definitions made with them and the wordlist that names them.
#pragma once

#include "debugviews/forthinterpreter.h"

#include <memory>
#include <vector>

class ForthEntry;

class ForthConsoleWords
{
public:
    ForthConsoleWords();
    ~ForthConsoleWords();
    ForthConsoleWords(const ForthConsoleWords &) = delete;
    ForthConsoleWords &operator=(const ForthConsoleWords &) = delete;

    const ForthWordList &wordList() const { return m_words; }
    // Adds the wordlist to the interpreter's search order; the words must
    // outlive the interpreter's use of them.
    void install(ForthInterpreter &forth);

private:
    class Primitive;
    void add(std::unique_ptr<ForthEntry> entry);
    // ":" and ";".
    void beginDefinition(ForthInterpreter &forth);
    void endDefinition(ForthInterpreter &forth);

    ForthWordList m_words;
    std::vector<std::unique_ptr<ForthEntry>> m_entries;
};
