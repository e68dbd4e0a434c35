/*
 * Tests the spell checker against the system's English dictionary, against missing files and
 * against a tiny dictionary in a temporary installation directory. The word tests use a checker of
 * their own, while the later ones go through the shared instance, which has to be unloaded before
 * a changed directory takes effect. The last test follows the checker into line colouring: a
 * parser records for each line whether a checker was available, which must be so when a line is
 * coloured for display but not during the sweep.
 */
#include "editor/codeeditbuffer.h"
#include "editor/spellchecker.h"
#include "foundation/directories.h"

#include "common/qtprinters.h"
#include "editortestsupport.h"
#include "testparsers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Debian's English dictionary, as the install script puts it in place.
SpellChecker &systemChecker()
{
    // A local static loads the dictionary at the first call and serves every later row from the
    // same object.
    static SpellChecker checker(SpellChecker::systemAffix(),
                                QStringLiteral("/usr/share/hunspell/en_US.dic"));
    return checker;
}

struct WordCase
{
    const char *name;
    const char *word;
    bool misspelled;
};

class DebianDictionary : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(DebianDictionary, KnowsTheWord)
{
    ASSERT_TRUE(systemChecker().isValid());
    // Text without letters, such as "1234" or the empty string, must not be reported.
    EXPECT_EQ(systemChecker().isMisspelled(QString::fromUtf8(GetParam().word)),
              GetParam().misspelled);
}

INSTANTIATE_TEST_SUITE_P(Rows, DebianDictionary,
                         ::testing::Values(WordCase {"Plain", "spelling", false},
                                           WordCase {"Misspelled", "speling", true},
                                           WordCase {"Capitalised", "Spelling", false},
                                           WordCase {"NoLetters", "1234", false},
                                           WordCase {"Empty", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SpellChecker, SuggestsTheRightSpelling)
{
    ASSERT_TRUE(systemChecker().isValid());
    EXPECT_TRUE(systemChecker().suggestions(QStringLiteral("speling")).contains(QStringLiteral("spelling")));
}

TEST(SpellChecker, MissingFilesGiveACheckerThatFindsNothingWrong)
{
    SpellChecker checker(QStringLiteral("/nonexistent/en_us.aff"), QStringLiteral("/nonexistent/en_us.dic"));
    // Missing files leave an object that can still be called: it is invalid, reports no word as
    // wrong and suggests nothing.
    EXPECT_FALSE(checker.isValid());
    EXPECT_FALSE(checker.isMisspelled(QStringLiteral("speling")));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("speling")).isEmpty());
}

TEST(SpellChecker, InstallationDictionaryComesBeforeTheSystemOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
    const auto write = [&root](const char *name, const QByteArray &content) {
        QFile file(root.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("bin/en_us.aff", "SET UTF-8\n");
    // A Hunspell word list starts with its number of entries, so this one holds the single word
    // "zorpy".
    write("bin/en_us.dic", "1\nzorpy\n");
    const QString previous = installationDirectory();
    setInstallationDirectories(root.filePath(QStringLiteral("bin/program")), 1);
    // Drops the shared checker, so that the next instance() looks for the files again, now in the
    // temporary directory.
    SpellChecker::unload();
    SpellChecker *checker = SpellChecker::instance();
    ASSERT_TRUE(checker);
    EXPECT_FALSE(checker->isMisspelled(QStringLiteral("zorpy")));
    // An ordinary English word being wrong proves that the small dictionary replaces the system's
    // rather than adding to it.
    EXPECT_TRUE(checker->isMisspelled(QStringLiteral("spelling")));
    // The function takes a program path, so "/bin/program" is appended to the saved directory.
    // Both this and the unload are needed, or later tests would go on with the one-word
    // dictionary.
    setInstallationDirectories(previous + QStringLiteral("/bin/program"), 1);
    SpellChecker::unload();
    ASSERT_TRUE(SpellChecker::instance());
    EXPECT_FALSE(SpellChecker::instance()->isMisspelled(QStringLiteral("spelling")));
}

// Notes, for every line it colours, whether it could check spelling.
class SpellingWitnessParser : public CLikeTestParser
{
public:
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        // Noted at the moment of colouring, because the checker's availability depends on who
        // asked for the line.
        sawChecker << (SpellChecker::current() != nullptr);
        CLikeTestParser::colourLine(text, out, delta);
    }
    QList<bool> sawChecker;
};

TEST(SpellChecker, MisspelledCommentWordIsColouredWavyButNeverInTheSweep)
{
    // The shared checker has to be loaded first; otherwise its absence during the sweep would
    // prove nothing.
    ASSERT_TRUE(SpellChecker::instance());
    CodeEditBuffer buffer;
    SpellingWitnessParser parser;
    // The same misspelled word stands once in code and once in the comment, so one mark in the
    // result shows that the parser tells them apart.
    editortest::fill(buffer, {"int speling; /* a speling here */", "x"});
    buffer.setParser(&parser);
    buffer.sweep();
    // Makes sure the sweep coloured something, as an empty record would pass the next check too.
    ASSERT_FALSE(parser.sawChecker.isEmpty());
    EXPECT_FALSE(parser.sawChecker.contains(true));
    // Forgets the sweep's entries, so that the single true below belongs to the one line asked for
    // next.
    parser.sawChecker.clear();
    const QString *coloured = buffer.colouredLine(0, 4, false);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(parser.sawChecker, QList<bool>({true}));
    // Each mark is two characters, the switch character and a code. They enclose the word
    // directly, which is why the check below can look for mark, word and mark as one string.
    const QString waveOn = QString(QChar(CodeEditParser::switchChar)) + QChar(char16_t(0x0125));
    const QString waveOff = QString(QChar(CodeEditParser::switchChar)) + QChar(char16_t(0x0126));
    // Only the comment's word, not the identifier in code.
    EXPECT_EQ(coloured->count(waveOn), 1);
    EXPECT_TRUE(coloured->contains(waveOn + QStringLiteral("speling") + waveOff));
    EXPECT_FALSE(coloured->contains(waveOn + QStringLiteral("here")));
}

} // namespace
