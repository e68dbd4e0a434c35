// A dictionary the spelling checker asks about words. Hunspell is a library
// every host of the editors level would load before any editor asks for a
// word, so the one file that uses it is a library of its own
// (libzorvan_hunspell.so) that no level links: SpellChecker loads it with
// the first dictionary.
#pragma once

#include <string>
#include <vector>

class SpellingDictionary
{
public:
    virtual ~SpellingDictionary() = default;
    // Words in the dictionary's encoding().
    virtual bool spell(const std::string &word) = 0;
    virtual std::vector<std::string> suggest(const std::string &word) = 0;
    // The encoding the dictionary's files declare; empty when they declare none.
    virtual std::string encoding() const = 0;
};

constexpr char SpellingLibrary[] = "libzorvan_hunspell.so";
constexpr char SpellingEntry[] = "zorvanOpenSpellingDictionary";
// A dictionary over the affix and dictionary files (paths in the file
// system's encoding), both of which exist and are readable.
using SpellingEntryFunction = SpellingDictionary *(*)(const char *affixFile, const char *dictionaryFile);
