/*
 * Parses small XML texts, lets XmlPP::processConditionals rewrite the tree in place, and compares
 * a text picture of the result and the recorded warnings with what is expected. The directive
 * tests work in memory, while the include tests write real files into a temporary folder, because
 * nested names are resolved from the file that holds them. The later tests check the bounds of one
 * run: loop iterations, copied elements, include depth, bytes read and bytes made. Those on bytes
 * made run in a child process with limited memory, so that a bound that fails ends the child and
 * not the whole test program.
 */
#include "common/childsave.h"
#include "common/datalimit.h"
#include "foundation/hexception.h"
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmlpp.h"
#include "foundation/xml/xmlpp2.h"
#include "foundation/xml/xmlppsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include <sys/resource.h>

namespace {

// The project model's documents decide what a warning does; the tests keep them.
class RecordingDocument : public XMLPP2
{
public:
    using XMLPP2::XMLPP2;
    // Called by the preprocessor while it works, so the list is in the order of the problems and
    // tests can ask for the first one.
    void warning(const QString &text) override { warnings.append(text); }
    QStringList warnings;
};

// A compact picture of a tree: elements with attributes, and text.
QByteArray xmlpreprocessorDescribe(const XMLNode *node)
{
    // Gives a document without a root a readable picture instead of a crash in the comparison.
    if (!node)
        return "(none)";
    QByteArray out;
    switch (node->type()) {
    case XMLNode::Element: {
        const auto *e = static_cast<const XMLElement *>(node);
        out += "<" + e->tagName();
        // A null value is shown as (null); the test of inherited attributes relies on telling it
        // from an empty one.
        for (const XMLAttribute &a : e->attributes())
            out += " " + a.name + "=" + (a.value.isNull() ? QByteArray("(null)") : a.value);
        out += ">";
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling())
            out += xmlpreprocessorDescribe(c);
        out += "</>";
        break;
    }
    // Comments and CDATA sections fall in here too and print like text, so the picture shows their
    // content and place but not their kind.
    default:
        out += "T[" + static_cast<const XMLTextNode *>(node)->text() + "]";
        break;
    }
    return out;
}

// An entry with an empty value is still inserted and counts as defined, which the ifdef row of the
// table needs.
MacroMap xmlpreprocessorMap(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    MacroMap m;
    for (const auto &e : entries)
        m.insert(QString::fromUtf8(e.first), QString::fromUtf8(e.second));
    return m;
}

// Replaces a file that exists, so one test can run several main files under the same name. The
// ASSERT inside leaves just this helper and the calling test goes on; the file is closed on
// return, which puts the bytes on disk before anything loads them.
void xmlpreprocessorWriteFile(const QString &path, const QByteArray &bytes)
{
    // Creates the folders on the way, so that a name such as sub/inc.xml works.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Result of a run as plain values, so it can be used after the document and its nodes are gone.
struct Outcome
{
    QByteArray tree;
    QStringList warnings;
};

// For directives that read no file: the default path does not exist and serves merely as the name
// of the main file.
Outcome preprocess(const QByteArray &input, const MacroMap &macros, bool expand,
    const QString &path = QStringLiteral("/nonexistent/main.xml"))
{
    // Made without the keep-text argument, so blanks and text between the elements of an input do
    // not show up in the tree.
    RecordingDocument document;
    EXPECT_TRUE(document.parse(input)) << input.constData();
    XmlPP::processConditionals(document, document.root(), path, macros, expand);
    return { xmlpreprocessorDescribe(document.root()), document.warnings };
}

// ---- the directives, one small document each ----

struct DirectiveCase
{
    // Also becomes part of the test's name, so it may hold letters, digits and underscores and
    // must be unique in the table.
    const char *name;
    QByteArray input;
    // Macros known before the run starts, in addition to those the input defines itself.
    MacroMap macros;
    // Whether references in ordinary attributes are replaced from the start. Directives expand
    // their own expressions either way, and a define with expand_macros can switch this during the
    // run.
    bool expand;
    QByteArray expected;
    QString warning; // a part of the one warning expected; empty: none
};

class Directive : public ::testing::TestWithParam<DirectiveCase>
{
};

TEST_P(Directive, RewritesTheTree)
{
    const DirectiveCase &c = GetParam();
    const Outcome outcome = preprocess(c.input, c.macros, c.expand);
    EXPECT_EQ(outcome.tree, c.expected);
    // Without an expected warning there must be none, and with one there must be exactly one, so a
    // row also catches messages that are extra or repeated.
    if (c.warning.isEmpty()) {
        EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join('\n').toStdString();
    } else {
        ASSERT_EQ(outcome.warnings.size(), 1) << outcome.warnings.join('\n').toStdString();
        EXPECT_TRUE(outcome.warnings.first().contains(c.warning))
            << outcome.warnings.first().toStdString();
    }
}

// Loops exclude their end, and arithmetic is unsigned with 32 bits. In the add and mul row the
// index 10 gives 10 * 2 + 16 = 36, so the product comes first, and 0xC is not reached. Subtracting
// 1 from index 0 gives 4294967295. The hex expression is 16 * 16 + 255 = 511, written 0x1FF. A
// loop from 0xFFFFFFFE in steps of 2 makes one copy, because the next index would pass 32 bits.
const DirectiveCase directiveCases[] = {
    { "ForGivesIndexAlphaHexAndAp",
        R"x(<r><for index="i" start="0" end="3" incr="1"><e n="$(i)" a="$(i_alpha)" h="$(i_hex)" p="$(i_ap)"/></for></r>)x",
        {}, false, "<r><e n=0 a=A h=0x0 p=0></><e n=1 a=B h=0x1 p=1></><e n=2 a=C h=0x2 p=2></></>",
        {} },
    { "ForWithAddAndMul",
        R"x(<r><for index="k" start="10" end="0xC" incr="1" add="16" mul="2"><e v="$(k_ap)" h="$(k_ap_hex)" x="$(k_hex)"/></for></r>)x",
        {}, false, "<r><e v=36 h=0x24 x=0xA></><e v=38 h=0x26 x=0xB></></>", {} },
    { "ForWithSubAndStep",
        R"x(<r><for index="i" start="0" end="5" incr="2" sub="1"><e v="$(i_ap)"/></for></r>)x", {},
        false, "<r><e v=4294967295></><e v=1></><e v=3></></>", {} },
    { "ForCopiesLeadingElementsAndNestsWithOuterLoops",
        R"x(<r><for index="a" start="0" end="2" incr="1"><for index="b" start="0" end="2" incr="1"><e v="$(a)$(b)"/></for></for></r>)x",
        {}, false, "<r><e v=00></><e v=01></><e v=10></><e v=11></></>", {} },
    { "ForLeavesUnknownMacrosForTheLevelsExpansion",
        R"x(<r><define name="m" value="7"/><for index="i" start="0" end="1" incr="1"><e v="$(i)-$(m)"/></for></r>)x",
        {}, true, "<r><e v=0-7></></>", {} },
    { "ForStopsWhenTheIndexWouldWrap",
        R"x(<r><for index="i" start="0xFFFFFFFE" end="0xFFFFFFFF" incr="2"><e v="$(i_hex)"/></for></r>)x",
        {}, false, "<r><e v=0xFFFFFFFE></></>", {} },
    { "ForWithStepZeroIsDropped",
        R"x(<r><for index="i" start="0" end="3" incr="0"><e/></for><after/></r>)x", {}, false,
        "<r><after></></>", "incr 0 never ends" },
    { "ForWithoutIncrGivesTheUsage", R"x(<r><for index="i" start="0" end="3"><e/></for></r>)x", {},
        false, "<r></>",
        R"x(XmlPP::processConditionals(): <for index="i" start="0" end="32" incr="1">)x" },
    { "ForWithoutChildrenGivesTheUsage", R"x(<r><for index="i" start="0" end="3" incr="1"/></r>)x",
        {}, false, "<r></>", "<for index=" },
    { "DefineWithHexExpression",
        R"x(<r><define name="x" hex_expression="0x10 * 16 + 255"/><e v="$(x)"/></r>)x", {}, true,
        "<r><e v=0x1FF></></>", {} },
    { "DefineWithExpressionIsUnsigned32Bit",
        R"x(<r><define name="x" expression="-1"/><define name="y" expression="$(x) + 1"/><e v="$(x)" w="$(y)"/></r>)x",
        {}, true, "<r><e v=4294967295 w=0></></>", {} },
    { "DefineWithBadExpressionLeavesTheMap",
        R"x(<r><define name="x" value="1"/><define name="x" expression="nosuchname"/><e v="$(x)"/></r>)x",
        {}, true, "<r><e v=1></></>", {} },
    { "DefineWithoutName", R"x(<r><define value="1"/></r>)x", {}, false, "<r></>",
        "XmlPP::processConditionals(): missing name in <define>" },
    { "DefineWithoutValue", R"x(<r><define name="a"/></r>)x", {}, false, "<r></>",
        "XmlPP::processConditionals(): missing value or expression in <define>" },
    { "DefineExpandMacrosYesSwitchesExpansionOn",
        R"x(<r><e v="$(a)"/><define name="b" value="2" expand_macros="Yes"/><e v="$(a)$(b)"/></r>)x",
        xmlpreprocessorMap({ { "a", "1" } }), false, "<r><e v=$(a)></><e v=12></></>", {} },
    { "DefineExpandMacrosOtherValueSwitchesItOff",
        R"x(<r><define name="b" value="2" expand_macros="yes"/><e v="$(a)"/></r>)x",
        xmlpreprocessorMap({ { "a", "1" } }), true, "<r><e v=$(a)></></>", {} },
    { "DefineInsideIfIsNotSeenAfterIt",
        R"x(<r><if a="1"><define name="y" value="2"/><in v="$(y)"/></if><out v="$(y)"/></r>)x",
        xmlpreprocessorMap({ { "a", "1" } }), true, "<r><in v=2></><out v=$(y)></></>", {} },
    { "IfExTrue",
        R"x(<r><define name="n" value="5"/><ifex expression="$(n) > 3"><yes/></ifex></r>)x", {},
        false, "<r><yes></></>", {} },
    { "IfExFalse",
        R"x(<r><define name="n" value="5"/><ifex expression="$(n) == 4"><yes/></ifex><after/></r>)x",
        {}, false, "<r><after></></>", {} },
    { "IfExWithANumberIsFalse", R"x(<r><ifex expression="1"><yes/></ifex></r>)x", {}, false,
        "<r></>", {} },
    { "IfExWithoutExpressionIsKept", R"x(<r><ifex><yes/></ifex></r>)x", {}, false,
        "<r><ifex><yes></></></>", {} },
    { "IfSplicesItsChildren", R"x(<r><if os="lin,win"><a/><b/></if><c/></r>)x",
        xmlpreprocessorMap({ { "os", "win" } }), false, "<r><a></><b></><c></></>", {} },
    { "IfNotDrops", R"x(<r><ifnot os="lin,win"><a/></ifnot><c/></r>)x", xmlpreprocessorMap({ { "os", "win" } }),
        false, "<r><c></></>", {} },
    { "IfWithTwoAttributesIsKept", R"x(<r><if a="1" b="2"><if a="1"><x/></if></if></r>)x",
        xmlpreprocessorMap({ { "a", "1" } }), false, "<r><if a=1 b=2><x></></></>",
        "XmlPP::processConditionals(): one condition required for <if[not]>" },
    { "IfWithAnEmptyValueNeverMatchesAnEmptyItem", R"x(<r><if x=",,"><a/></if></r>)x",
        xmlpreprocessorMap({ { "x", "" } }), false, "<r></>", {} },
    { "IfDefIsTrueForAnEmptyValue",
        R"x(<r><ifdef name="x"><a/></ifdef><ifndef name="x"><b/></ifndef></r>)x",
        xmlpreprocessorMap({ { "x", "" } }), false, "<r><a></></>", {} },
    { "SwitchTakesTheFirstMatchingCase",
        R"x(<r><switch name="v"><default><d/></default><case value="a,b"><ab/></case><case value="b"><b/></case></switch></r>)x",
        xmlpreprocessorMap({ { "v", "b" } }), false, "<r><ab></></>", {} },
    { "SwitchFallsBackToTheLastDefault",
        R"x(<r><switch name="v"><default><d1/></default><case value="a"><a/></case><default><d2/></default></switch></r>)x",
        xmlpreprocessorMap({ { "v", "z" } }), false, "<r><d2></></>", {} },
    { "SwitchWithoutMatchIsDropped",
        R"x(<r><switch name="v"><case value="a"><a/></case></switch><after/></r>)x", {}, false,
        "<r><after></></>", {} },
    { "ForEachCombinesFirstSlowest",
        R"x(<r><foreach a="1,2" b="x,y"><e v="$(a)$(b)"/></foreach></r>)x", {}, false,
        "<r><e v=1x></><e v=1y></><e v=2x></><e v=2y></></>", {} },
    { "ForEachSplitByAndExclusions",
        R"x(<r><foreach split_by="|" exclude_entries="b" exclude_wildcard="z" v="a|b|c|xzx"><e v="$(v)"/></foreach></r>)x",
        {}, false, "<r><e v=a></><e v=c></></>", {} },
    { "ForEachExcludingAnUnknownEntryWarns",
        R"x(<r><foreach exclude_entries="q" v="a"><e v="$(v)"/></foreach></r>)x", {}, false,
        "<r><e v=a></></>",
        "XmlPP::processConditionals(): exclude_entries cannot find entry named q" },
    { "ForEachExpandsValuesAfterExpandMacros",
        R"x(<r><foreach expand_macros="" v="$(list)"><e v="$(v)"/></foreach></r>)x",
        xmlpreprocessorMap({ { "list", "p,q" } }), false, "<r><e v=p></><e v=q></></>", {} },
    { "ForEachWithoutVariablesMakesOneCopy", R"x(<r><foreach><e/></foreach></r>)x", {}, false,
        "<r><e></></>", {} },
    { "ForEachWithAnEmptyListMakesNone", R"x(<r><foreach v=","><e/></foreach></r>)x", {}, false,
        "<r></>", {} },
    { "XmlPutPlacesAFragmentWithOtherMacros",
        R"x(<r><xmldef name="f"><e v="$(m)"/></xmldef><xmlput name="f" expand_macros="" macros="m=1"/><xmlput name="f" expand_macros="" macros="m=2"/></r>)x",
        {}, false, "<r><e v=1></><e v=2></></>", {} },
    { "XmlPutOfAnUnknownFragmentIsKept", R"x(<r><xmlput name="nope"/></r>)x", {}, false,
        "<r><xmlput name=nope></></>",
        "XmlPP::processConditionals(): xmlput cannot fine xmldef named nope" },
    { "XmlPutInsideItselfStops",
        R"x(<r><xmldef name="f"><a/><xmlput name="f"/></xmldef><xmlput name="f"/></r>)x", {}, false,
        "<r><a></><xmlput name=f></></>", "inside itself" },
    { "DirectiveAtTheRootIsKept", R"x(<if a="1"><x/></if>)x", xmlpreprocessorMap({ { "a", "1" } }), false,
        "<if a=1><x></></>", "at the root" },
    { "IncludeWithoutFilename", R"x(<r><include><x/></include></r>)x", {}, false,
        "<r><include><x></></></>", "XmlPP::processConditionals(): missing filename in <include>" },
};

// The rows also fix what becomes of a directive that cannot be carried out. Some vanish, such as a
// for with step 0 or a define without a name. Others stay as written with their content untouched,
// such as an if with two attributes, whose inner if is then not processed either. In a switch the
// first matching case wins even after a default, and of several defaults the last one counts.
INSTANTIATE_TEST_SUITE_P(XmlPP, Directive, ::testing::ValuesIn(directiveCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XmlPP, ForCapsTheNumberOfIterations)
{
    // The range asks for more than four billion copies, so the count of iterations has to be cut
    // off and not just the range checked.
    const Outcome outcome = preprocess(
        R"x(<r><for index="i" start="0" end="0xFFFFFFFF" incr="1"><e/></for></r>)x", {}, false);
    EXPECT_EQ(outcome.tree.count("<e>"), qsizetype(XmlPP::MaxForIterations));
    ASSERT_EQ(outcome.warnings.size(), 1);
    // The message spells out 10000, so changing MaxForIterations means changing this text as well.
    EXPECT_EQ(outcome.warnings.first(),
        QStringLiteral("XmlPP::processConditionals(): <for> stopped after 10000 iterations"));
}

TEST(XmlPP, NestedLoopsStopAtTheCopyBudget)
{
    // Four nested loops of 100 would make 10^8 elements.
    const Outcome outcome = preprocess(
        R"x(<r><for index="a" start="0" end="100" incr="1"><for index="b" start="0" end="100" incr="1">)x"
        R"x(<for index="c" start="0" end="100" incr="1"><for index="d" start="0" end="100" incr="1"><e/>)x"
        R"x(</for></for></for></for></r>)x",
        {}, false);
    // Each loop has 100 rounds, far below the iteration limit, so it takes a budget shared by the
    // nested loops to stop them. Only an upper bound is checked, because the exact count depends
    // on what else is copied on the way.
    EXPECT_LE(outcome.tree.count("<e>"), qsizetype(XmlPP::MaxCopiedElements));
    ASSERT_FALSE(outcome.warnings.isEmpty());
    EXPECT_TRUE(outcome.warnings.first().contains("elements copied"))
        << outcome.warnings.first().toStdString();
}

TEST(XmlPP, CombineValueLists)
{
    // No lists at all give one empty combination, and so a foreach without variables makes one
    // copy. A list without values gives no combination, whatever the other lists hold.
    EXPECT_EQ(combineValueLists({}), QList<QStringList>({ QStringList() }));
    EXPECT_EQ(combineValueLists({ { "a" }, {} }), QList<QStringList>());
    // The last list changes fastest, like the innermost of nested loops.
    EXPECT_EQ(combineValueLists({ { "1", "2" }, { "x", "y" } }),
        QList<QStringList>({ { "1", "x" }, { "1", "y" }, { "2", "x" }, { "2", "y" } }));
    // The second argument caps the result: of the four possible combinations three are made.
    EXPECT_EQ(combineValueLists({ { "1", "2" }, { "x", "y" } }, 3).size(), 3);
}

TEST(XmlPP, CopyTreeKeepsEveryKindOfNodeAndCloneWithMacrosOnlyElements)
{
    // Made with true, since the text, comment and CDATA section must be in the tree for the copy
    // to be tested on them.
    RecordingDocument document(true);
    ASSERT_TRUE(document.parse("<r a=\"$(m)\">t<!--c--><![CDATA[d]]><s b=\"$(m)\"/></r>"));
    // The caller owns the copy. With null as third argument the references stay as written, which
    // is why both pictures must be equal.
    std::unique_ptr<XMLNode> copy(copyTree(document, document.root(), nullptr));
    EXPECT_EQ(xmlpreprocessorDescribe(copy.get()), xmlpreprocessorDescribe(document.root()));
    // The clone drops text, comment and CDATA section and replaces the macro in the root as well
    // as in the nested element.
    std::unique_ptr<XMLElement> clone(
        cloneWithMacros(document, document.root(), xmlpreprocessorMap({ { "m", "1" } })));
    EXPECT_EQ(xmlpreprocessorDescribe(clone.get()), "<r a=1><s b=1></></>");
}

// ---- includes, with real files ----

class XmlPPInclude : public ::testing::Test
{
protected:
    // Gives the full path of a file in the test's folder, which is also the form in which warnings
    // name it.
    QString at(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Writes the main file, loads it and processes it under its own path, from which the names in
    // its includes are resolved. The files it includes must have been written before the call.
    Outcome run(const QString &mainName, const QByteArray &mainText, const MacroMap &macros = {},
        bool expand = false)
    {
        xmlpreprocessorWriteFile(at(mainName), mainText);
        RecordingDocument document;
        EXPECT_TRUE(document.load(at(mainName)));
        XmlPP::processConditionals(document, document.root(), at(mainName), macros, expand);
        return { xmlpreprocessorDescribe(document.root()), document.warnings };
    }

    // Belongs to the fixture object, and googletest makes a new one for each test, so files are
    // shared by the runs inside a test but not between tests.
    QTemporaryDir m_dir;
};

TEST_F(XmlPPInclude, EnvelopeContributesItsChildren)
{
    // The if inside the included file is decided by the macros of the including run: x is 1, so b
    // stays. The envelope element itself leaves no trace.
    xmlpreprocessorWriteFile(at("env.xml"), "<envelope><a/><if x=\"1\"><b/></if></envelope>");
    const Outcome outcome
        = run("main.xml", "<r><include filename=\"env.xml\"/><c/></r>", xmlpreprocessorMap({ { "x", "1" } }));
    EXPECT_EQ(outcome.tree, "<r><a></><b></><c></></>");
    EXPECT_TRUE(outcome.warnings.isEmpty());
}

TEST_F(XmlPPInclude, OtherRootStaysUnlessNoRoot)
{
    xmlpreprocessorWriteFile(at("pkg.xml"), "<pkg k=\"1\"><a/></pkg>");
    EXPECT_EQ(
        run("main.xml", "<r><include filename=\"pkg.xml\"/></r>").tree, "<r><pkg k=1><a></></></>");
    // The attribute works by being present, even with an empty value; the root pkg goes and its
    // child moves up.
    EXPECT_EQ(run("main.xml", "<r><include filename=\"pkg.xml\" no_root=\"\"/></r>").tree,
        "<r><a></></>");
}

TEST_F(XmlPPInclude, MacrosAndInheritedAttributes)
{
    // leaf.xml is found next to inc.xml in sub and not next to main.xml, so the folder in use has
    // to change with each nested include.
    xmlpreprocessorWriteFile(at("sub/inc.xml"),
        "<part n=\"$(v)\"><e v=\"$(v)\"/><include filename=\"leaf.xml\"/></part>");
    xmlpreprocessorWriteFile(at("sub/leaf.xml"), "<leaf/>");
    // The backslash in the file name is accepted as a separator. The macro v comes from the
    // include itself and reaches the root of the included file as well as its children.
    const Outcome outcome = run("main.xml",
        "<r><include filename=\"sub\\inc.xml\" expand_macros=\"\" macros=\"v=7\" keep=\"k\" "
        "inherit_attributes=\"keep;absent\"/></r>");
    // Attributes named in inherit_attributes are copied from the include to the included root. The
    // include has no attribute named absent, and the root then gets one with a null value.
    EXPECT_EQ(outcome.tree, "<r><part n=7 keep=k absent=(null)><e v=7></><leaf></></></>");
    EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join('\n').toStdString();
}

TEST_F(XmlPPInclude, IncludedRootReplacesAnIncludeAtTheRoot)
{
    // At the root an include is carried out, while the if at the root in the directive table
    // stays. The new root is processed in turn, which is why the inner if is gone.
    xmlpreprocessorWriteFile(at("real.xml"), "<real><if x=\"2\"><a/></if></real>");
    const Outcome outcome
        = run("main.xml", "<include filename=\"real.xml\"/>", xmlpreprocessorMap({ { "x", "2" } }));
    EXPECT_EQ(outcome.tree, "<real><a></></>");
}

TEST_F(XmlPPInclude, MissingFileKeepsTheIncludeAndWarns)
{
    const Outcome outcome
        = run("main.xml", "<r><include filename=\"missing.xml\"><c/></include></r>");
    // The failed include stays together with its child c, so nothing of the main file is lost.
    EXPECT_EQ(outcome.tree, "<r><include filename=missing.xml><c></></></>");
    ASSERT_EQ(outcome.warnings.size(), 1);
    // The placeholder occurs twice, and one arg() call fills both with the path. The line is that
    // of the include, counted from 0.
    EXPECT_EQ(outcome.warnings.first(),
        QStringLiteral("XmlPP::processConditionals(): error \"couldn't read %1\" in include "
                       "file %1 line:0")
            .arg(at("missing.xml")));
    // With no_root the children of the include itself take its place when the file cannot be read,
    // so they act as a fallback.
    EXPECT_EQ(
        run("main.xml", "<r><include filename=\"missing.xml\" no_root=\"\"><c/></include></r>")
            .tree,
        "<r><c></></>");
}

TEST_F(XmlPPInclude, EmptyAndMalformedFilesWarn)
{
    xmlpreprocessorWriteFile(at("empty.xml"), "");
    Outcome outcome = run("main.xml", "<r><include filename=\"empty.xml\"/></r>");
    // A file that exists but holds nothing is treated like a missing one as far as the tree goes:
    // the include stays.
    EXPECT_EQ(outcome.tree, "<r><include filename=empty.xml></></>");
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_EQ(outcome.warnings.first(),
        QStringLiteral("XmlPP::processConditionals(): error: include file '%1' is empty")
            .arg(at("empty.xml")));

    // The end tag c does not fit the open b, so parsing the included file fails. Nothing of it may
    // reach the tree, not even the part read before the error.
    xmlpreprocessorWriteFile(at("bad.xml"), "<a><b></c></a>");
    outcome = run("main.xml", "<r><include filename=\"bad.xml\"/></r>");
    EXPECT_EQ(outcome.tree, "<r><include filename=bad.xml></></>");
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_TRUE(outcome.warnings.first().startsWith("XmlPP::processConditionals(): error"))
        << outcome.warnings.first().toStdString();
}

// Two hundred includes of an empty file with 16 MiB of memory to spare: each
// reads what the file holds, none asks for a buffer of the largest include
// (64 MiB), and each says the file is empty.
TEST_F(XmlPPInclude, AnEmptyFileIsReadWithoutTheLargestBuffer)
{
    xmlpreprocessorWriteFile(at("empty.xml"), "");
    QByteArray mainText = "<r>";
    for (int i = 0; i < 200; ++i)
        mainText += "<include filename=\"empty.xml\"/>";
    mainText += "</r>";
    // Written and loaded before the limit is set, so that just the processing has to get by with
    // the 16 MiB.
    xmlpreprocessorWriteFile(at("main.xml"), mainText);
    RecordingDocument document;
    ASSERT_TRUE(document.load(at("main.xml")));
    bool outOfMemory = false;
    {
        // The inner braces end this object before the checks below, which need memory for their
        // own messages.
        testsupport::DataLimit headroom(qint64(16) * 1024 * 1024);
        // If the limit could not be set, the rest would pass without having tested anything.
        ASSERT_TRUE(headroom.isSet());
        try {
            XmlPP::processConditionals(document, document.root(), at("main.xml"), {}, false);
        } catch (const std::bad_alloc &) {
            // The exception is caught and turned into a flag, so running out of memory shows as a
            // failed check with the rest of the test still evaluated.
            outOfMemory = true;
        }
    }
    EXPECT_FALSE(outOfMemory);
    // One warning per include: a failure does not end the run, and the same message is not
    // suppressed when it repeats.
    ASSERT_EQ(document.warnings.size(), 200);
    EXPECT_EQ(document.warnings.first(),
        QStringLiteral("XmlPP::processConditionals(): error: include file '%1' is empty")
            .arg(at("empty.xml")));
}

// A kernel file reports no size: it is read to its end all the same.
TEST(XmlPPIncludeRead, AFileThatReportsNoSizeIsReadToItsEnd)
{
    const QString path = QStringLiteral("/proc/self/status");
    // Checks the premise: if the system gave a size for this file, the test would not cover the
    // case it is for.
    ASSERT_EQ(QFileInfo(path).size(), 0);
    QByteArray bytes;
    QByteArray error;
    ASSERT_TRUE(readIncludeFile(path, &bytes, &error)) << error.constData();
    EXPECT_TRUE(bytes.startsWith("Name:")) << bytes.left(80).constData();
    // This line comes well after the first one, and the text must end in a line feed, so a read
    // that stops after its first piece would be noticed.
    EXPECT_TRUE(bytes.contains("\nVmData:"));
    EXPECT_TRUE(bytes.endsWith('\n'));
}

// Five includes of a 20 MiB file: three are read, then the run has read
// what it may (MaxIncludedBytes) and the next two stay as written; a small
// file after them still fits.
TEST_F(XmlPPInclude, TheIncludesOfARunReadAtMostTheirBytesInAll)
{
    // Four bytes of markup and blanks make exactly 20 MiB. Three such files come to 60 MiB, a
    // fourth would pass the 64 MiB of the run. The blanks after the root give no node, so the tree
    // stays small.
    xmlpreprocessorWriteFile(at("big.xml"), "<b/>" + QByteArray(20 * 1024 * 1024 - 4, ' '));
    xmlpreprocessorWriteFile(at("small.xml"), "<s/>");
    const Outcome outcome = run("main.xml", "<r>" + QByteArray("<include filename=\"big.xml\"/>").repeated(5)
                                                + "<include filename=\"small.xml\"/></r>");
    // The last include succeeds because the refused ones are not charged: 4 MiB are left, and
    // small.xml needs 4 bytes.
    EXPECT_EQ(outcome.tree, "<r><b></><b></><b></><include filename=big.xml></><include filename=big.xml></><s></></>");
    ASSERT_EQ(outcome.warnings.size(), 2);
    EXPECT_EQ(outcome.warnings.first(),
        QStringLiteral("XmlPP::processConditionals(): error \"more than 67108864 bytes of included files in "
                       "one run: %1\" in include file %1 line:0")
            .arg(at("big.xml")));
}

TEST_F(XmlPPInclude, FileIncludingItselfStops)
{
    // The main file counts as open from the start, so its first include of itself is already
    // refused and x appears once.
    const Outcome outcome = run("self.xml", "<r><x/><include filename=\"self.xml\"/></r>");
    EXPECT_EQ(outcome.tree, "<r><x></><include filename=self.xml></></>");
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_TRUE(outcome.warnings.first().contains("include cycle"));
}

TEST_F(XmlPPInclude, CycleThroughTwoFilesStops)
{
    // The main file a includes b, and b asks for a again. The check has to cover the whole chain
    // of open files, since neither file names itself.
    xmlpreprocessorWriteFile(at("b.xml"), "<b><include filename=\"a.xml\"/></b>");
    const Outcome outcome = run("a.xml", "<a><include filename=\"b.xml\"/></a>");
    EXPECT_EQ(outcome.tree, "<a><b><include filename=a.xml></></></>");
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_TRUE(outcome.warnings.first().contains("include cycle"));
}

TEST_F(XmlPPInclude, DeepChainStopsAtTheDepthLimit)
{
    // Each file adds one numbered element and includes the next one. The last, f39, names a file
    // that does not exist, but the depth limit must stop the chain earlier, so the single warning
    // is about depth and not about a missing file.
    for (int i = 1; i < 40; ++i)
        xmlpreprocessorWriteFile(at(QStringLiteral("f%1.xml").arg(i)),
            QStringLiteral("<envelope><n%1/><include filename=\"f%2.xml\"/></envelope>")
                .arg(i)
                .arg(i + 1)
                .toUtf8());
    const Outcome outcome = run("f0.xml", "<r><include filename=\"f1.xml\"/></r>");
    // Counts the numbered elements, one per file that was really included.
    EXPECT_EQ(outcome.tree.count("<n"), XmlPP::MaxIncludeDepth);
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_TRUE(outcome.warnings.first().contains("nested deeper"))
        << outcome.warnings.first().toStdString();
}

TEST_F(XmlPPInclude, DefinitionsAreSharedWithIncludedFiles)
{
    // The fragment is defined in the included file and placed by the main file, so definitions
    // must outlive the include that brought them. The value of m comes from the xmlput, as neither
    // file defines it.
    xmlpreprocessorWriteFile(at("defs.xml"), "<envelope><xmldef name=\"f\"><e v=\"$(m)\"/></xmldef></envelope>");
    const Outcome outcome = run("main.xml",
        "<r><include filename=\"defs.xml\"/><xmlput name=\"f\" "
        "expand_macros=\"\" macros=\"m=3\"/></r>");
    EXPECT_EQ(outcome.tree, "<r><e v=3></></>");
}

// ---- what one run may make ----

// The memory a run takes is measured in a child process, as the peak of its
// resident size over what it held when the run began. Under a data limit,
// so that a run without bound ends in the child instead of taking the
// machine's memory.
struct Measured
{
    bool finished = false; // the run ended, without running out of memory
    QString error;         // what the user is told
    qint64 peakGrowth = 0; // bytes
};

// Reads one field of the kernel's status text: for a line such as "VmRSS:   1234 kB" it cuts off
// the name, takes the first word and returns 1234 * 1024 = 1263616. The name is passed with its
// colon, and a missing field gives 0.
qint64 statusBytes(const QByteArray &status, const char *field)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Reads to the end although the file reports size 0; if it cannot be opened, the empty result
// makes statusBytes return 0.
QByteArray readStatus()
{
    QFile status(QStringLiteral("/proc/self/status"));
    return status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
}

// Runs the function in a child and sends back one byte array: the growth in bytes as a number, a
// line feed, then the error text. The parent splits at the first line feed, so the error may hold
// further ones.
Measured measureInChild(const std::function<QString()> &run)
{
    // Memory limit and peak belong to a whole process, and earlier tests would already have raised
    // the peak in the parent.
    const testsupport::ChildResult child = testsupport::runInChild([&] {
        // The peak starts again from what the child holds now.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // On Linux, writing 5 to this file resets the peak resident size to the current one.
        // Without that the peak would still include what was used before the run.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        // Closing sends out the buffered byte, so the reset has happened before the first
        // measurement.
        clear.close();
        const qint64 before = statusBytes(readStatus(), "VmRSS:");
        QString error;
        {
            // The limit covers the run alone and ends with the braces, so reading the peak and
            // building the answer are not held back by it.
            testsupport::DataLimit limit(qint64(512) * 1024 * 1024);
            error = run();
        }
        // VmHWM is the highest resident size since the reset, so memory the run has already given
        // back is counted as well.
        const qint64 peak = statusBytes(readStatus(), "VmHWM:");
        return QByteArray::number(peak - before) + '\n' + error.toUtf8();
    });
    Measured measured;
    measured.finished = child.finished;
    const qsizetype newline = child.output.indexOf('\n');
    // The numbers mean something only if the child finished, which is why the test asserts that
    // first.
    measured.peakGrowth = child.output.left(newline).toLongLong();
    measured.error = QString::fromUtf8(child.output.mid(newline + 1));
    return measured;
}

// One way of making too much. Rows hold a function and not just a text because the callers report
// errors differently: by an error string, an exception, or a message with a line.
struct MadeRow
{
    const char *name;
    // Writes the files of the row into the folder and runs the preprocessor
    // as its caller does; the error the caller is given.
    std::function<QString(const QString &folder)> run;
};

// googletest finds this by its name when it prints a parameter; it shows the row's name where the
// struct itself has no readable form.
void PrintTo(const MadeRow &row, std::ostream *os) { *os << row.name; }

class MadeBound : public ::testing::TestWithParam<MadeRow>
{
};

// A file whose directives would make far more than a run may (hundreds of
// megabytes) stops at the limit: the caller is told which limit, and the
// run's memory stays near it.
TEST_P(MadeBound, StopsTheRunAtTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is made here, in the parent, which also removes it, so nothing is left behind
    // when the child dies halfway.
    const Measured measured = measureInChild([&] { return GetParam().run(dir.path()); });
    ASSERT_TRUE(measured.finished) << "the run ran out of memory or crashed";
    // The number is taken from the constant, so the test follows a changed limit without being
    // edited.
    EXPECT_TRUE(measured.error.contains(
        QStringLiteral("more than %1 bytes made by macro expansion and copies in one run")
            .arg(XmlPP::MaxMadeBytes)))
        << measured.error.toStdString();
    // Twice the limit leaves room for what the count does not cover, such as the parsed input, but
    // would not let through a run that expands everything first and counts afterwards.
    EXPECT_LT(measured.peakGrowth, 2 * XmlPP::MaxMadeBytes) << measured.peakGrowth;
}

// The own tree as the project model reads it: the error processConditionals
// gives its caller.
QString runTree(const QString &folder, const QByteArray &text, bool expand)
{
    const QString path = folder + QStringLiteral("/main.xml");
    xmlpreprocessorWriteFile(path, text);
    RecordingDocument document;
    // The results given as plain text here cannot be taken for the limit message, so a file that
    // fails to load fails the test too.
    if (!document.load(path))
        return QStringLiteral("not loaded");
    QString error;
    // Returns true when the run was completed; on false the reason is in error.
    if (XmlPP::processConditionals(document, document.root(), path, {}, expand, &error))
        return QStringLiteral("no error");
    return error;
}

// A package file as the package manager reads it: the text of what it throws.
QString runPackage(const QString &folder, const QByteArray &text)
{
    const QString path = folder + QStringLiteral("/p_package.xml");
    xmlpreprocessorWriteFile(path, text);
    try {
        // The returned document is not needed: for these rows the exception is the expected
        // outcome, and coming out of the call normally is reported as "no error".
        loadPreprocessedDomDocument(path, 0);
    } catch (const HException &e) {
        return e.text();
    }
    return QStringLiteral("no error");
}

// 262144 characters: large enough that a thousand uses go far past the limit, small enough that
// one use stays well below it.
const QByteArray quarterMiB(256 * 1024, 'x');
// Built from quarterMiB, so it has to stay behind it: constants at this level are initialised in
// the order in which they stand in the file.
const QByteArray quarterMiBMacro = "<define name=\"m\" value=\"" + quarterMiB + "\"/>";
// Just 4000 characters as written, but 262144000 once m is replaced, so the input is small and the
// size comes from the expansion.
const QByteArray thousandReferences = QByteArray("$(m)").repeated(1000);

// The early rows spread the size over many elements or definitions, so the count has to be kept
// for the whole run. The later ones put it into a single text, so the expansion itself must stop
// on the way and not be measured when it is finished.
INSTANTIATE_TEST_SUITE_P(XmlPP, MadeBound,
    ::testing::Values(
        // 10,000 copies of a 64 KiB attribute: 640 MiB.
        MadeRow { "ForCopiesOfALargeAttribute",
            [](const QString &folder) {
                // The loop makes exactly 10000 copies, which the iteration limit still allows, so
                // the limit on bytes is the one that has to act.
                return runTree(folder,
                    "<r><for index=\"i\" start=\"0\" end=\"10000\" incr=\"1\"><e v=\"$(i)"
                        + QByteArray(64 * 1024, 'x') + "\"/></for></r>",
                    false);
            } },
        // A 256 KiB macro in 1,000 attributes.
        MadeRow { "AMacroReferencedOnEveryElement",
            [](const QString &folder) {
                // Expansion is switched on by the last argument; without it the references would
                // stay as they are and nothing would grow.
                return runTree(folder,
                    "<r><define name=\"m\" value=\"" + quarterMiB + "\"/>"
                        + QByteArray("<e v=\"$(m)\"/>").repeated(1000) + "</r>",
                    true);
            } },
        // Each definition doubles the macro: 2^30 characters after thirty.
        MadeRow { "AMacroDoubledByEachDefinition",
            [](const QString &folder) {
                // No single step is large: 1 KiB becomes 1 MiB after ten definitions. The size of
                // the stored macros therefore has to count, and not just that of expanded
                // elements.
                return runTree(folder,
                    "<r><define name=\"m\" value=\"" + QByteArray(1024, 'x') + "\"/>"
                        + QByteArray("<define name=\"m\" value=\"$(m)$(m)\"/>").repeated(30)
                        + "<e v=\"$(m)\"/></r>",
                    true);
            } },
        // A fragment with a 256 KiB attribute placed 2,000 times.
        MadeRow { "AFragmentPlacedManyTimes",
            [](const QString &folder) {
                // Expansion is off and the fragment holds no reference, so this row shows that
                // plain copies count towards the limit too.
                return runTree(folder,
                    "<r><xmldef name=\"f\"><t v=\"" + quarterMiB + "\"/></xmldef>"
                        + QByteArray("<xmlput name=\"f\"/>").repeated(2000) + "</r>",
                    false);
            } },
        // A package file with a 256 KiB macro in 1,000 attributes.
        MadeRow { "APackageMacroInEveryAttribute",
            [](const QString &folder) {
                // In package files the macro comes from define_macro, and the attributes to expand
                // are named on the element itself.
                return runPackage(folder,
                    "<pkg><define_macro name=\"m\" value=\"" + quarterMiB + "\"/>"
                        + QByteArray("<e v=\"$(m)\" expand_attributes=\"v\"/>").repeated(1000)
                        + "</pkg>");
            } },
        // The same macro placed as text 1,000 times.
        MadeRow { "APackageDefinitionPlacedManyTimes",
            [](const QString &folder) {
                // Here the definition becomes content of the element and not the value of an
                // attribute, which is a different path to the same limit.
                return runPackage(folder,
                    "<pkg><define_macro name=\"m\" value=\"" + quarterMiB + "\"/>"
                        + QByteArray("<e><expand_definition name=\"m\" lowercase=\"\"/></e>")
                              .repeated(1000)
                        + "</pkg>");
            } },
        // The directives that expand a text to evaluate it: a 256 KiB macro
        // referenced 1,000 times in one expression, 512 MiB as Qt holds it.
        MadeRow { "AnIfExpression",
            [](const QString &folder) {
                // Expansion is off for ordinary attributes, but an ifex expands its expression all
                // the same, so the limit must hold there as well.
                return runTree(folder,
                    "<r>" + quarterMiBMacro + "<ifex expression=\"" + thousandReferences
                        + "\"><e/></ifex></r>",
                    false);
            } },
        MadeRow { "ADefinedExpression",
            [](const QString &folder) {
                // The expression of a define is expanded before it is evaluated, so the size
                // arises even though the result would be a single number.
                return runTree(folder,
                    "<r>" + quarterMiBMacro + "<define name=\"n\" expression=\""
                        + thousandReferences + "\"/></r>",
                    false);
            } },
        MadeRow { "AForAdding",
            [](const QString &folder) {
                // The loop has one round and its child no attributes, so the size can come only
                // from expanding the text of add.
                return runTree(folder,
                    "<r>" + quarterMiBMacro + "<for index=\"i\" start=\"0\" end=\"1\" incr=\"1\" "
                        + "add=\"" + thousandReferences + "\"><e/></for></r>",
                    false);
            } },
        MadeRow { "AForSubtracting",
            [](const QString &folder) {
                // Each of the three arithmetic attributes has a row of its own, because each is
                // expanded for itself.
                return runTree(folder,
                    "<r>" + quarterMiBMacro + "<for index=\"i\" start=\"0\" end=\"1\" incr=\"1\" "
                        + "sub=\"" + thousandReferences + "\"><e/></for></r>",
                    false);
            } },
        MadeRow { "AForMultiplying",
            [](const QString &folder) {
                return runTree(folder,
                    "<r>" + quarterMiBMacro + "<for index=\"i\" start=\"0\" end=\"1\" incr=\"1\" "
                        + "mul=\"" + thousandReferences + "\"><e/></for></r>",
                    false);
            } },
        MadeRow { "AForEachExpandingItsLists",
            [](const QString &folder) {
                // The expand_macros attribute switches the expansion of the lists on; without it
                // the references would be taken as plain text.
                return runTree(folder,
                    "<r>" + quarterMiBMacro + "<foreach expand_macros=\"\" v=\""
                        + thousandReferences + "\"><e/></foreach></r>",
                    false);
            } },
        // XmlPP::load with expansion on, as a caller with a macro list.
        MadeRow { "ALoadWithExpansion",
            [](const QString &folder) {
                const QString path = folder + QStringLiteral("/p.xml");
                xmlpreprocessorWriteFile(path,
                    "<pkg><define name=\"m\" value=\"" + quarterMiB + "\"/>"
                        + QByteArray("<e v=\"$(m)\"/>").repeated(1000) + "</pkg>");
                XmlPP preprocessor;
                QString message;
                int line = -1;
                // This entry point gives its error through a message and a line, both joined into
                // the returned text. The test searches for the limit message inside it, so the
                // added line does no harm.
                if (preprocessor.load(path, QString(), true, &message, &line))
                    return QStringLiteral("no error");
                return message + QStringLiteral(" at line %1").arg(line);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// Below the limit nothing changes: the same directives a little smaller
// make every copy and expansion, and the run says nothing.
TEST(XmlPP, ARunBelowTheLimitMakesEverything)
{
    RecordingDocument document;
    // A hundred uses of 256 KiB come to 25 MiB of text, a tenth of the row with a thousand.
    ASSERT_TRUE(document.parse("<r><define name=\"m\" value=\"" + quarterMiB + "\"/>"
        + QByteArray("<e v=\"$(m)\"/>").repeated(100) + "</r>"));
    // Filled beforehand to show that a successful run clears the text and does not merely leave it
    // alone.
    QString error = QStringLiteral("untouched");
    // The empty path is enough here, as the input has no includes to resolve.
    EXPECT_TRUE(XmlPP::processConditionals(document, document.root(), QString(), {}, true, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(document.warnings.isEmpty());
    int expanded = 0;
    // Adds 1 for each element whose value was replaced in full. The cast holds because text is not
    // kept, so the children left are the e elements.
    for (const XMLNode *n = document.root()->firstChild(); n; n = n->nextSibling())
        expanded += static_cast<const XMLElement *>(n)->attribute("v") == quarterMiB;
    EXPECT_EQ(expanded, 100);
}

// An endless file that reports no size is read up to the run's bound and
// refused; what was read counts, so no include after it reads more.
TEST_F(XmlPPInclude, AnEndlessFileSpendsWhatTheRunMayRead)
{
    const QString endless = QStringLiteral("/proc/self/pagemap");
    // The test depends on a Linux file that reports size 0 but yields far more data than a run may
    // read; where it is missing, there is nothing to test.
    if (!QFileInfo(endless).isFile() || QFileInfo(endless).size() != 0)
        GTEST_SKIP() << "no endless kernel file";
    xmlpreprocessorWriteFile(at("small.xml"), "<s/>");
    // Since no size is known beforehand, the limit is noticed only after reading up to it, and
    // those bytes stay charged. The 4 bytes of small.xml are therefore refused, unlike after the
    // 20 MiB files, whose size was known before reading.
    const Outcome outcome = run("main.xml",
        "<r><include filename=\"" + endless.toUtf8() + "\"/><include filename=\"small.xml\"/></r>");
    EXPECT_EQ(outcome.tree, "<r><include filename=" + endless.toUtf8()
                                + "></><include filename=small.xml></></>");
    ASSERT_EQ(outcome.warnings.size(), 2);
    // The two messages differ: the first blames the file itself for its size, the second the total
    // of the run.
    EXPECT_TRUE(outcome.warnings.at(0).contains("\"file larger than 67108864 bytes: " + endless))
        << outcome.warnings.at(0).toStdString();
    EXPECT_TRUE(outcome.warnings.at(1).contains(
        "\"more than 67108864 bytes of included files in one run: " + at("small.xml")))
        << outcome.warnings.at(1).toStdString();
}

} // namespace
