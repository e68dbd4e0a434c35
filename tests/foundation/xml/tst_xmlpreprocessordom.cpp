/*
 * Tests the XML preprocessor and DOM builder by running small documents through them and comparing
 * the result as compact text. The table-driven cases build a document in memory, hand it to
 * processConditionals with a macro map and compare the flattened result. The fixture-based tests
 * write files into a temporary directory, load them, and check includes, macros, errors and limits
 * on what one run may read. Most comparisons go through one recursive printer that sorts
 * attributes, so an expected string has to list its attributes in sorted order.
 */
#include "common/debugprintcapture.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/xmlpp.h"

#include <QDate>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates missing parent directories first, so a test can write "sub/part.xml" straight away.
// ASSERT_TRUE needs a void function and returns from this helper alone: the calling test is marked
// failed but runs on.
void xmlpreprocessordomWriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Without the Text flag the bytes reach the disk unchanged, so "\n" stays one byte on Windows
    // too and a lone 0xE9 can be written. The file is flushed and closed when the QFile goes out
    // of scope.
    file.write(bytes);
}

MacroMap xmlpreprocessordomMap(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    MacroMap m;
    for (const auto &e : entries)
        m.insert(QString::fromUtf8(e.first), QString::fromUtf8(e.second));
    return m;
}

// The document as compact text with each element's attributes sorted by
// name: Qt's DOM keeps attributes in a hash, so their written order varies.
QString xmlpreprocessordomDescribe(const QDomNode &node)
{
    // Text and CDATA come out raw and unescaped, so the two look alike in the result and a "<" in
    // text is not marked as such.
    if (node.isText() || node.isCDATASection())
        return node.nodeValue();
    QString out;
    // Null for the document node and for comments or instructions. The document then adds no tags
    // of its own and just joins its children, while a comment gives an empty string.
    const QDomElement element = node.toElement();
    if (!element.isNull()) {
        QStringList attributes;
        // This local hides the function of the same name for the rest of the block.
        const QDomNamedNodeMap xmlpreprocessordomMap = element.attributes();
        for (int i = 0; i < xmlpreprocessordomMap.count(); ++i) {
            const QDomAttr a = xmlpreprocessordomMap.item(i).toAttr();
            attributes.append(a.name() + QStringLiteral("=\"") + a.value() + QLatin1Char('"'));
        }
        attributes.sort();
        out += QLatin1Char('<') + element.tagName();
        for (const QString &a : attributes)
            out += QLatin1Char(' ') + a;
        // An element without children is written in the short form, so <a></a> and <a/> both come
        // out as <a/>.
        if (!element.hasChildNodes())
            return out + QStringLiteral("/>");
        out += QLatin1Char('>');
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        out += xmlpreprocessordomDescribe(child);
    if (!element.isNull())
        out += QStringLiteral("</") + element.tagName() + QLatin1Char('>');
    return out;
}

QString flat(const QDomDocument &document)
{
    return xmlpreprocessordomDescribe(document);
}

// ---- the directives over the DOM, one small document each ----

struct DomCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    QString input;
    MacroMap macros;
    // Passed on to processConditionals. When true, attributes are expanded even on elements that
    // carry no expand_attributes list.
    bool expand;
    QString expected;
    MacroMap expectedMacros; // entries the shared map must hold afterwards
};

class DomDirective : public ::testing::TestWithParam<DomCase>
{
};

TEST_P(DomDirective, RewritesTheDocument)
{
    const DomCase &c = GetParam();
    QDomDocument document;
    QString message;
    ASSERT_TRUE(DomDocumentBuilder::build(document, c.input, &message)) << message.toStdString();
    // A copy, because the parameter is const while define directives write into the map they are
    // given. The loop at the end reads those entries back.
    MacroMap macros = c.macros;
    // No row of the table has an include, so the path does not have to name a real file.
    XmlPP::processConditionals(document, QStringLiteral("/nonexistent/p.xml"), macros, c.expand);
    EXPECT_EQ(flat(document), c.expected);
    // Checks just the listed entries. Other entries left in the map do not fail the test.
    for (auto it = c.expectedMacros.cbegin(); it != c.expectedMacros.cend(); ++it)
        EXPECT_EQ(macros.value(it.key()), it.value()) << it.key().toStdString();
}

// In the first row a=1 keeps the content of the if, define stores y=2 and vanishes, and both $(y)
// become 2, the second one outside the if. The expand_attributes list is removed once it has been
// applied. Other rows pin edge cases: an empty value still counts as defined for ifdef, lowercase
// and underscore_spaces work with empty values ("Big Name" gives big_name), a listed but absent
// attribute is created empty, and an if with two attributes or at the root stays as written.
const DomCase domCases[] = {
    { "DefineInsideIfIsSeenAfterIt",
        R"x(<r><if a="1"><define name="y" value="2"/><in v="$(y)" expand_attributes="v"/></if><out v="$(y)" expand_attributes="v"/></r>)x",
        xmlpreprocessordomMap({ { "a", "1" } }), false, R"x(<r><in v="2"/><out v="2"/></r>)x",
        xmlpreprocessordomMap({ { "y", "2" } }) },
    { "DefineMacroIsTheSameDirective",
        R"x(<r><define_macro name="z" value="9"/><e v="$(z)"/></r>)x", {}, true,
        R"x(<r><e v="9"/></r>)x", xmlpreprocessordomMap({ { "z", "9" } }) },
    { "ExpandAttributesCreatesAMissingOne", R"x(<r><e expand_attributes="v,w" w="$(a)"/></r>)x",
        xmlpreprocessordomMap({ { "a", "1" } }), false, R"x(<r><e v="" w="1"/></r>)x", {} },
    { "ExpandFlagExpandsEveryAttribute", R"x(<r><e a="$(a)" b="x"/></r>)x", xmlpreprocessordomMap({ { "a", "1" } }),
        true, R"x(<r><e a="1" b="x"/></r>)x", {} },
    { "IfNotAndSwitch",
        R"x(<r><ifnot os="win"><a/></ifnot><switch name="os"><case value="lin"><l/></case><default><d/></default></switch></r>)x",
        xmlpreprocessordomMap({ { "os", "lin" } }), false, R"x(<r><a/><l/></r>)x", {} },
    { "IfWithTwoAttributesIsKept", R"x(<r><if a="1" b="1"><x/></if></r>)x", xmlpreprocessordomMap({ { "a", "1" } }),
        false, R"x(<r><if a="1" b="1"><x/></if></r>)x", {} },
    { "IfDefAndIfNDef", R"x(<r><ifdef name="e"><a/></ifdef><ifndef name="e"><b/></ifndef></r>)x",
        xmlpreprocessordomMap({ { "e", "" } }), false, R"x(<r><a/></r>)x", {} },
    { "ExpandDefinitionPutsTheValueAsText",
        R"x(<r><expand_definition name="n" lowercase="" underscore_spaces=""/></r>)x",
        xmlpreprocessordomMap({ { "n", "Big Name" } }), false, R"x(<r>big_name</r>)x", {} },
    { "ExpandDefinitionFallsBackToTheDefault",
        R"x(<r><expand_definition name="n" default="d"/></r>)x", {}, false, R"x(<r>d</r>)x", {} },
    { "ExpandDefinitionOfNothingDisappears",
        R"x(<r><expand_definition name="unknown"/><if a="1"><after/></if></r>)x",
        xmlpreprocessordomMap({ { "a", "1" } }), false, R"x(<r><after/></r>)x", {} },
    { "WhitespaceTextIsKept", "<r>\n  <a/>\n</r>", {}, false, "<r>\n  <a/>\n</r>", {} },
    { "ForIsNotADirectiveHere", R"x(<r><for index="i" start="0" end="1" incr="1"><e/></for></r>)x",
        {}, false, R"x(<r><for end="1" incr="1" index="i" start="0"><e/></for></r>)x", {} },
    { "DirectiveAtTheRootIsKept", R"x(<if a="1"><x/></if>)x", xmlpreprocessordomMap({ { "a", "1" } }), false,
        R"x(<if a="1"><x/></if>)x", {} },
};

// The lambda turns each row's name into the test's suffix, so a failure names its row rather than
// an index.
INSTANTIATE_TEST_SUITE_P(XmlPP, DomDirective, ::testing::ValuesIn(domCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XmlPPDom, ExpandDefinitionOfDateYearGivesTheYear)
{
    QDomDocument document;
    ASSERT_TRUE(
        DomDocumentBuilder::build(document, "<r><expand_definition name=\"DateYear\"/></r>"));
    MacroMap macros;
    // The macro map is empty, so the year cannot come from a macro the test supplied.
    XmlPP::processConditionals(document, QString(), macros, false);
    EXPECT_EQ(flat(document), QStringLiteral("<r>%1</r>").arg(QDate::currentDate().year()));
}

TEST(XmlPPDom, PredefinedVariables)
{
    const MacroMap &variables = predefinedVariables();
    // Pins the number of entries, so adding or removing a predefined variable means changing this
    // test as well.
    EXPECT_EQ(variables.size(), 12);
    EXPECT_EQ(variables.value("ide"), QString::fromUtf8(productName()));
    EXPECT_EQ(variables.value("ide_major_version"), QString::number(majorVersion()));
    EXPECT_EQ(variables.value("release"), QString::fromUtf8(versionText()));
    EXPECT_EQ(variables.value("platform"), QString::fromUtf8(targetFamilyName()));
    EXPECT_EQ(variables.value("host_os"), "win");
    EXPECT_EQ(variables.value("build"), "RELEASE");
    EXPECT_EQ(variables.value("host"), "WIN32");
    // A new XmlPP starts with exactly the predefined variables, before any load adds to them.
    EXPECT_EQ(XmlPP().macros, variables);
}

TEST(DomDocumentBuilder, KeepsCommentsCdataInstructionsAndTheDocumentType)
{
    QDomDocument document;
    // The sole white space between the root's tags is the blank before </pkg>, so the root must
    // have four children: comment, CDATA section, instruction and a text node of one blank.
    ASSERT_TRUE(DomDocumentBuilder::build(document,
        "<?xml version=\"1.0\"?><!DOCTYPE pkg><pkg xmlns:z=\"u\" z:a=\"1\"><!--c--><![CDATA[<d>]]>"
        "<?pi data?> </pkg>"));
    EXPECT_EQ(document.doctype().name(), "pkg");
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "pkg");
    // Prefixed attributes are looked up by their full written name, and the xmlns declaration is
    // kept as an ordinary attribute.
    EXPECT_EQ(root.attribute("z:a"), "1");
    EXPECT_EQ(root.attribute("xmlns:z"), "u");
    const QDomNodeList children = root.childNodes();
    // An assertion rather than an expectation, since the checks below read the children by index.
    ASSERT_EQ(children.count(), 4);
    EXPECT_TRUE(children.item(0).isComment());
    EXPECT_TRUE(children.item(1).isCDATASection());
    EXPECT_EQ(children.item(1).nodeValue(), "<d>");
    EXPECT_TRUE(children.item(2).isProcessingInstruction());
    EXPECT_EQ(children.item(3).nodeValue(), " ");
}

struct MalformedCase
{
    const char *name;
    QString text;
};

class DomMalformed : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(DomMalformed, GivesAnErrorWithItsPlace)
{
    QDomDocument document;
    QString message;
    // Starts at -1 so that the check for at least 1 proves build wrote a position.
    int line = -1;
    int column = -1;
    EXPECT_FALSE(DomDocumentBuilder::build(document, GetParam().text, &message, &line, &column));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_GE(line, 1);
    // A failed build must leave no root element behind, even for TwoRoots, where the first root is
    // complete before the error.
    EXPECT_TRUE(document.documentElement().isNull());
}

// The inputs cover no root at all, a mismatched end tag, a second root, an unquoted attribute
// value and nesting one level past MaxDepth.
INSTANTIATE_TEST_SUITE_P(DomDocumentBuilder, DomMalformed,
    ::testing::Values(MalformedCase { "Empty", "" }, MalformedCase { "Unclosed", "<a><b></a>" },
        MalformedCase { "TwoRoots", "<a/><b/>" }, MalformedCase { "BadAttribute", "<a b=c/>" },
        MalformedCase { "TooDeep", QString("<a>").repeated(DomDocumentBuilder::MaxDepth + 1) }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- loading and includes, with real files ----

class XmlPPDomFiles : public ::testing::Test
{
protected:
    QString at(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // GoogleTest makes a new fixture object for each test, so each has its own directory, removed
    // with the object. Names such as page.xml can therefore be reused between tests.
    QTemporaryDir m_dir;
};

TEST_F(XmlPPDomFiles, TextIncludeIsNotInterpreted)
{
    xmlpreprocessordomWriteFile(at("raw.txt"), "<b>&amp; x\n");
    xmlpreprocessordomWriteFile(at("page.xml"),
        "<page><include type=\"text\" filename=\"raw.txt\"/>"
        "<include type=\"text\" tag=\"code\" class=\"c\" id=\"\" filename=\"raw.txt\"/></page>");
    // The relative names in the includes are found next to page.xml. Kind 0 sets no output macro.
    const QDomDocument document = loadPreprocessedDomDocument(at("page.xml"), 0);
    const QDomElement pre = document.documentElement().firstChildElement();
    // Without a tag attribute the text is wrapped in a pre element. The second include names code
    // instead, passes its class on, and its empty id is dropped rather than copied.
    EXPECT_EQ(pre.tagName(), "pre");
    EXPECT_EQ(pre.text(), "<b>&amp; x\n");
    // The "<b>" of the file must remain characters: had it been parsed, pre would have a child
    // element.
    EXPECT_TRUE(pre.firstChildElement().isNull());
    const QDomElement code = pre.nextSiblingElement();
    EXPECT_EQ(code.tagName(), "code");
    EXPECT_EQ(code.attribute("class"), "c");
    EXPECT_FALSE(code.hasAttribute("id"));
}

TEST_F(XmlPPDomFiles, TextIncludeWithAnEncoding)
{
    // The byte 0xE9 is é in ISO-8859-1 but is not valid UTF-8 on its own, so the right result
    // depends on the encoding attribute being used.
    xmlpreprocessordomWriteFile(at("latin.txt"), "caf\xE9");
    xmlpreprocessordomWriteFile(at("page.xml"),
        "<page><include type=\"text\" encoding=\"ISO-8859-1\" filename=\"latin.txt\"/>"
        "<include type=\"text\" encoding=\"no-such-codec\" filename=\"latin.txt\"/></page>");
    // The second include names an unknown codec. All that is asked of it is that the load does not
    // throw, as only the first element's text is compared.
    const QDomDocument document = loadPreprocessedDomDocument(at("page.xml"), 0);
    EXPECT_EQ(document.documentElement().firstChildElement().text(), QStringLiteral("caf\u00e9"));
}

TEST_F(XmlPPDomFiles, XmlIncludeWithMacrosAndNoRoot)
{
    xmlpreprocessordomWriteFile(at("sub/part.xml"), "<part n=\"$(v)\"><e v=\"$(v)\"/></part>");
    xmlpreprocessordomWriteFile(at("list.xml"),
        "<list><include filename=\"sub/part.xml\" expand_macros=\"\" macros=\"v=5\"/>"
        "<include filename=\"sub/part.xml\" no_root=\"\"/></list>");
    // The first include expands $(v) to 5 in the root and below it. The second drops the part
    // element and keeps its $(v), which shows that macros="v=5" holds for its own include alone.
    const QDomDocument document = loadPreprocessedDomDocument(at("list.xml"), 0);
    EXPECT_EQ(flat(document), R"x(<list><part n="5"><e v="5"/></part><e v="$(v)"/></list>)x");
}

TEST_F(XmlPPDomFiles, IncludeCycleStops)
{
    xmlpreprocessordomWriteFile(at("self.xml"), "<r><a/><include filename=\"self.xml\"/></r>");
    // The outer file already counts as being read, so its include of itself is left as written at
    // once and <a/> appears a single time.
    const QDomDocument document = loadPreprocessedDomDocument(at("self.xml"), 0);
    EXPECT_EQ(flat(document), R"x(<r><a/><include filename="self.xml"/></r>)x");
}

TEST_F(XmlPPDomFiles, FailedIncludesAreKept)
{
    xmlpreprocessordomWriteFile(at("bad.xml"), "<a><b></a>");
    xmlpreprocessordomWriteFile(at("list.xml"),
        "<list><include filename=\"missing.xml\"/><include type=\"text\" filename=\"missing.txt\"/>"
        "<include filename=\"bad.xml\" no_root=\"\"><kept/></include></list>");
    // A failed include does not stop the load. The missing XML and text files leave their include
    // elements in place, while the malformed one has no_root, so it gives way to its own child,
    // <kept/>.
    const QDomDocument document = loadPreprocessedDomDocument(at("list.xml"), 0);
    EXPECT_EQ(flat(document),
        R"x(<list><include filename="missing.xml"/><include filename="missing.txt" type="text"/><kept/></list>)x");
}

TEST_F(XmlPPDomFiles, OutputKindSetsTheOutputMacro)
{
    xmlpreprocessordomWriteFile(at("doc.xml"), "<doc><e v=\"$(output)\" expand_attributes=\"v\"/></doc>");
    // Kind 2 defines output as html and kind 1 as print. Kind 0 comes last and leaves $(output)
    // unexpanded, so the value of an earlier load must not carry over.
    EXPECT_EQ(flat(loadPreprocessedDomDocument(at("doc.xml"), 2)), R"x(<doc><e v="html"/></doc>)x");
    EXPECT_EQ(
        flat(loadPreprocessedDomDocument(at("doc.xml"), 1)), R"x(<doc><e v="print"/></doc>)x");
    EXPECT_EQ(
        flat(loadPreprocessedDomDocument(at("doc.xml"), 0)), R"x(<doc><e v="$(output)"/></doc>)x");
}

TEST_F(XmlPPDomFiles, MissingFileThrows)
{
    const QString path = at("missing.xml");
    try {
        loadPreprocessedDomDocument(path, 0);
        // Reached only if the load returned. FAIL records the failure and returns without throwing
        // HException, so the handler below does not run for it.
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.text(), QStringLiteral("cannot open xml file ") + path);
    }
}

TEST_F(XmlPPDomFiles, MalformedFileThrowsWithLineAndColumn)
{
    xmlpreprocessordomWriteFile(at("bad.xml"), "<a>\n<b></a>");
    try {
        loadPreprocessedDomDocument(at("bad.xml"), 0);
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("Cannot load xml file: ") + at("bad.xml") + QStringLiteral(" - ")))
            << e.message();
        // The line number is pinned, but the text stops before the column's digits, so the column
        // may be any number.
        EXPECT_TRUE(e.text().contains(QStringLiteral(" line: 2 column: "))) << e.message();
    }
}

TEST_F(XmlPPDomFiles, LoadMergesTheMacroListAndReportsParseErrors)
{
    xmlpreprocessordomWriteFile(at("list.xml"), "<list><if ide=\"other\"><a/></if><e v=\"$(ide)$(x)\"/></list>");
    XmlPP preprocessor;
    // The list is split at the semicolon, and its ide replaces the predefined one, which makes the
    // if true. The last argument expands all attributes, so $(ide)$(x) becomes other1 without an
    // expand_attributes list.
    ASSERT_TRUE(preprocessor.load(at("list.xml"), QStringLiteral("ide=other;x=1"), true));
    EXPECT_EQ(flat(preprocessor.document), R"x(<list><a/><e v="other1"/></list>)x");

    XmlPP missing;
    QString message = QStringLiteral("untouched");
    // Unlike loadPreprocessedDomDocument, load returns false instead of throwing. For a missing
    // file it leaves the message alone, so a caller can tell that case from a parse error, which
    // sets both message and line.
    EXPECT_FALSE(missing.load(at("nothing.xml"), QString(), false, &message));
    EXPECT_EQ(message, QStringLiteral("untouched"));

    xmlpreprocessordomWriteFile(at("bad.xml"), "<a><b></a>");
    int line = 0;
    EXPECT_FALSE(missing.load(at("bad.xml"), QString(), false, &message, &line));
    EXPECT_NE(message, QStringLiteral("untouched"));
    EXPECT_EQ(line, 1);
}

// ---- what the includes of one run may read ----

// A package file names its includes, as many and as large as it likes: one
// run reads at most MaxIncludes of them, text ones as well, and at most
// MaxIncludedBytes in all. An include past a limit stays as written, and
// the debug print names the limit.
struct IncludeBoundRow
{
    const char *name;
    int count;          // includes of the big file, then one of small.txt
    bool alternate;     // text and XML includes in turn; else all of kind
    const char *kind;   // "text" or "xml"
    qint64 size;        // bytes of the big file
    int read;           // includes read, small.txt's among them
    const char *said;   // in the debug print, the bound passed
};

// Takes WithParamInterface instead of TestWithParam because XmlPPDomFiles already derives from
// ::testing::Test, and a second Test base would make the class ambiguous.
class IncludeBound : public XmlPPDomFiles, public ::testing::WithParamInterface<IncludeBoundRow>
{
};

TEST_P(IncludeBound, StopsTheRunAtItsLimit)
{
    const IncludeBoundRow &row = GetParam();
    for (const char *name : { "big.txt", "big.xml" }) {
        QFile big(at(QLatin1String(name)));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("<b/>");
        ASSERT_TRUE(big.resize(row.size)); // NUL bytes after the element; no read of it counts them
    }
    // Rows of 4 bytes hold just "<b/>" and need no filling. Files above MaxIncludeSize are refused
    // for their size, so their content does not matter.
    if (row.size > 4 && row.size <= XmlPP::MaxIncludeSize) {
        // An XML file that is read may end in blanks, not in NUL bytes.
        QFile big(at(QStringLiteral("big.xml")));
        // ReadWrite keeps the existing bytes, where WriteOnly alone would truncate the file.
        // Seeking to 4 puts the blanks right after "<b/>".
        ASSERT_TRUE(big.open(QIODevice::ReadWrite) && big.seek(4));
        const QByteArray blanks(1024 * 1024, ' ');
        // Writes in blocks of 1 MiB and cuts the last one short, so the file keeps its exact size.
        // For 33 MiB that is 33 writes, the last 4 bytes shorter. Inside the loop the counter
        // hides the fixture's at().
        for (qint64 at = 4; at < row.size; at += blanks.size())
            big.write(blanks.constData(), std::min<qint64>(blanks.size(), row.size - at));
    }
    xmlpreprocessordomWriteFile(at("small.txt"), "small");
    QByteArray page = "<page>";
    for (int i = 0; i < row.count; ++i) {
        const bool text = row.alternate ? i % 2 == 0 : QByteArray(row.kind) == "text";
        page += text ? "<include type=\"text\" filename=\"big.txt\"/>" : "<include filename=\"big.xml\"/>";
    }
    // Comes last to show whether the run still reads after a bound was passed: it does after a
    // byte bound, but not after the count.
    page += "<include type=\"text\" filename=\"small.txt\"/></page>";
    xmlpreprocessordomWriteFile(at("page.xml"), page);

    // Must exist before the load, since the messages about the limits are printed during it.
    DebugPrintCapture print(DebugPrint::Errors);
    const QDomDocument document = loadPreprocessedDomDocument(at("page.xml"), 0);
    // The page as it reads: each include's place holds the file's text or
    // element, or the include as written. Past the count nothing more is
    // read; past a byte bound only what does not fit stays, and small.txt
    // fits.
    QStringList asRead;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("include"))
            asRead.append(e.attribute(QStringLiteral("filename")) + QStringLiteral(" as written"));
        else if (e.tagName() == QLatin1String("pre"))
            asRead.append(e.text() == QLatin1String("small") ? QStringLiteral("small.txt read") : QStringLiteral("big.txt read"));
        else
            asRead.append(QStringLiteral("<%1> read").arg(e.tagName()));
    }
    // small.txt is include number count + 1. With 3 big includes it is the 4th and is read; with
    // MaxIncludes + 2 it lies past the count and stays as written.
    const bool smallRead = row.count + 1 <= XmlPP::MaxIncludes;
    QStringList expected;
    for (int i = 0; i < row.count; ++i) {
        const bool text = row.alternate ? i % 2 == 0 : QByteArray(row.kind) == "text";
        // row.read counts small.txt too, so it is taken off to get the number of big includes
        // read. For read = 1 + 1 that leaves 1, so only i = 0 is read; for 0 + 1 none is.
        if (i < row.read - int(smallRead))
            expected.append(text ? QStringLiteral("big.txt read") : QStringLiteral("<b> read"));
        else
            expected.append(text ? QStringLiteral("big.txt as written") : QStringLiteral("big.xml as written"));
    }
    expected.append(smallRead ? QStringLiteral("small.txt read") : QStringLiteral("small.txt as written"));
    EXPECT_EQ(asRead, expected);
    // The print says which bound an include passed.
    const QByteArray output = print.output();
    // Shows at most 400 bytes on failure, as a run with many refused includes can print a lot.
    EXPECT_TRUE(output.contains(row.said)) << output.left(400).constData();
}

constexpr qint64 MiB = 1024 * 1024;

// Two files of 33 MiB make 66 MiB, over the 64 MiB (67108864 bytes) of one run, so the first is
// read, the next two stay and small.txt still fits. The size rows go one byte over what a single
// file may have. The expected messages spell the limits out as digits, so changing a limit in
// XmlPP means changing these strings too.
INSTANTIATE_TEST_SUITE_P(
    XmlPP, IncludeBound,
    ::testing::Values(
        IncludeBoundRow { "TextIncludesCountAsIncludes", XmlPP::MaxIncludes + 2, false, "text", 4,
                          XmlPP::MaxIncludes, "more than 1024 includes;" },
        IncludeBoundRow { "TextAndXmlIncludesShareOneCount", XmlPP::MaxIncludes + 2, true, "", 4,
                          XmlPP::MaxIncludes, "more than 1024 includes;" },
        IncludeBoundRow { "TextIncludesShareTheBytesOfARun", 3, false, "text", 33 * MiB, 1 + 1,
                          "more than 67108864 bytes of included files in one run" },
        IncludeBoundRow { "XmlIncludesShareTheBytesOfARun", 3, false, "xml", 33 * MiB, 1 + 1,
                          "more than 67108864 bytes of included files in one run" },
        IncludeBoundRow { "ATextFileOverTheSizeOfOne", 1, false, "text", XmlPP::MaxIncludeSize + 1, 0 + 1,
                          "\"file larger than 67108864 bytes:" },
        IncludeBoundRow { "AnXmlFileOverTheSizeOfOne", 1, false, "xml", XmlPP::MaxIncludeSize + 1, 0 + 1,
                          "\"file larger than 67108864 bytes:" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
