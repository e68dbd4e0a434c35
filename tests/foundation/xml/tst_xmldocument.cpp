/*
 * Builds XML trees by hand or by parsing, writes them to bytes, and compares the bytes or a
 * compact text form of the tree with what is expected. A document made with true keeps text and
 * comments, and one made with false or no argument drops them on reading, so that flag decides
 * both what a test sees after a parse and whether the writer adds its own layout. The table tests
 * take their rows from the INSTANTIATE_TEST_SUITE_P list that follows them. Many tests run the
 * writer and the reader against each other, so a change to escaping or line ends on one side has
 * to be matched on the other.
 */
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"
#include "foundation/xml/xmlreader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed write is recorded by EXPECT_TRUE without stopping the test, so the caller still gets
// whatever bytes reached the buffer.
QByteArray writeToBytes(XMLDocument &doc, int indent = 2, int wrap = 75)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(doc.write(&buffer, indent, wrap));
    // Returned by value: the shared QByteArray outlives the local buffer.
    return buffer.data();
}

// A compact picture of a tree: elements with attributes, text, comments.
QByteArray describe(const XMLNode *node)
{
    QByteArray out;
    // There is no default branch, so a node of a further type would add nothing to the picture.
    switch (node->type()) {
    case XMLNode::Element: {
        const auto *e = static_cast<const XMLElement *>(node);
        out += "<" + e->tagName();
        // A null value prints as (null) and an empty one as nothing after the equals sign, which
        // keeps the two apart in a comparison.
        for (const XMLAttribute &a : e->attributes())
            out += " " + a.name + "=" + (a.value.isNull() ? QByteArray("(null)") : a.value);
        out += ">";
        // The walk over siblings happens here, at the parent, so describing a node shows its own
        // subtree and not the nodes that follow it.
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling())
            out += describe(c);
        out += "</>";
        break;
    }
    // Letters mark the kind of a leaf: the tree of <a>t<!--c--></a> comes out as <a>T[t]C[c]</>.
    case XMLNode::Data: out += "T[" + static_cast<const XMLTextNode *>(node)->text() + "]"; break;
    case XMLNode::Comment: out += "C[" + static_cast<const XMLTextNode *>(node)->text() + "]"; break;
    case XMLNode::CDATASection:
        out += "D[" + static_cast<const XMLTextNode *>(node)->text() + "]";
        break;
    }
    return out;
}

} // namespace

// ---- the tree ----

TEST(XMLElement, AttributesKeepTheOrderOfFirstSetting)
{
    XMLElement e("e");
    e.setAttribute("b", "1");
    e.setAttribute("a", "2");
    // The second value for b replaces the first in place, so the list is b, a, n with three
    // entries, not four, and b stays at index 0.
    e.setAttribute("b", "3");
    e.setAttribute("n", QByteArray());
    ASSERT_EQ(e.attributes().size(), 3);
    EXPECT_EQ(e.attributes().at(0).name, "b");
    EXPECT_EQ(e.attribute("b"), "3");
    // A null value still counts as a set attribute. Since attribute() also gives null for the
    // absent x, hasAttribute() is what tells the two apart.
    EXPECT_TRUE(e.hasAttribute("n"));
    EXPECT_TRUE(e.attribute("n").isNull());
    EXPECT_FALSE(e.hasAttribute("x"));
    EXPECT_TRUE(e.attribute("x").isNull());
    e.removeAttribute("a");
    // Removing a name that is not there changes nothing: three entries minus a leaves two, and n
    // moves from index 2 to 1.
    e.removeAttribute("x");
    EXPECT_EQ(e.attributes().size(), 2);
    EXPECT_EQ(e.attributes().at(1).name, "n");
}

namespace {
// Shared by the CountedElement objects of the whole process, so a test that uses it sets it to 0
// first.
int g_alive = 0;
// Counts live objects through constructor and destructor. The tree holds them as XMLNode pointers,
// so the count is right only because the base destructor is virtual.
class CountedElement : public XMLElement
{
public:
    explicit CountedElement(const QByteArray &tag) : XMLElement(tag) { ++g_alive; }
    ~CountedElement() override { --g_alive; }
};
} // namespace

// Five elements are made: p, its children a and b, and a1 and a2 under a. Destroying a must bring
// the count to 2 (p and b), and destroying p then to 0, so a subtree goes with its top node and
// nothing is deleted twice.
TEST(XMLNode, DeletingAnElementDeletesItsSubtreeButNotItsSiblings)
{
    g_alive = 0;
    auto parent = std::make_unique<CountedElement>("p");
    auto *a = new CountedElement("a");
    auto *b = new CountedElement("b");
    parent->appendChild(a);
    parent->appendChild(b);
    a->appendChild(new CountedElement("a1"));
    a->appendChild(new CountedElement("a2"));
    EXPECT_EQ(g_alive, 5);
    // Removing a child unlinks it without deleting it. From here a belongs to the test, which
    // destroys it below.
    parent->removeChild(a);
    EXPECT_EQ(parent->firstChild(), b);
    // b followed a in the list, so the link to it is cleared before a is destroyed on its own; b
    // still belongs to parent.
    a->setNextSibling(nullptr);
    std::unique_ptr<XMLNode>(a).reset();
    EXPECT_EQ(g_alive, 2);
    parent.reset();
    EXPECT_EQ(g_alive, 0);
}

TEST(XMLNode, ListOperations)
{
    XMLElement p("p");
    // Prepending to an element without children returns null, and the new node is then reached
    // through firstChild().
    EXPECT_EQ(p.prependChild(new XMLElement("a")), nullptr);
    auto *a = static_cast<XMLElement *>(p.firstChild());
    // Lives on the stack and was never added to p. Asking p to remove it must leave the list and
    // the parent of a as they were.
    XMLElement stranger("s");
    p.removeChild(&stranger);
    EXPECT_EQ(p.firstChild(), a);
    EXPECT_EQ(a->parent(), &p);

    // A chain of two after a.
    auto *c1 = new XMLElement("c1");
    auto *c2 = new XMLElement("c2");
    c1->setNextSibling(c2);
    auto *z = new XMLElement("z");
    p.appendChild(z);
    // The chain hanging on c1 goes in whole: its end is joined to z, and c2 gets p as parent
    // although it was not passed itself.
    p.insertAfter(a, c1);
    EXPECT_EQ(describe(&p), "<p><a></><c1></><c2></><z></></>");
    EXPECT_EQ(c2->parent(), &p);

    auto *r = new XMLElement("r");
    // Unlike insertAfter, this acts on the one node named: c1 goes out, while c2 behind it stays
    // in the list after r.
    p.replaceChild(c1, r);
    EXPECT_EQ(describe(&p), "<p><a></><r></><c2></><z></></>");
    // The replaced node now belongs to the test, so it is detached from its old neighbour and
    // destroyed here.
    c1->setNextSibling(nullptr);
    std::unique_ptr<XMLNode>(c1).reset();

    // Into a node without children the chain becomes the child list,
    // whatever child was named.
    XMLElement empty("e");
    empty.insertAfter(a, new XMLData("t"));
    EXPECT_EQ(describe(&empty), "<e>T[t]</>");
}

// ---- the writer ----

TEST(XMLWriter, ExactLayout)
{
    XMLDocument doc;
    doc.setVersion("1.0");
    doc.setEncoding("UTF-8");
    doc.setDoctype("Tamsolin_Solution_File");
    // Nodes made with new are handed to the tree and not deleted by the test.
    auto *root = new XMLElement("solution");
    root->setAttribute("Name", "demo");
    doc.setRoot(root);
    auto *project = new XMLElement("project");
    project->setAttribute("Name", "app");
    root->appendChild(project);
    auto *file = new XMLElement("file");
    file->setAttribute("file_name", "main.c");
    // A null value is written like an empty one, as flag="", so the difference between them does
    // not survive a write.
    file->setAttribute("flag", QByteArray());
    project->appendChild(file);
    auto *text = new XMLElement("note");
    // Escaping in text works byte by byte: <, & and the double quote get named references, the
    // single quote stays as it is, the line feed becomes &#xa;, and the two bytes of the accented
    // letter become two references, &#xc3; and &#xa9;. The reader joins such byte references
    // again.
    text->appendChild(new XMLData("a<b & \"c\" 'd'\n\xC3\xA9"));
    project->appendChild(text);
    project->appendChild(new XMLElement("empty"));

    // The expected text also fixes the small differences of layout: an element with attributes
    // closes with a blank before the slash, one without has none, and an element holding text
    // stays on one line so that no blanks are added to the text.
    EXPECT_EQ(writeToBytes(doc),
              "<?xml  version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<!DOCTYPE Tamsolin_Solution_File>\n"
              "<solution Name=\"demo\">\n"
              "  <project Name=\"app\">\n"
              "    <file file_name=\"main.c\" flag=\"\" />\n"
              "    <note>a&lt;b &amp; &quot;c&quot; 'd'&#xa;&#xc3;&#xa9;</note>\n"
              "    <empty/>\n"
              "  </project>\n"
              "</solution>\n");
    // The document holds the indent and wrap column of the write afterwards; 2 and 75 are the
    // defaults of writeToBytes.
    EXPECT_EQ(doc.indent, 2);
    EXPECT_EQ(doc.wrapColumn, 75);
}

TEST(XMLWriter, OnlyVersionGivesTwoBlanksAfterTheName)
{
    // Also shows that a document without a root writes its declaration line and nothing more.
    XMLDocument doc;
    doc.setVersion("1.0");
    EXPECT_EQ(writeToBytes(doc), "<?xml  version=\"1.0\" ?>\n");
}

// A declaration value read in single quotes may hold a double quote: it is
// written in single quotes then, so the declaration and the tree read back.
TEST(XMLWriter, DeclarationValueHoldingADoubleQuoteReadsBack)
{
    XMLDocument doc;
    // The encoding holds a single quote, so it shows the opposite case: such a value keeps the
    // double quotes.
    ASSERT_TRUE(doc.parse("<?xml version='1\"0' encoding=\"utf'8\"?><a b=\"1\"/>"));
    const QByteArray text = writeToBytes(doc);
    EXPECT_EQ(text, QByteArray("<?xml  version='1\"0' encoding=\"utf'8\" ?>\n<a b=\"1\" />\n"));
    XMLDocument again;
    ASSERT_TRUE(again.parse(text));
    EXPECT_EQ(again.version(), "1\"0");
    EXPECT_EQ(again.encoding(), "utf'8");
    ASSERT_NE(again.root(), nullptr);
    // Writing what was read back gives the same bytes, so the choice of quotes is stable over
    // further rounds.
    EXPECT_EQ(writeToBytes(again), text);
}

// One row of the wrapping table. The limit is tested from both sides, so the lengths are chosen to
// land exactly on column 75 or one past it.
struct WrapCase
{
    const char *name;
    // Number of r elements around the tested one; with 0 the tested element is itself the root.
    int depth;
    // Lengths of the values of a and b in characters. A negative second length leaves b out.
    int firstLength, secondLength;
    bool wraps;
};

class XMLWriterWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(XMLWriterWrap, WrapsWhenTheAttributesPassColumn75)
{
    // Width counted: depth * 2 + 1 + tag + for each attribute name + value + 4.
    const WrapCase &c = GetParam();
    XMLDocument doc;
    auto *root = new XMLElement("r");
    doc.setRoot(root);
    XMLElement *parent = root;
    // Starts at 1 because the root already counts as the first level: depth 1 adds no element
    // here.
    for (int i = 1; i < c.depth; ++i) {
        auto *e = new XMLElement("r");
        parent->appendChild(e);
        parent = e;
    }
    // With depth 0 this element takes the place of the r set as root above; otherwise it goes
    // under the innermost r.
    auto *e = new XMLElement("e");
    e->setAttribute("a", QByteArray(c.firstLength, 'x'));
    if (c.secondLength >= 0)
        e->setAttribute("b", QByteArray(c.secondLength, 'y'));
    (c.depth ? parent->appendChild(e) : void(doc.setRoot(e)));
    const QByteArray out = writeToBytes(doc);
    const QByteArray pad(c.depth * 2, ' ');
    const QByteArray a = "a=\"" + QByteArray(c.firstLength, 'x') + "\"";
    const QByteArray b = c.secondLength >= 0 ? "b=\"" + QByteArray(c.secondLength, 'y') + "\"" : "";
    // When the tag wraps, the name stands alone on its line and both attributes follow on lines of
    // their own, two blanks further in than the tag.
    QByteArray expected;
    if (c.wraps)
        expected = pad + "<e\n" + pad + "  " + a + "\n" + pad + "  " + b + " />\n";
    else
        expected = pad + "<e " + a + (b.isEmpty() ? "" : " " + b) + " />\n";
    // A search and not a comparison, because at depth 1 the output also has the lines of the
    // enclosing element.
    EXPECT_TRUE(out.contains(expected)) << out.constData();
}

// For the first row the count is 0 + 1 + 1 + (1 + 30 + 4) + (1 + 33 + 4) = 75, which stays on one
// line; one more character gives 76 and wraps. At depth 1 the indent adds 2, so a second value of
// 31 reaches 75 and 32 already wraps. The last row counts 207 and still does not wrap, since it
// has a single attribute.
INSTANTIATE_TEST_SUITE_P(
    Table, XMLWriterWrap,
    ::testing::Values(WrapCase { "exactly_75_stays", 0, 30, 33, false },
                      WrapCase { "76_wraps", 0, 30, 34, true },
                      WrapCase { "depth_counts", 1, 30, 32, true },
                      WrapCase { "depth_exactly_75", 1, 30, 31, false },
                      WrapCase { "one_attribute_never_wraps", 0, 200, -1, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XMLWriter, NoWrapColumnNeverWrapsAndNoIndentWritesOneLine)
{
    XMLDocument doc;
    auto *root = new XMLElement("r");
    root->setAttribute("a", QByteArray(100, 'x'));
    root->setAttribute("b", QByteArray(100, 'y'));
    root->appendChild(new XMLElement("c"));
    doc.setRoot(root);
    // A wrap column of 0 switches wrapping off: this tag would count 212 columns. An indent of 0
    // also removes the line breaks, the one at the end included.
    const QByteArray out = writeToBytes(doc, 0, 0);
    EXPECT_EQ(out, "<r a=\"" + QByteArray(100, 'x') + "\" b=\"" + QByteArray(100, 'y') + "\"><c/></r>");
}

TEST(XMLWriter, CommentsAndCDataAreFollowedByTheNextChild)
{
    // Made with true, so this document counts as one with kept text even though its tree is built
    // by hand.
    XMLDocument doc(true);
    auto *root = new XMLElement("r");
    doc.setRoot(root);
    root->appendChild(new XMLComment(" c "));
    root->appendChild(new XMLCDATASection("<raw>"));
    root->appendChild(new XMLElement("e"));
    // Kept text is the tree's own layout: the writer adds none.
    EXPECT_EQ(writeToBytes(doc), "<r><!-- c --><![CDATA[<raw>]]><e/></r>");
}

// One row of the round trip table; the input is a QByteArray because one row builds its text at
// run time.
struct KeptTextCase
{
    const char *name;
    QByteArray input;
};

class XMLKeptTextRoundTrip : public ::testing::TestWithParam<KeptTextCase> {};

// Read with its text kept, a tree writes to text that reads back to the same
// tree at the first round, not only from the second on.
TEST_P(XMLKeptTextRoundTrip, FirstRoundReadsBackTheSameTree)
{
    XMLDocument doc(true);
    ASSERT_TRUE(doc.parse(GetParam().input));
    const QByteArray once = writeToBytes(doc);
    XMLDocument again(true);
    ASSERT_TRUE(again.parse(once)) << once.constData();
    // Compared with the tree of the first read and not with the input, because reading already
    // changes some text: a CR, for example, becomes a line feed.
    EXPECT_EQ(describe(again.root()), describe(doc.root())) << once.constData();
    EXPECT_EQ(writeToBytes(again), once);
}

// In the last row the tag of b counts 2 + 1 + 1 + (3 + 60 + 4) + (3 + 1 + 4) = 79, past column 75,
// so it covers a tag long enough to wrap inside a tree whose text is kept. A break added between
// nodes instead would come back as a new text node.
INSTANTIATE_TEST_SUITE_P(
    Table, XMLKeptTextRoundTrip,
    ::testing::Values(KeptTextCase{"elements_only", "<a><b/><c><d x=\"1\"/></c></a>"},
                      KeptTextCase{"comment_between_elements", "<a><!--c--><b/></a>"},
                      KeptTextCase{"cdata_only", "<a><![CDATA[x]]></a>"},
                      KeptTextCase{"indented_by_hand", "<a>\n <b/>\n</a>"},
                      KeptTextCase{"text_and_elements", "<a>t<b><c/></b></a>"},
                      KeptTextCase{"crs_alone", "<o><e>\r\r</e></o>"},
                      KeptTextCase{"lone_cr_between_lines", "<o>line1\rline2</o>"},
                      KeptTextCase{"wrapped_attributes",
                                   "<a><b one=\"" + QByteArray(60, 'x') + "\" two=\"y\"/></a>"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XMLWriter, MixedContentKeepsEveryChild)
{
    // Read with text kept, every element must come back, however the text
    // and the elements are mixed, and a second round trip changes nothing.
    const QByteArray input = "<a>\n  <b>t</b>\n  <!--x-->\n  <c k=\"v\"/>\n  tail<d/>\n</a>";
    XMLDocument doc(true);
    ASSERT_TRUE(doc.parse(input));
    const QByteArray tree = describe(doc.root());
    const QByteArray once = writeToBytes(doc);
    XMLDocument again(true);
    ASSERT_TRUE(again.parse(once));
    EXPECT_EQ(describe(again.root()), tree);
    EXPECT_EQ(writeToBytes(again), once);
    // d is the last child and comes right after text, the place where an element following mixed
    // content would be missed first.
    EXPECT_TRUE(once.contains("<d/>"));
    EXPECT_TRUE(once.contains("<c k=\"v\" />"));
}

TEST(XMLWriter, FullDeviceIsReportedAsFailure)
{
    // This Linux device opens normally and fails writes for lack of space. QFile buffers, so with
    // so short a document the error may show up only on flushing, and write() must still return
    // false.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    XMLDocument doc;
    doc.setRoot(new XMLElement("r"));
    EXPECT_FALSE(doc.write(&full, 2, 75));
}

// ---- the reader ----

struct ReadCase
{
    const char *name;
    const char *input;
    bool ok;
    const char *error; // expected error text when not ok
    // Counted from 0, so 2 means the third line.
    int errorLine;
    const char *tree; // describe() of the root, "" for none
};

class XMLReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XMLReaderTable, ReadsOrFailsAsExpected)
{
    const ReadCase &c = GetParam();
    XMLDocument doc(true);
    EXPECT_EQ(doc.parse(c.input), c.ok);
    if (!c.ok) {
        // Starts at -1 so that a line left unset is told from the 0 that several rows expect.
        int line = -1;
        EXPECT_EQ(doc.errorString(&line), QByteArray(c.error));
        EXPECT_EQ(line, c.errorLine);
    }
    // Checked after failures as well: the failing rows have an empty tree, so a refused input must
    // not leave a partial root behind.
    EXPECT_EQ(doc.root() ? describe(doc.root()) : QByteArray(), QByteArray(c.tree));
}

// Line counting covers breaks inside tags and text: the long mismatch row has one in a, two in the
// text, one in b and one before the end tag, which gives 5. CR LF counts once. A numeric reference
// up to 255 stands for that one byte, which is how the writer escapes bytes, so &#xc3;&#xa9; gives
// C3 A9; a larger one is a code point put into UTF-8, so &#x100; gives C4 80. Text turns CR into a
// line feed, while an attribute value keeps its CR LF.
INSTANTIATE_TEST_SUITE_P(
    Table, XMLReaderTable,
    ::testing::Values(
        ReadCase { "empty", "", true, "", 0, "" },
        ReadCase { "blanks_only", "  \n\t ", true, "", 0, "" },
        ReadCase { "not_markup", "hello <a/>", true, "", 0, "" },
        ReadCase { "end_tag_mismatch", "<a></b>", false, "tagName mismatch", 0, "" },
        ReadCase { "mismatch_line", "<a>\n<b>\n</c>", false, "tagName mismatch", 2, "" },
        // A line may end in CR LF or a lone CR, as the text reads them.
        ReadCase { "mismatch_line_crlf", "<a>\r\n<b>\r\n</c>", false, "tagName mismatch", 2, "" },
        ReadCase { "mismatch_line_cr", "<a>\r<b>\r</c>", false, "tagName mismatch", 2, "" },
        ReadCase { "mismatch_line_lf_in_text_and_names", "<a\n>x\n\ny<b\n/>\n</c>", false, "tagName mismatch", 5, "" },
        ReadCase { "mismatch_line_cr_in_text_and_names", "<a\r>x\r\ry<b\r/>\r</c>", false, "tagName mismatch", 5, "" },
        ReadCase { "end_tag_prefix_closes", "<abc></ab>", true, "", 0, "<abc></>" },
        ReadCase { "end_tag_without_name", "<a></>", true, "", 0, "<a></>" },
        ReadCase { "attribute_starts_with_digit", "<a 1x=\"v\"/>", false, "bad tagName", 0, "" },
        ReadCase { "element_without_name", "<a><>x</></a>", false, "bad tagName", 0, "" },
        ReadCase { "root_without_name", "<>", false, "bad tagName", 0, "" },
        ReadCase { "blank_instead_of_name", "<a>< b/></a>", false, "bad tagName", 0, "" },
        ReadCase { "bad_attribute_line", "<a\n\n 1x=\"v\"/>", false, "bad tagName", 2, "" },
        ReadCase { "unquoted_value_dropped", "<a b=v c=\"1\"/>", true, "", 0, "<a c=1></>" },
        ReadCase { "single_quotes", "<a b='x\"y'/>", true, "", 0, "<a b=x\"y></>" },
        ReadCase { "name_without_value", "<a b c='1'/>", true, "", 0, "<a c=1></>" },
        ReadCase { "second_top_level_wins", "<a/><b/>", true, "", 0, "<b></>" },
        ReadCase { "unclosed_root", "<a><b/>", true, "", 0, "" },
        ReadCase { "unterminated_comment", "<a><!-- x", true, "", 0, "" },
        ReadCase { "unterminated_cdata", "<a><![CDATA[x", true, "", 0, "" },
        ReadCase { "unterminated_value", "<a b=\"x", true, "", 0, "" },
        ReadCase { "three_dashes_do_not_end", "<a><!--x--->y---->z</a>", true, "", 0,
                   "<a>C[x--->y--]T[z]</>" },
        ReadCase { "cdata_raw", "<a><![CDATA[<&amp;]>]]></a>", true, "", 0, "<a>D[<&amp;]>]</>" },
        ReadCase { "references_in_text", "<a>&#65;&#x41;&lt;&gt;&amp;&quot;&apos;</a>", true, "", 0,
                   "<a>T[AA<>&\"']</>" },
        ReadCase { "unknown_reference_stays", "<a>&bogus; &amp &#;</a>", true, "", 0,
                   "<a>T[&bogus; &amp &#;]</>" },
        ReadCase { "escaped_ampersand_forms_no_reference", "<a>&amp;lt;</a>", true, "", 0,
                   "<a>T[&lt;]</>" },
        ReadCase { "byte_reference_is_that_byte", "<a v=\"&#xc3;&#xa9;\">&#195;&#169;</a>", true,
                   "", 0, "<a v=\xC3\xA9>T[\xC3\xA9]</>" },
        ReadCase { "code_point_reference_is_utf8", "<a v=\"&#x20ac;\">&#128512;&#x100;</a>", true,
                   "", 0, "<a v=\xE2\x82\xAC>T[\xF0\x9F\x98\x80\xC4\x80]</>" },
        ReadCase { "beyond_unicode_stays", "<a>&#x110000;&#xd800;</a>", true, "", 0,
                   "<a>T[&#x110000;&#xd800;]</>" },
        ReadCase { "crlf_in_text_and_attribute", "<a v=\"1\r\n2\">x\r\ny&#13;</a>", true, "", 0,
                   "<a v=1\r\n2>T[x\ny\r]</>" },
        ReadCase { "lone_cr_in_text_is_a_line_end", "<o>line1\rline2</o>", true, "", 0,
                   "<o>T[line1\nline2]</>" },
        ReadCase { "crs_alone_are_line_ends", "<o><e>\r\r</e></o>", true, "", 0, "<o><e>T[\n\n]</></>" },
        ReadCase { "cr_before_crlf_is_two_line_ends", "<o>a\r\r\nb\n\rc</o>", true, "", 0,
                   "<o>T[a\n\nb\n\nc]</>" },
        ReadCase { "blank_text_kept", "<a>  <b/> </a>", true, "", 0, "<a>T[  ]<b></>T[ ]</>" },
        ReadCase { "comment_outside_root_dropped", "<!--c--><a/>", true, "", 0, "<a></>" },
        ReadCase { "processing_instruction_is_text", "<a><?pi x?></a>", true, "", 0,
                   "<a>T[ x?>]</>" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XMLReader, DeclarationDoctypeAndLines)
{
    XMLDocument doc;
    ASSERT_TRUE(doc.parse("<?xml version=\"1.0\" encoding='UTF-8'?>\n<!DOCTYPE Tamsolin_Settings_File>\n"
                          "<settings>\n  <setting name=\"a\"/>\n\n  <x/>\n</settings>\n"));
    EXPECT_EQ(doc.version(), "1.0");
    EXPECT_EQ(doc.encoding(), "UTF-8");
    EXPECT_EQ(doc.doctype(), "Tamsolin_Settings_File");
    ASSERT_TRUE(doc.root());
    EXPECT_EQ(doc.root()->line, 2);
    EXPECT_EQ(doc.root()->firstChild()->line, 3);
    EXPECT_EQ(doc.root()->firstChild()->nextSibling()->line, 5);

    XMLDocument withId;
    // A doctype with more than a name parses without error, but its name is not taken over.
    ASSERT_TRUE(withId.parse("<!DOCTYPE html SYSTEM \"x\"><a/>"));
    EXPECT_TRUE(withId.doctype().isNull());
}

TEST(XMLReader, WithoutKeepTextOnlyCDataStays)
{
    // The text inside b goes too, so b ends up empty, while the CDATA section stays in its place.
    XMLDocument doc(false);
    ASSERT_TRUE(doc.parse("<a>text<!--c--><![CDATA[d]]><b>t</b></a>"));
    EXPECT_EQ(describe(doc.root()), "<a>D[d]<b></></>");
}

TEST(XMLReader, WriteThenReadKeepsEveryByte)
{
    QByteArray all;
    // Starts at 1, leaving out the zero byte. The rest includes CR, which as a plain byte in text
    // would be read back as a line feed, and high bytes in an order that is not valid UTF-8, so
    // both sides must work on bytes and not on characters.
    for (int i = 1; i < 256; ++i)
        all += char(i);
    XMLDocument doc(true);
    auto *root = new XMLElement("r");
    root->setAttribute("v", all);
    root->appendChild(new XMLData(all));
    doc.setRoot(root);
    XMLDocument back(true);
    ASSERT_TRUE(back.parse(writeToBytes(doc)));
    EXPECT_EQ(back.root()->attribute("v"), all);
    EXPECT_EQ(static_cast<XMLTextNode *>(back.root()->firstChild())->text(), all);
}

TEST(XMLReader, DeepNestingIsRefusedNotACrash)
{
    QByteArray deep;
    // The end tags are left out, which by itself is no error, as the unclosed_root row shows. The
    // refusal can therefore come only from the depth.
    for (int i = 0; i < XMLReader::MaxDepth + 5; ++i)
        deep += "<a>";
    XMLDocument doc;
    EXPECT_FALSE(doc.parse(deep));
    EXPECT_EQ(doc.root(), nullptr);

    QByteArray ok;
    // The same document is used again after the failure, so a parse must not carry over the error
    // of the one before it.
    for (int i = 0; i < 1000; ++i)
        ok += "<a>";
    for (int i = 0; i < 1000; ++i)
        ok += "</a>";
    EXPECT_TRUE(doc.parse(ok));
    EXPECT_NE(doc.root(), nullptr);
}

TEST(XMLDocument, LoadAndReadFromFiles)
{
    QTemporaryDir dir;
    XMLDocument doc;
    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    EXPECT_FALSE(doc.load(missing));
    int line = -1;
    EXPECT_EQ(doc.errorString(&line), "couldn't read " + QFile::encodeName(missing));
    EXPECT_EQ(line, 0);

    const QString path = dir.filePath(QStringLiteral("bom.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The UTF-8 byte order mark has to be skipped: text ahead of the first tag leaves a document
    // without a root, as the not_markup row shows.
    f.write("\xEF\xBB\xBF<r a=\"1\"/>");
    // Closed before loading, so that the bytes QFile has buffered are in the file.
    f.close();
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(describe(doc.root()), "<r a=1></>");
}

struct DoctypeCase
{
    const char *name;
    const char *content;
    const char *expected; // null for none
};

class ReadDoctypeName : public ::testing::TestWithParam<DoctypeCase> {};

TEST_P(ReadDoctypeName, ProbesTheFirstKilobyte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written as a C string, so the empty row makes an existing file of no bytes and not a missing
    // one.
    f.write(GetParam().content);
    f.close();
    // Takes the path and reads the file itself, without a document. Finding no name gives null,
    // which the test checks as such, since an empty name would not be the same.
    const QByteArray name = readDoctypeName(path);
    if (GetParam().expected)
        EXPECT_EQ(name, QByteArray(GetParam().expected));
    else
        EXPECT_TRUE(name.isNull()) << name.constData();
}

// A declaration may come before the doctype but a comment may not, and extra blanks around the
// name are skipped. A name that runs to the end of the data gives null, as nothing shows that it
// is complete.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadDoctypeName,
    ::testing::Values(
        DoctypeCase { "plain", "<!DOCTYPE Tamsolin_Solution_File>\n<solution/>", "Tamsolin_Solution_File" },
        DoctypeCase { "after_declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE  abc_1 >", "abc_1" },
        DoctypeCase { "comment_first", "<!-- x --><!DOCTYPE abc>", nullptr },
        DoctypeCase { "no_doctype", "<root/>", nullptr },
        DoctypeCase { "name_runs_to_end", "<!DOCTYPE abc", nullptr },
        DoctypeCase { "empty", "", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });
