// Hunspell behind the spelling checker; built as libzorvan_hunspell.so
// (editor/spellingdictionary.h).
#include "editor/spellingdictionary.h"

#include <hunspell/hunspell.hxx>

#include <QtGlobal>

namespace {

// Forwards each call to one Hunspell object held by value, so the loaded dictionary lives as long
// as this wrapper. Words pass through as raw bytes, which Hunspell takes to be in the encoding
// that encoding() reports.
class HunspellDictionary : public SpellingDictionary
{
public:
    HunspellDictionary(const char *affixFile, const char *dictionaryFile) : m_hunspell(affixFile, dictionaryFile) { }

    bool spell(const std::string &word) override { return m_hunspell.spell(word); }
    std::vector<std::string> suggest(const std::string &word) override { return m_hunspell.suggest(word); }
    std::string encoding() const override { return m_hunspell.get_dict_encoding(); }

private:
    Hunspell m_hunspell;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name.
extern "C" Q_DECL_EXPORT SpellingDictionary *zorvanOpenSpellingDictionary(const char *affixFile,
                                                                          const char *dictionaryFile)
{
    return new HunspellDictionary(affixFile, dictionaryFile);
}
