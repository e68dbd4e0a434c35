// The program's spelling checker over Hunspell (loaded with the first
// dictionary: editor/spellingdictionary.h): one per process, loaded by
// the first code editor from the installation's dictionary, else from the
// system's English one. Language parsers ask it about words while they
// colour lines for display or printing; it is held back while the buffers
// sweep their line states, so no spelling is checked there.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class SpellingDictionary;

class SpellChecker
{
public:
    // Null (isValid false) when a file cannot be read or Hunspell cannot be
    // loaded.
    SpellChecker(const QString &affixFile, const QString &dictionaryFile);
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    bool isValid() const { return m_hunspell != nullptr; }
    // A word the dictionary does not know; words of no letters and words
    // too long for the dictionary count as correct.
    bool isMisspelled(const QString &word) const;
    QStringList suggestions(const QString &word) const;

    // The loaded checker, or null when no dictionary could be loaded. The
    // first call loads "<installation>/bin/en_us.aff" and ".dic", else the
    // system's en_US dictionary.
    static SpellChecker *instance();
    static void loadDictionaries();
    // Forgets the loaded dictionaries; the next instance() loads again.
    static void unload();
    // What parsers see: the loaded checker, null while it is held back.
    static SpellChecker *current();

    // Holds the checker back for its lifetime (nested holds count).
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

    // The dictionary folders tried in order; tests point them elsewhere.
    static QString installationAffix();
    static QString systemAffix();

private:
    std::string encoded(const QString &word) const;

    std::unique_ptr<SpellingDictionary> m_hunspell;
    bool m_utf8 = true;
};
