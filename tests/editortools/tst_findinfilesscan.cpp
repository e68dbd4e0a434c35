/*
 * Checks the shortcuts that let the engine search raw bytes: the plain text an expression must
 * contain, the byte search for it and the counting of line feeds. Each helper is compared with
 * fixed answers or with a simple Qt or standard library call. The largest test then decodes every
 * sample file, searches it line by line and requires the engine to report the same results in the
 * same order. The last one checks that a long file without early matches is spread over several
 * steps.
 */
#include "editortools/findinfilesengine.h"
#include "editortools/findinfilesscan.h"

#include "common/testsupport.h"
#include "foundation/textsearch.h"

#include <QDir>
#include <QRegularExpressionMatch>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ScanRequiredCase
{
    const char *name;
    QString pattern; // as the expression engine reads it
    // When set, a character outside ASCII ends the run: "cafés" then gives "caf" instead of the
    // whole word.
    bool asciiOnly;
    QString text;
};

class ScanRequiredText : public ::testing::TestWithParam<ScanRequiredCase>
{
};

TEST_P(ScanRequiredText, IsTheLongestRunEveryMatchHolds)
{
    EXPECT_EQ(FindInFilesScan::requiredText(GetParam().pattern, GetParam().asciiOnly),
              GetParam().text);
}

// In "abc?defg" the c may be missing, so the runs are "ab" and "defg" and the longer wins. In
// "abb+cd" one b of the repeated pair is certain, so the run includes it and then ends. Of runs
// equally long the first is taken, as "xy" from "xyz{0,3}uv". An empty text means that no run can
// be relied on, as with an alternation outside a group.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ScanRequiredText,
    ::testing::Values(
        ScanRequiredCase{"classesAfterARun", "zorvan[A-Z][a-z]+dle", false, "zorvan"},
        ScanRequiredCase{"optionalCharacterEndsTheRunBeforeIt", "abc?defg", false, "defg"},
        ScanRequiredCase{"repeatedCharacterEndsTheRunAfterIt", "abb+cd", false, "abb"},
        ScanRequiredCase{"alternationGivesNothing", "foo|barbaz", false, ""},
        ScanRequiredCase{"groupsAreSteppedOver", "(foo|bar)bazz", false, "bazz"},
        ScanRequiredCase{"zeroCountIsOptional", "xyz{0,3}uv", false, "xy"},
        ScanRequiredCase{"countFromOneRepeats", "qx{2}yz", false, "qx"},
        ScanRequiredCase{"escapedPunctuationIsPlain", "\\.cpp$", false, ".cpp"},
        ScanRequiredCase{"inlineOptionsGiveNothing", "(?i)foo", false, ""},
        ScanRequiredCase{"quotedRunsGiveNothing", "a\\Qbcd\\E", false, ""},
        ScanRequiredCase{"escapesOfClassesEndRuns", "\\d+px\\w", false, "px"},
        ScanRequiredCase{"hexEscapeWithItsBraces", "\\x{41}BC", false, "BC"},
        ScanRequiredCase{"lookaheadEndsTheRun", "foo(?=bar)", false, "foo"},
        ScanRequiredCase{"braceThatIsNoCount", "ab{x", false, "a"},
        ScanRequiredCase{"nonAsciiKept", QString::fromUtf8("caf\xc3\xa9s"), false,
                     QString::fromUtf8("caf\xc3\xa9s")},
        ScanRequiredCase{"nonAsciiEndsACaseFreeRun", QString::fromUtf8("caf\xc3\xa9s"), true, "caf"},
        ScanRequiredCase{"lazyAndPossessiveQuantifiers", "ab*?cd++ef", false, "cd"},
        ScanRequiredCase{"unclosedClassGivesNothing", "ab[cd", false, ""},
        ScanRequiredCase{"backReferenceEndsTheRun", "(a)\\1xyz", false, "xyz"},
        ScanRequiredCase{"dotEndsTheRun", "ab.cde", false, "cde"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FindInFilesScan, FindsTheFirstPlaceAtEveryOffsetAndAlignment)
{
    QByteArray data(300, 'x');
    // Scatters letters through the filler, so a short needle may also occur where it was not
    // placed: the letter at index 42 is a q.
    for (int i = 0; i < data.size(); i += 7)
        data[i] = char('a' + i % 26);
    for (const QByteArray &needle : {QByteArray("q"), QByteArray("Ab"), QByteArray("xyzzy"),
                                     QByteArray("0123456789abcdefghij")}) {
        // Covers both ends of the data and the places around a multiple of 16; the last one puts
        // the needle flush with the end.
        for (int at : {0, 1, 15, 16, 17, 31, 100, 250, int(300 - needle.size())}) {
            QByteArray text = data;
            text.replace(at, needle.size(), needle);
            for (bool caseFree : {false, true}) {
                const FindInFilesScan scan(QString::fromLatin1(needle), caseFree);
                QByteArray shown = text;
                if (caseFree)
                    shown = shown.toUpper();
                for (int from : {0, 1, at, at + 1}) {
                    // Taken from the byte array's own search, not from the place of insertion,
                    // because an earlier chance occurrence is the right answer. Starting at one
                    // past the needle must skip it, and near the end too few bytes remain, which
                    // gives -1.
                    const qsizetype expected =
                        caseFree ? text.toLower().indexOf(needle.toLower(), from)
                                 : text.indexOf(needle, from);
                    EXPECT_EQ(scan.find(shown, from), expected)
                        << needle.constData() << " at " << at << " from " << from
                        << (caseFree ? " case-free" : "");
                }
            }
        }
    }
}

TEST(FindInFilesScan, CountsLineFeedsOverLongRuns)
{
    QByteArray data;
    // Line lengths run from 0 to 36 and then repeat, so line feeds fall at changing distances. The
    // lengths tested below include an empty part and some just off a round size.
    for (int i = 0; i < 10000; ++i)
        data += QByteArray(i % 37, 'a') + '\n';
    for (qsizetype length : {qsizetype(0), qsizetype(15), qsizetype(16), qsizetype(4095),
                             qsizetype(4097), data.size()}) {
        const QByteArrayView part = QByteArrayView(data).first(length);
        EXPECT_EQ(FindInFilesScan::countLineFeeds(part), std::count(part.begin(), part.end(), '\n'))
            << length;
    }
}

// What the line-by-line search finds in a file: decoded whole, split at line
// feeds, a return before one dropped, each line searched as the find fields
// search it.
QStringList scanLineByLine(const QString &path, const FindParameters &p)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A byte order mark decides the encoding; without one the bytes are read as UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    // A mark left in the text would move every column of the first line by one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting "foo\n" gives "foo" and an empty piece that is not a line of the file. A last line
    // without a line feed is kept.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    const QRegularExpression expression = regExpFromFindParameters(p);
    const bool literal = !(p.flags & FindParameters::RegularExpression);
    QStringList found;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QRegularExpressionMatch match;
        // A literal search gets no match object, so its length is that of the text searched for;
        // an expression's length comes from the capture.
        const int index =
            searchWithFindFlags(expression, line, 0, p, nullptr, literal ? nullptr : &match);
        if (index < 0)
            continue;
        const int length = literal ? int(p.findText.size()) : int(match.capturedLength(0));
        const FindInFilesEngine::Result r = FindInFilesEngine::resultLine(line, index, length, 8);
        found << QStringLiteral("%1:%2:%3:%4 %5 [%6,%7]")
                     .arg(QFileInfo(path).fileName())
                     .arg(i + 1)
                     .arg(r.column)
                     .arg(r.matchLength)
                     .arg(r.title)
                     .arg(r.highlightStart)
                     .arg(r.highlightLength);
    }
    return found;
}

// Formats each result exactly as the line-by-line search does, so the two lists can be compared as
// strings. Any change to one format has to be made in the other.
class ScanResultCollector : public FindInFilesEngine::Sink
{
public:
    void fileMatched(const QString &) override {}
    void lineMatched(const FindInFilesEngine::Result &r) override
    {
        found << QStringLiteral("%1:%2:%3:%4 %5 [%6,%7]")
                     .arg(QFileInfo(r.path).fileName())
                     .arg(r.line)
                     .arg(r.column)
                     .arg(r.matchLength)
                     .arg(r.title)
                     .arg(r.highlightStart)
                     .arg(r.highlightLength);
    }
    void fileFinished(const QString &, int) override {}
    QStringList found;
};

struct ScanAgreementCase
{
    const char *name;
    QString text;
    int flags;
};

class SearchOfBytes : public ::testing::TestWithParam<ScanAgreementCase>
{
protected:
    // The sample files are written once and shared by all the cases, which only read them.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        auto write = [](const char *name, const QByteArray &bytes) {
            testsupport::writeFile(s_dir->filePath(QString::fromLatin1(name)), bytes);
        };
        write("plain.c", "foo at start\n  mid foo and foo\n\tfoo\tafter tabs\nnone here\nlast foo");
        // The first word begins with the Kelvin sign, which folds to k, and the last with a long
        // s, which folds to s. A case-free search for plain ASCII text therefore has to find
        // characters that take several bytes.
        write("kelvin.c", "the \xe2\x84\xaa""elvin value\nKELVIN kelvin\nlong \xc5\xbftring\n");
        write("crlf.c", "foo\r\nbar foo\r\n\r\nfoobar foo_x foo\r\n");
        write("bom.c", "\xef\xbb\xbf""foo first\nsecond foo\n");
        // Broken UTF-8: a lead byte without its followers, two bytes that never occur in UTF-8,
        // and a sequence cut off by the line feed. Both searches must agree on the columns after
        // such bytes.
        write("invalid.c", "\xe2""foo\n\xff\xfe bar foo\nfo\xc3\n");
        write("wide.c", "\xc3\xbcn\xc3\xaf""c\xc3\xb6""d\xc3\xa9 foo \xc3\xbc\nC\xc3\x96""D\xc3\x89 \xf0\x9f\x98\x80 foo\n");
        // Ten characters of two bytes each make the 20. They are copied in the machine's own byte
        // order, which fits the mark in front on a little-endian machine.
        write("utf16.c", QByteArray("\xff\xfe", 2)
                             + QByteArray(reinterpret_cast<const char *>(u"x foo\nfoo\n"), 20));
        // One very long line with its match at the very end, then thousands of lines without foo,
        // so that both columns and line numbers have to be carried a long way.
        QByteArray longLine(100000, 'y');
        longLine += " foo\n";
        for (int i = 0; i < 3000; ++i)
            longLine += "register = value + offset;\n";
        longLine += "bar foo\n";
        write("long.c", longLine);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QTemporaryDir *s_dir;
};

QTemporaryDir *SearchOfBytes::s_dir = nullptr;

TEST_P(SearchOfBytes, FindsWhatTheLineByLineSearchFinds)
{
    FindParameters p;
    p.findText = GetParam().text;
    p.flags = GetParam().flags;
    QStringList expected;
    // Sorted once and used for both searches, because the final comparison depends on the order of
    // the files.
    const QStringList names = QDir(s_dir->path()).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names)
        expected << scanLineByLine(s_dir->filePath(name), p);
    FindInFilesEngine engine;
    engine.reset(p, QString(), QString());
    for (const QString &name : names)
        engine.addFile(s_dir->filePath(name));
    ScanResultCollector collector;
    while (engine.step(collector)) {
    }
    // Two empty lists would agree without showing anything, so each case must find at least one
    // line.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(collector.found, expected);
}

constexpr int kScanRegex = FindParameters::RegularExpression;
constexpr int kScanCase = FindParameters::MatchCase;
constexpr int kScanWords = FindParameters::WholeWord;

// The cases pair each kind of search with a sample that could trip it: matches starting in the
// indent or holding a tab, text after an emoji, folding beyond ASCII, and expressions with and
// without a plain run. The end-anchored one depends on the return before a line feed being
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Searches, SearchOfBytes,
    ::testing::Values(
        ScanAgreementCase{"literal", "foo", kScanCase},
        ScanAgreementCase{"caseFreeLiteral", "FOO", 0},
        ScanAgreementCase{"wholeWords", "foo", kScanCase | kScanWords},
        ScanAgreementCase{"literalStartingInTheIndent", " mid", kScanCase},
        ScanAgreementCase{"literalHoldingATab", "foo\tafter", kScanCase},
        ScanAgreementCase{"caseFreeLiteralAfterATab", "AFTER", 0},
        ScanAgreementCase{"kelvinSignFoldsToK", "kelvin", 0},
        ScanAgreementCase{"longSFoldsToS", "string", 0},
        ScanAgreementCase{"nonAsciiLiteral", QString::fromUtf8("c\xc3\xb6""d"), kScanCase},
        ScanAgreementCase{"caseFreeNonAsciiLiteral", QString::fromUtf8("C\xc3\x96""D"), 0},
        ScanAgreementCase{"literalAfterAnEmoji", QString::fromUtf8("\xf0\x9f\x98\x80 foo"), kScanCase},
        ScanAgreementCase{"expressionWithARun", "bar fo{2}", kScanRegex | kScanCase},
        ScanAgreementCase{"caseFreeExpressionWithARun", "KEL\\w+", kScanRegex},
        ScanAgreementCase{"expressionWithoutARun", "f[o]+", kScanRegex | kScanCase},
        ScanAgreementCase{"alternation", "value|foo", kScanRegex | kScanCase},
        ScanAgreementCase{"expressionWholeWords", "fo+", kScanRegex | kScanCase | kScanWords},
        ScanAgreementCase{"anchoredExpression", "^foo", kScanRegex | kScanCase},
        ScanAgreementCase{"endAnchored", "foo$", kScanRegex}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FindInFilesEngine, AStepPassesOverAtMostItsShareOfBytes)
{
    QTemporaryDir dir;
    QByteArray text;
    // Enough 40-byte lines to go past one step's share of bytes by nearly a thousand lines. The
    // loop writes one line fewer than this, so the line with foo has exactly this number.
    const int lines = int(FindInFilesEngine::bytesPerStep / 40) + 1000;
    text.reserve(qsizetype(lines) * 40 + 16);
    for (int i = 1; i < lines; ++i)
        text += "register_1 = value * 12345 + offset_xy;\n"; // 40 bytes
    text += "the last line holds foo\n";
    const QString path = testsupport::writeFile(dir.filePath("big.c"), text);
    FindInFilesEngine engine;
    FindParameters p;
    p.findText = QStringLiteral("foo");
    engine.reset(p, QString(), QString());
    engine.addFile(path);
    ScanResultCollector collector;
    ASSERT_TRUE(engine.step(collector));
    // The only match lies beyond the first step's share, so that step returns true with nothing
    // found; a caller has to go on regardless.
    EXPECT_TRUE(collector.found.isEmpty());
    int steps = 1;
    while (engine.step(collector))
        ++steps;
    EXPECT_GE(steps, 2);
    ASSERT_EQ(collector.found.size(), 1);
    // Twenty characters stand before foo, which gives column 21, and the 3 is the length of the
    // match. The line number must be right although it was reached over several steps.
    EXPECT_TRUE(collector.found[0].startsWith(QStringLiteral("big.c:%1:21:3 ").arg(lines)))
        << collector.found[0].toStdString();
}

} // namespace
