/*
 * Answers whether a word is misspelled and what could replace it, by asking a dictionary object
 * created by a library that is opened at run time. One shared checker is made on first demand,
 * from the first affix path that gives a valid one. instance() triggers that loading, while
 * current() merely reads what is loaded and gives null as long as a Hold lives.
 */
#include "editor/spellchecker.h"

#include "editor/spellingdictionary.h"
#include "foundation/directories.h"
#include "foundation/ondemandlibrary.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

std::unique_ptr<SpellChecker> s_checker;
bool s_loaded = false;
int s_holds = 0;

// Hunspell refuses longer words anyway; a cap keeps a pathological line
// from costing anything.
constexpr int maxWordLength = 100;

bool readable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

QString withExtension(const QString &affix, const char *extension)
{
    // Cuts exactly four characters, so the path has to end in a dot and three letters: "en_US.aff"
    // becomes "en_US.dic".
    return affix.left(affix.size() - 4) + QLatin1String(extension);
}

} // namespace

SpellChecker::SpellChecker(const QString &affixFile, const QString &dictionaryFile)
{
    if (!readable(affixFile) || !readable(dictionaryFile))
        return;
    static QString loadError;
    // Being static, the library is resolved once per process; a failure is kept, and later
    // checkers do not try again.
    static const auto open = reinterpret_cast<SpellingEntryFunction>(
            resolveOnDemandLibrary(SpellingLibrary, SpellingEntry, &loadError));
    if (!open) {
        static const bool warned = [] {
            qWarning("Hunspell cannot be loaded (%s); no spelling is checked.", qPrintable(loadError));
            return true;
        }();
        Q_UNUSED(warned);
        return;
    }
    m_hunspell.reset(open(QFile::encodeName(affixFile).constData(), QFile::encodeName(dictionaryFile).constData()));
    const std::string encoding = m_hunspell->encoding();
    m_utf8 = encoding == "UTF-8" || encoding == "utf-8" || encoding.empty();
}

// Defined here because unique_ptr needs the complete SpellingDictionary to delete it, and the
// header only declares that class.
SpellChecker::~SpellChecker() = default;

std::string SpellChecker::encoded(const QString &word) const
{
    return m_utf8 ? word.toStdString() : word.toLatin1().toStdString();
}

bool SpellChecker::isMisspelled(const QString &word) const
{
    if (!m_hunspell || word.isEmpty() || word.size() > maxWordLength)
        return false;
    if (!std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    return !m_hunspell->spell(encoded(word));
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QStringList out;
    if (!m_hunspell || word.isEmpty() || word.size() > maxWordLength)
        return out;
    for (const std::string &s : m_hunspell->suggest(encoded(word)))
        out << (m_utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.c_str()));
    return out;
}

QString SpellChecker::installationAffix()
{
    return installationDirectory() + QLatin1String("/bin/en_us.aff");
}

QString SpellChecker::systemAffix()
{
    return QStringLiteral("/usr/share/hunspell/en_US.aff");
}

void SpellChecker::loadDictionaries()
{
    if (s_loaded)
        return;
    // Set before the search, so that a fruitless one is remembered too and instance() does not
    // probe the disk on each call.
    s_loaded = true;
    for (const QString &affix : {installationAffix(), systemAffix()}) {
        auto checker = std::make_unique<SpellChecker>(affix, withExtension(affix, ".dic"));
        if (checker->isValid()) {
            s_checker = std::move(checker);
            return;
        }
    }
}

void SpellChecker::unload()
{
    // Pointers handed out by instance() or current() dangle from here on.
    s_checker.reset();
    s_loaded = false;
}

SpellChecker *SpellChecker::instance()
{
    loadDictionaries();
    return s_checker.get();
}

SpellChecker *SpellChecker::current()
{
    return s_holds > 0 ? nullptr : s_checker.get();
}

SpellChecker::Hold::Hold()
{
    ++s_holds;
}

SpellChecker::Hold::~Hold()
{
    --s_holds;
}
