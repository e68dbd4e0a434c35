/*
 * Builds outlines of markup, XML, device tree and C sources in an OutlineWindow and checks the
 * rows, the selection and the previews. For the formats passed to buildOutline() the rows are
 * ready when the call returns. C files go through codeEditChanged() to the installed
 * SourceAnalyzer, which the window polls from the event loop, so those tests call settle() before
 * reading rows. ListedAnalyzer supplies prepared entries, which keeps the tests independent of a
 * real parser. The fixture lends the settings a grouping value that lives in the fixture itself,
 * and takes it back at the end.
 */
#include "editortools/outlinewindow.h"

#include "common/testsupport.h"
#include "editor/codeedit.h"
#include "editortools/codeoutlinelistviewitem.h"
#include "editortools/docgenoutlinelistviewitem2.h"
#include "editortools/outlinepreview.h"
#include "editortools/registermapview.h"
#include "editortools/sourceanalyzer.h"
#include "editortools/xmloutlinelistviewitem.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/namedobjectregistry.h"
#include "settings/propertyclass.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

QString dataFile(const QString &name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/editortools/data/") + name;
}

// Holds text under a path that need not exist on disk. Tests pass buildOutline() just the path,
// and the window finds the open editor's text through it.
class OutlinewindowOpenEditor : public CodeEdit
{
public:
    OutlinewindowOpenEditor(const QString &path, const QString &text)
    {
        setText(text);
        setFileName(path);
    }
};

// Answers every request with the entries it was given, one poll later.
class ListedAnalyzer : public SourceAnalyzer
{
public:
    // Installs itself on construction, so an analyzer must exist before the window is told about a
    // C editor.
    ListedAnalyzer() { install(this); }
    void parseOutline(const QList<CodeModelBuffer> &, const QStringList &, bool, bool, bool,
                      const QString &filePath, QList<OutlineEntry> *entries) override
    {
        ++requests;
        requested = filePath;
        *entries = answer;
        // Restarts the count for each request, so a second build has to wait just as the first
        // did.
        m_polls = 0;
    }
    bool isBusy() override { return false; }
    // The first poll after a request makes the count 1 and answers no; the second makes it 2 and
    // answers yes. This keeps the build pending long enough for a test to see it.
    bool isFinished() override { return ++m_polls > 1; }
    void cancel() override { ++cancels; }
    // Files with other endings are refused, which is how the text file in a later test comes to
    // have no outline.
    bool analyses(CodeEdit *editor) const override { return editor->path().toString().endsWith(QLatin1String(".c")); }

    QList<OutlineEntry> answer;
    QString requested;
    int requests = 0;
    int cancels = 0;

private:
    int m_polls = 0;
};

// Fills the fields most rows need. Scope, qualified name, access and the like keep their defaults
// until a test sets them on the result.
OutlineEntry entry(int type, const QString &text, int line, const QString &name = {}, const QString &typeName = {})
{
    OutlineEntry result;
    result.type = type;
    result.text = text;
    result.line = line;
    result.name = name;
    result.typeName = typeName;
    return result;
}

// Walks one level and does not enter children; a null start gives an empty list.
QStringList rowTexts(Q3ListViewItem *first)
{
    QStringList texts;
    for (Q3ListViewItem *row = first; row; row = row->nextSibling())
        texts << row->text(0);
    return texts;
}

class OutlineWindowTest : public ::testing::Test
{
protected:
    OutlineWindowTest()
    {
        // The settings keep a bare pointer to a member of this fixture. It must be in place before
        // any outline is built.
        settings.groupOutlineFileScope = &fileScope;
        window.resize(400, 500);
        // Shown at once, because a hidden window drops its file on refresh instead of outlining
        // it.
        window.show();
    }
    // Runs before the members are destroyed. fileScope goes before settings, so without this the
    // settings would briefly point to a dead value.
    ~OutlineWindowTest() override { settings.groupOutlineFileScope = nullptr; }

    // Lets the window poll the analyzer until its build is done.
    void settle()
    {
        // Stops after 20 rounds, so a build that never finishes fails the test's checks instead of
        // hanging it.
        for (int i = 0; i < 20 && window.parsePending(); ++i)
            QCoreApplication::processEvents();
        // One more round delivers whatever the final poll left in the queue.
        QCoreApplication::processEvents();
    }
    Q3ListViewItem *top() const { return window.structureView()->firstChild(); }

    EnvironmentSettings settings;
    PropertyClass fileScopeClass { QStringLiteral("Environment/Outline/Group File Scope"), QStringLiteral("(Internal)"),
                                   QString(), QString(), QString(), PropertyClass::BooleanDefault(true), 0 };
    // Refers to the class above and so has to be declared after it. Its default is true: grouping
    // is on unless a test turns it off.
    EnvironmentPropertyValue fileScope { &fileScopeClass, 0 };
    OutlineWindow window;
};

} // namespace

TEST_F(OutlineWindowTest, MarkupSplitsNestBetweenContentsDownAndUp)
{
    window.buildOutline(Path(dataFile("guide.dg")), true);
    ASSERT_EQ(rowTexts(top()), QStringList({ "A", "C" }));
    Q3ListViewItem *a = top();
    // The contents of A: the split B, and the sections, each put first.
    EXPECT_EQ(rowTexts(a->firstChild()), QStringList({ "Second", "First", "B" }));
    // B comes first in the file yet is the last child, since the sections are put in front of it.
    auto *b = static_cast<DocGenOutlineListViewItem2 *>(a->lastChild());
    EXPECT_EQ(b->kind, DocGenOutlineListViewItem2::Split);
    EXPECT_EQ(rowTexts(b->firstChild()), QStringList({ "Do it" }));
    EXPECT_EQ(rowTexts(a->nextSibling()->firstChild()), QStringList({ "Deep" }));

    QSignalSpy locate(&window, &OutlineWindow::locateBookmark);
    // Each double click emits locateBookmark once, with the target as first argument and the row's
    // text as second for a split.
    window.doubleClicked(a);
    window.doubleClicked(a->firstChild());
    ASSERT_EQ(locate.size(), 2);
    // A split goes to the line after its command (the command is line 1).
    EXPECT_EQ(locate[0][0].value<Bookmark>().line(), 2);
    EXPECT_EQ(locate[0][1].toString(), "A");
    // A section goes to its own line (line 4).
    EXPECT_EQ(locate[1][0].value<Bookmark>().line(), 4);
}

TEST_F(OutlineWindowTest, MemoryMapLaysOutRegisterCellsAndFollowsTheCaret)
{
    OutlinewindowOpenEditor editor(dataFile("board.xml"), QString::fromUtf8(testsupport::readFile(dataFile("board.xml"))));
    // Set before the build, because the build also chooses the row to mark from the caret.
    editor.setCaret({ 5, 0 });
    window.buildOutline(editor.path(), true);
    EXPECT_EQ(window.currentPreview(), window.registerMapView());
    const QList<RegisterMapRecord> &records = window.registerMapView()->records();
    ASSERT_EQ(records.size(), 2);
    const RegisterMapRecord &ctrl = records[0];
    EXPECT_EQ(ctrl.name, "CTRL");
    EXPECT_EQ(ctrl.access, "ReadOnly");
    EXPECT_EQ(ctrl.bits, 16);
    // Each pair is a first bit and a width. The widths 4, 4, 1 and 7 add up to 16, so the cells
    // cover the register without gap or overlap.
    EXPECT_EQ(ctrl.cells(), (QList<QPair<int, int>>{ { 0, 4 }, { 4, 4 }, { 8, 1 }, { 9, 7 } }));
    // The width of a bit depends on the size of the register: 16 bits at 60 and 32 bits at 30 both
    // make a row 960 wide.
    EXPECT_EQ(ctrl.cellWidth, 60);
    // Labels are looked up by first bit and not by position in the list of cells: 8 names the
    // third cell.
    EXPECT_EQ(ctrl.labels[8], "EN");
    // No size: a whole word, read and write.
    EXPECT_EQ(records[1].bits, 32);
    EXPECT_EQ(records[1].access, "Read/Write");
    EXPECT_EQ(records[1].cellWidth, 30);
    EXPECT_GT(records[1].y, ctrl.y + ctrl.rowHeight);

    // The caret in the register's first field marks that field's row.
    auto *selected = dynamic_cast<XMLOutlineListViewItem *>(window.structureView()->selectedItem());
    ASSERT_NE(selected, nullptr);
    // The row keeps the element's tag in nodeText and the name given to the field in regName.
    EXPECT_EQ(selected->nodeText, "BitField");
    EXPECT_TRUE(selected->isBold());
    EXPECT_EQ(selected->regName, "MODE");
}

TEST_F(OutlineWindowTest, XmlSummaryKeepsAttributeOrderAndRowsComeByName)
{
    OutlinewindowOpenEditor editor(dataFile("page.html"), QString::fromUtf8(testsupport::readFile(dataFile("page.html"))));
    window.buildOutline(editor.path(), true);
    EXPECT_TRUE(window.htmlPreview()->html().contains("<h1>Title</h1>"));
    auto *html = dynamic_cast<XMLOutlineListViewItem *>(top());
    ASSERT_NE(html, nullptr);
    Q3ListViewItem *comment = html->firstChild();
    EXPECT_EQ(comment->text(0), "The page's heading");
    // Comments are drawn in grey; the check on the html row shows that the colour is not simply
    // that of every row.
    EXPECT_EQ(static_cast<XMLOutlineListViewItem *>(comment)->textColor(0), QColor(128, 128, 128));
    EXPECT_NE(html->textColor(0), QColor(128, 128, 128));
    auto *body = dynamic_cast<XMLOutlineListViewItem *>(comment->nextSibling());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->summary, "b=\"1\" a=\"2\" Title Some bold text");
    // The first two children are skipped to reach the attributes. They come sorted by name, a
    // before b, while the summary above keeps the order of the source, b before a.
    EXPECT_EQ(rowTexts(body->firstChild()).mid(2), QStringList({ "a=2", "b=1" }));
    // A closed row adds its summary to the tag, standing in for the children it hides; once open,
    // it shows the tag alone.
    body->setOpen(false);
    EXPECT_EQ(body->text(0), "body b=\"1\" a=\"2\" Title Some bold text");
    body->setOpen(true);
    EXPECT_EQ(body->text(0), "body");
    EXPECT_EQ(body->pixmap(0), containerElementPixmap());
    EXPECT_EQ(static_cast<XMLOutlineListViewItem *>(body->firstChild())->pixmap(0), headingPixmap());
}

TEST_F(OutlineWindowTest, ForgedRegisterSizesStayWithinOneWordAndBrokenXmlShowsNothing)
{
    // The sizes and the second start do not fit a signed 32-bit integer, and the first start is
    // negative. The register must still end up as one word of 32 bits, here with a single cell.
    OutlinewindowOpenEditor map("/boards/forged.xml",
                   "<Processor><Register name=\"R\" size=\"999999999999\">"
                   "<Field name=\"F\" start=\"-5\" size=\"99999999999\"/>"
                   "<Field name=\"G\" start=\"4294967295\" size=\"3\"/></Register></Processor>");
    window.buildOutline(map.path(), true);
    ASSERT_EQ(window.registerMapView()->records().size(), 1);
    const RegisterMapRecord &record = window.registerMapView()->records().first();
    EXPECT_EQ(record.bits, 32);
    EXPECT_EQ(record.cells().size(), 1);

    // The attribute's quote is never closed. The rows of the map built just before must go as
    // well, so the tree ends up empty.
    OutlinewindowOpenEditor broken("/boards/broken.xml", "<a><b attr=\"1></a");
    window.buildOutline(broken.path(), true);
    EXPECT_EQ(top(), nullptr);
}

TEST_F(OutlineWindowTest, CompiledDeviceTreeBecomesElementsWithProperties)
{
    window.buildOutline(Path(dataFile("board.dts_compiled")), true);
    auto *root = dynamic_cast<XMLOutlineListViewItem *>(top());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->nodeText, "/");
    // Device tree nodes use the same row class as XML; plainXml tells them apart, and they get the
    // general element picture.
    EXPECT_FALSE(root->plainXml);
    EXPECT_EQ(root->pixmap(0), elementPixmap());
    EXPECT_EQ(rowTexts(root->firstChild()).size(), 3);
    auto *cpus = static_cast<XMLOutlineListViewItem *>(root->firstChild());
    EXPECT_EQ(cpus->nodeText, "cpus");
    auto *cpu = static_cast<XMLOutlineListViewItem *>(cpus->firstChild());
    EXPECT_EQ(cpu->nodeText, "cpu@0");
    EXPECT_EQ(cpu->line, 5);
    // Properties become child rows of the form name=value, with strings in quotes and cell values
    // in angle brackets.
    EXPECT_EQ(rowTexts(cpu->firstChild()), QStringList({ "compatible=\"arm,cortex-m4\"", "reg=<0x0>" }));
    EXPECT_EQ(static_cast<XMLOutlineListViewItem *>(cpus->nextSibling())->nodeText, "memory@20000000");
}

TEST_F(OutlineWindowTest, CodeRowsGroupFileScopeVariablesAndMarkTheFunctionAboveTheCaret)
{
    ListedAnalyzer analyzer;
    OutlineEntry f = entry(OutlineEntry::Function, "f(int a, char *b)", 3, "f", "int");
    f.qualifiedName = "f";
    f.documentation = "<p>Adds.</p>";
    // The parameters follow the function they belong to and add no rows at the top level.
    analyzer.answer = { entry(OutlineEntry::Variable, "count", 1), entry(OutlineEntry::Variable, "total", 2), f,
                        entry(OutlineEntry::Parameter, "a", 3, "a", "int"),
                        entry(OutlineEntry::Parameter, "b", 3, "b", "char *"),
                        entry(OutlineEntry::Function, "g(void)", 9, "g", "void") };
    OutlinewindowOpenEditor editor("/src/main.c", QString("\n").repeated(12));
    editor.setCaret({ 6, 0 });
    window.codeEditChanged(&editor);
    EXPECT_TRUE(window.parsePending());
    settle();
    EXPECT_EQ(analyzer.requests, 1);
    EXPECT_EQ(analyzer.requested, "/src/main.c");
    ASSERT_EQ(rowTexts(top()), QStringList({ "File scope variables", "f(int a, char *b)", "g(void)" }));
    EXPECT_EQ(rowTexts(top()->firstChild()), QStringList({ "count", "total" }));

    auto *function = static_cast<CodeOutlineListViewItem *>(top()->nextSibling());
    // Each further parameter starts a new line, indented by six spaces, the length of "int f(", so
    // that it lines up with the first.
    EXPECT_EQ(function->signatureHtml(), "<pre>int f(int a,\n      char *b);</pre>");
    EXPECT_TRUE(function->isBold());
    EXPECT_EQ(window.structureView()->selectedItem(), function);
    EXPECT_FALSE(static_cast<CodeOutlineListViewItem *>(function->nextSibling())->isBold());
    // The preview shows the marked function without a click: its signature followed by its
    // documentation.
    EXPECT_EQ(window.htmlPreview()->html(), "<pre>int f(int a,\n      char *b);</pre><p>Adds.</p>");

    // A text file has no outline; coming back asks again.
    OutlinewindowOpenEditor notes("/src/notes.txt", "plain\n");
    // The analyzer refuses this editor, so the old rows are cleared and no request is made. The
    // count of 2 further down therefore comes from returning to the C file, whose rows are built
    // anew.
    window.codeEditChanged(&notes);
    EXPECT_EQ(top(), nullptr);
    window.codeEditChanged(&editor);
    settle();
    EXPECT_EQ(analyzer.requests, 2);
    EXPECT_NE(top(), nullptr);
}

TEST_F(OutlineWindowTest, ScopesHoldTheirMembersAndDefinesGatherIntoOneGroup)
{
    PropertyClass definesClass { QStringLiteral("Environment/Outline/Group Defines"), QStringLiteral("(Internal)"),
                                 QString(), QString(), QString(), PropertyClass::BooleanDefault(true), 0 };
    EnvironmentPropertyValue defines { &definesClass, 0 };
    // Points to a local value, so it has to be taken back before this test returns.
    settings.groupOutlineDefines = &defines;
    ListedAnalyzer analyzer;
    OutlineEntry space = entry(OutlineEntry::Namespace, "namespace hw", 3, "hw");
    space.qualifiedName = "hw";
    space.hasBody = true;
    OutlineEntry count = entry(OutlineEntry::Variable, "int count", 4);
    // A scope names the qualifiedName of its container. That puts count under hw, and baud under
    // hw::Uart two levels down.
    count.scope = "hw";
    OutlineEntry uart = entry(OutlineEntry::StructType, "struct Uart", 5, "Uart");
    uart.scope = "hw";
    uart.qualifiedName = "hw::Uart";
    uart.hasBody = true;
    OutlineEntry baud = entry(OutlineEntry::Member, "int baud", 6);
    baud.scope = "hw::Uart";
    baud.access = OutlineEntry::Private;
    analyzer.answer = { entry(OutlineEntry::Define, "A", 1), entry(OutlineEntry::Define, "B", 2), space, count,
                        uart, baud, entry(OutlineEntry::Function, "main()", 9) };
    OutlinewindowOpenEditor editor("/src/hw.c", QString("\n").repeated(10));
    window.codeEditChanged(&editor);
    settle();
    // Cleared as soon as the rows exist and before the first ASSERT, which could leave the test
    // early with the settings still pointing to a local.
    settings.groupOutlineDefines = nullptr;

    // The variable count has a scope, so no group for file scope variables appears although that
    // grouping is on.
    ASSERT_EQ(rowTexts(top()), QStringList({ "#defines", "namespace hw", "main()" }));
    // The group of defines starts closed, while the namespace starts open to show its members.
    EXPECT_FALSE(top()->isOpen());
    EXPECT_EQ(rowTexts(top()->firstChild()), QStringList({ "A", "B" }));
    auto *ns = static_cast<CodeOutlineListViewItem *>(top()->nextSibling());
    EXPECT_TRUE(ns->isOpen());
    EXPECT_EQ(ns->contents(), "hw");
    EXPECT_EQ(rowTexts(ns->firstChild()), QStringList({ "int count", "struct Uart" }));
    Q3ListViewItem *members = ns->firstChild()->nextSibling()->firstChild();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->text(0), "int baud");
    // The picture follows the entry's access as well as its type.
    EXPECT_EQ(members->pixmap(0), privateVariablePixmap());
}

TEST_F(OutlineWindowTest, GroupingOffKeepsVariablesAtTheTopLevel)
{
    // Changed before the editor is announced, since the setting takes effect while the rows are
    // built.
    fileScope.setValue(QStringLiteral("No"));
    ListedAnalyzer analyzer;
    analyzer.answer = { entry(OutlineEntry::Variable, "count", 1), entry(OutlineEntry::Variable, "total", 2) };
    OutlinewindowOpenEditor editor("/src/vars.c", "int count;\nint total;\n");
    window.codeEditChanged(&editor);
    settle();
    EXPECT_EQ(rowTexts(top()), QStringList({ "count", "total" }));
}

TEST_F(OutlineWindowTest, HiddenWindowForgetsItsFileAndIsRegistered)
{
    EXPECT_EQ(NamedObjectRegistry::lookupObject("OutlineWindow"), &window);
    window.buildOutline(Path(dataFile("guide.dg")), true);
    EXPECT_NE(top(), nullptr);
    window.hide();
    // With the window hidden, a refresh clears both the path and the rows instead of building the
    // outline again.
    window.refresh();
    EXPECT_TRUE(window.path().isEmpty());
    EXPECT_EQ(top(), nullptr);
}
