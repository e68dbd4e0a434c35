// Every dialog of the library, driven by keys alone: Tab and Shift+Tab visit
// every enabled control once, each way in the other's order; Return from a
// control without a Return of its own presses the default button; Escape
// cancels without accepting anything; every mnemonic moves the focus to its
// field; no two buttons share a text.
//
// The table lists the dialogs by class. A dialog class added to the library
// and left out of the table fails the first test, so that it joins.
#include "common/dialogkeys.h"
#include "common/findoptions.h"
#include "common/testsupport.h"

#include "binaryedit/binaryeditpastedialog.h"
#include "debugviews/debuglocatedialog.h"
#include "debugviews/debugsearchpathdialog.h"
#include "debugviews/expressionbreakpointdialog.h"
#include "debugviews/quickwatchdialog.h"
#include "debugviews/sourcecodebreakpointdialog.h"
#include "editortools/bookmarkeditdialog.h"
#include "editor/codeedit.h"
#include "editortools/codeeditfinddialog.h"
#include "editortools/diffdialog.h"
#include "editortools/finddialog.h"
#include "editortools/findfilesdialog.h"
#include "foundation/bookmark.h"
#include "foundation/pathmap.h"
#include "gui/fontdialog.h"
#include "gui/zorvanmessagebox.h"
#include "ide/zorvanchooserdialog.h"
#include "debugviews/comporteditor.h"
#include "projectwindow/javascriptpropertyeditor.h"
#include "gui/pagedialog.h"
#include "gui/pagesetupdialog.h"
#include "gui/qt3/q3listbox.h"
#include "gui/qt3/q3listview.h"
#include "gui/textlog/findinterface.h"
#include "gui/wellknownlocation.h"
#include "gui/zorvancheckmessagebox.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanprogressdialog.h"
#include "help/helpprogressdialog.h"
#include "mainwindow/aboutdialog.h"
#include "mainwindow/keyboardmapdialog.h"
#include "projectwindow/cmakelistsdialog.h"
#include "projectwindow/dtseditdialog.h"
#include "projectwindow/enumerationeditor.h"
#include "projectwindow/environmentoptionsdialog.h"
#include "projectwindow/filesystemlocationeditor.h"
#include "projectwindow/halvorinimportprojectdialog.h"
#include "projectwindow/integereditor.h"
#include "projectwindow/newfiledialog.h"
#include "projectwindow/newfolderdialog.h"
#include "projectwindow/newprojectdialog.h"
#include "projectwindow/projectopendialog.h"
#include "projectwindow/projecttemplatechooserdialog.h"
#include "project/projecttemplates.h"
#include "projectwindow/stringeditor.h"
#include "projectwindow/stringlistpropertyeditor.h"
#include "projectwindow/vcsrecords.h"
#include "settings/propertyclass.h"
#include "sourcecontrol/sourcecodecontrolmultidialog.h"
#include "sourcecontrol/sourcecodecontrolsettingsdialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// What a dialog needs around it: the environment's options in a temporary
// folder.
struct World
{
    // Declared first, so the temporary folder and its options are there before the members below
    // and outlast them. The editors in the table receive plain pointers to the values held here,
    // so a World has to outlive the dialogs opened with it.
    testsupport::FindOptions env;
    testsupport::TestOption text { QStringLiteral("Keys/Text") };
    testsupport::TestOption number { QStringLiteral("Keys/Number"), PropertyClass::Integer };
    testsupport::TestOption folder { QStringLiteral("Keys/Folder"), PropertyClass::Text };
    testsupport::TestOption port { QStringLiteral("Keys/Port"), PropertyClass::SerialPort };
    // Keeps the objects that a dialog refers to but does not get ownership of. A new opening
    // replaces them, which destroys the previous ones, so the earlier dialog must be gone by then.
    std::unique_ptr<CodeEdit> editor;
    std::unique_ptr<ProjectTemplates> templates;
};

// The least a FindDialog can be given to search in: every search reports that nothing was found.
class NoFind : public FindInterface
{
public:
    bool search(const QRegularExpression &, bool, bool) override { return false; }
};

// One dialog under test. The class name must equal the one in the meta-object, which open()
// compares, and it also becomes the suffix of the test names.
struct DialogRow
{
    const char *className;
    // Called again for each opening, several times within one test, so it has to build a fresh
    // dialog every time and cannot hand out a shared one.
    std::function<std::unique_ptr<QDialog>(World &)> make;
    // Controls (by object or class name) whose Return is their own, with why.
    std::set<QString> ownReturn = {};
};

// GoogleTest finds this by its name and prints the class in failure messages instead of the raw
// bytes of the row.
void PrintTo(const DialogRow &row, std::ostream *out)
{
    *out << row.className;
}

const QString DtsTree = QStringLiteral("/dts-v1/;\n/ {\n    model = \"board\";\n"
                                       "    soc {\n        status = \"okay\";\n    };\n};\n");

// A property editor as its caller makes it: built, then laid out.
template <typename Editor> std::unique_ptr<QDialog> built(PropertyValue *value, bool withMacros)
{
    // The result converts to a pointer to QDialog on return, and deleting through it is sound
    // because QDialog's destructor is virtual.
    auto editor = std::make_unique<Editor>(value);
    editor->buildDialog(withMacros);
    return editor;
}

// At file scope because the dialogs are given only its address; the same holds for the bookmark
// below.
NoFind noFind;
Bookmark aBookmark(QStringLiteral("/a.c"), 3, -1, QStringLiteral("Title"));

const std::vector<DialogRow> &dialogTable()
{
    // Built once on first use. Both the completeness test and the parameterised tests read it, so
    // a new row is covered by all of them without further registration.
    static const std::vector<DialogRow> table {
        { "ZorvanDialog",
            [](World &) {
                auto dialog = std::make_unique<ZorvanDialog>(nullptr, "plain");
                // The flags mark which button Return presses and which one Escape presses, the two
                // things the key tests look for.
                dialog->createButtons(ZorvanDialog::Ok | ZorvanDialog::DefaultButton,
                    ZorvanDialog::Cancel | ZorvanDialog::EscapeButton);
                return dialog;
            } },
        { "ZorvanMessageBox",
          [](World &) {
              ZorvanMessageBox *box = ZorvanMessageBox::showModeless(
                      nullptr, 2, nullptr, QStringLiteral("Save"), QStringLiteral("Save changes?"),
                      QStringLiteral("The file was changed."),
                      ZorvanDialog::Yes | ZorvanDialog::DefaultButton, ZorvanDialog::No,
                      ZorvanDialog::Cancel | ZorvanDialog::EscapeButton);
              // Owned here rather than deleted when it closes.
              QObject::disconnect(box, &QDialog::finished, box, nullptr);
              // showModeless() has already shown the box; it is hidden again so that open() shows
              // and activates it like any other row.
              box->hide();
              return std::unique_ptr<QDialog>(box);
          } },
        { "ZorvanChooserDialog",
          [](World &) {
              return std::make_unique<ZorvanChooserDialog>(
                      QList<ProductChoice> { { "Halvorin", Version(4, 2, 1) },
                                             { "Halvorin Pro", Version(5, 0) } },
                      2);
          } },
        { "AboutDialog", [](World &) { return std::make_unique<AboutDialog>(); } },
        { "ZorvanCheckMessageBox",
            [](World &) {
                return std::make_unique<ZorvanCheckMessageBox>(nullptr, QStringLiteral("Overwrite"),
                    QStringLiteral("Overwrite the file?"), QPixmap(), 0x133,
                    ZorvanCheckMessageBox::Yes);
            } },
        { "NewFileDialog",
            [](World &) { return std::make_unique<NewFileDialog>(nullptr, nullptr); } },
        { "ZorvanProgressDialog",
            [](World &) {
                return std::make_unique<ZorvanProgressDialog>(QStringLiteral("Working"));
            } },
        { "HelpProgressDialog", [](World &) { return std::make_unique<HelpProgressDialog>(); } },
        { "BinaryEditPasteDialog",
            [](World &) {
                // Static because the dialog gets its address, which must stay valid after this
                // function has returned.
                static QString choice;
                return std::make_unique<BinaryEditPasteDialog>(
                    nullptr, "paste", QStringList { "Text", "Hexadecimal" }, &choice);
            } },
        { "SourceCodeControlSettingsDialog",
            [](World &) {
                return std::make_unique<SourceCodeControlSettingsDialog>(
                    nullptr, QStringLiteral("git"), SourceControlLogin());
            } },
        { "FindDialog", [](World &) { return std::make_unique<FindDialog>(&noFind, nullptr); } },
        { "CodeEditFindDialog",
          [](World &w) {
              // In replace mode: the find dialog's controls and the replace ones.
              w.editor = std::make_unique<CodeEdit>();
              // The editor was stored in the World first, since the dialog receives only a plain
              // pointer to it.
              return std::make_unique<CodeEditFindDialog>(w.editor.get(), true, nullptr);
          } },
        { "ProjectTemplateChooserDialog",
          [](World &w) {
              // The file has to exist before ProjectTemplates is constructed from its path. It
              // goes into the temporary folder of the World, so each opening may write it anew.
              const QString file = testsupport::writeFile(
                      w.env.dir.filePath(QStringLiteral("templates.xml")),
                      "<templates><project template_name=\"Blinky\" description=\"Blinks\"/>"
                      "<project template_name=\"Console\" description=\"Prints\"/></templates>");
              w.templates = std::make_unique<ProjectTemplates>(file);
              return std::make_unique<ProjectTemplateChooserDialog>(
                      nullptr, *w.templates, QStringLiteral("app"), QString(),
                      w.templates->nonEmptyNames());
          },
          // Return in the chooser's field chooses its row, which ends the
          // dialog as OK does.
          { QStringLiteral("ZorvanLineEdit") } },
        { "SourceCodeControlMultiDialog",
          [](World &) {
              // Commit, with its comment and the setting to keep.
              return std::make_unique<SourceCodeControlMultiDialog>(nullptr, 0, true);
          } },
        { "FindFilesDialog", [](World &) { return std::make_unique<FindFilesDialog>(); } },
        { "BookmarkEditDialog",
            [](World &) { return std::make_unique<BookmarkEditDialog>(nullptr, &aBookmark); } },
        { "DiffDialog",
            [](World &) {
                // The sides share their first line and differ in the second, so the dialog has
                // both an equal and a changed line to show.
                return std::make_unique<DiffDialog>(nullptr, QStringLiteral("left"),
                    QStringList { "a", "b" }, QStringLiteral("right"), QStringList { "a", "c" },
                    QStringLiteral("Diff"));
            } },
        { "DebugLocateDialog", [](World &) { return std::make_unique<DebugLocateDialog>(); } },
        { "DebugSearchPathDialog",
            [](World &) {
                return std::make_unique<DebugSearchPathDialog>(
                    QStringList { "/usr/src" }, QStringList { "../common" }, PathMap(), false);
            } },
        { "QuickWatchDialog",
            [](World &) {
                return std::make_unique<QuickWatchDialog>(
                    nullptr, QStringLiteral("/src/main.c"), 12);
            },
            // Return evaluates the typed expression.
            { QStringLiteral("quick-watch-expression-edit:flat") } },
        { "ExpressionBreakpointDialog",
            [](World &) { return std::make_unique<ExpressionBreakpointDialog>(nullptr, false); } },
        { "SourceCodeBreakpointDialog",
            [](World &) { return std::make_unique<SourceCodeBreakpointDialog>(nullptr); } },
        { "KeyboardMapDialog", [](World &) { return std::make_unique<KeyboardMapDialog>(); } },
        { "FontDialog", [](World &) { return std::make_unique<FontDialog>(false); } },
        { "PageSetupDialog", [](World &) { return std::make_unique<PageSetupDialog>(); } },
        { "CMakeListsDialog",
            [](World &) {
                return std::make_unique<CMakeListsDialog>(
                    nullptr, QStringList { "A=1" }, QStringList { "inc" }, QStringList());
            } },
        { "DTSEditDialog",
            [](World &) { return std::make_unique<DTSEditDialog>(nullptr, DtsTree, QString()); } },
        { "HalvorinImportProjectDialog",
            [](World &) { return std::make_unique<HalvorinImportProjectDialog>(); } },
        { "NewFolderDialog", [](World &) { return std::make_unique<NewFolderDialog>(); } },
        { "NewProjectDialog",
            [](World &) {
                return std::make_unique<NewProjectDialog>(
                    nullptr, QList<NewProjectDialog::Entry>());
            } },
        { "EnvironmentOptionsDialog",
            [](World &) { return std::make_unique<EnvironmentOptionsDialog>(); } },
        { "SimplePropertiesDialog",
            [](World &w) {
                // Three values of different options, among them one of integer class, so that the
                // page is not made of a single repeated editor.
                return std::make_unique<SimplePropertiesDialog>(QStringLiteral("Properties"),
                    nullptr,
                    QList<PropertyValue *> {
                        &w.text.value, &w.number.value, &w.env.matchCase.value });
            } },
        { "StringEditor", [](World &w) { return std::make_unique<StringEditor>(&w.text.value); } },
        { "IntegerEditor", [](World &w) { return built<IntegerEditor>(&w.number.value, false); } },
        { "FileSystemLocationEditor",
            [](World &w) { return built<FileSystemLocationEditor>(&w.folder.value, true); } },
        { "StringListPropertyEditor",
            [](World &w) { return built<StringListPropertyEditor>(&w.text.value, true); } },
        { "JavaScriptPropertyEditor",
          [](World &w) { return built<JavaScriptPropertyEditor>(&w.text.value, false); } },
        { "COMPortEditor", [](World &w) { return built<COMPortEditor>(&w.port.value, false); } },
        { "EnumerationEditor",
            [](World &w) { return built<EnumerationEditor>(&w.env.matchCase.value, false); } },
        { "ProjectOpenDialog",
            [](World &) {
                return std::make_unique<ProjectOpenDialog>(nullptr, WellKnownLocation::Computer);
            } },
    };
    return table;
}

// Dialog classes of the library that the table does not open yet, each with
// the reason; the first test keeps this list and the library in step.
const std::map<QString, QString> &notInTable()
{
    // Only the names are compared by the first test; the reasons are for the reader. That test
    // accepts a class listed here or in the table, so take an entry out by hand once its dialog
    // has a row.
    static const std::map<QString, QString> classes {
        { "PageDialog", "a base: its pages come from the subclasses in the table" },
        { "PropertyEditor", "a base: the editors in the table build on it" },
        { "CheckListEditor", "a base of the check-list editors" },
        { "BreakpointDialog", "a base: both breakpoint dialogs are in the table" },
        { "ZorvanWizard", "a base: New Project is in the table" },
        { "BatchBuildConfigurationsEditor", "needs a loaded solution, not yet opened here" },
        { "InheritedConfigurationEditor", "needs a loaded solution, not yet opened here" },
        { "ProjectDependencyEditor", "needs a loaded solution, not yet opened here" },
        { "ConfigurationEditor", "needs a loaded solution, not yet opened here" },
        { "PropertyListDialog", "needs a loaded solution, not yet opened here" },
        { "TargetSelectionDialog", "needs a device list, not yet opened here" },
        { "DynamicFolderEditor", "not yet opened here" },
        { "ExtendedEnumerationEditor", "not yet opened here" },
        { "PropertiesChooserDialog", "not yet opened here" },
        { "BinaryEditFindDialog", "needs a binary editor, not yet opened here" },
        { "BinaryEditGotoDialog", "needs a binary editor, not yet opened here" },
        { "VerifyDiffDialog", "needs loaded files, not yet opened here" },
        { "PrintPreviewDialog", "needs a preview document, not yet opened here" },
        { "CrashReporter", "the crash reporter's own program, not yet opened here" },
        { "SourceCodeControlExplorer", "needs a source-control provider, not yet opened here" },
        { "SourceCodeControlSwitchBranchDialog",
            "needs a source-control provider, not yet opened here" },
        { "ZorvanWebViewDialog", "a web page: the web engine gives Tab back after the key, "
                                 "out of step with a walk by keys; not yet opened here" },
        { "PackageManagerDialog", "its description is a web page (see ZorvanWebViewDialog); "
                                  "not yet opened here" },
    };
    return classes;
}

// The classes of the library's headers that derive from QDialog, directly or
// through another of them.
QStringList libraryDialogClasses()
{
    // The first capture is the class and the second its first base, which must follow the colon
    // with the word public. One extra word before the name is allowed, as for an export macro:
    // "class API FooDialog : public ZorvanDialog" gives FooDialog and ZorvanDialog.
    const QRegularExpression declaration(
        QStringLiteral(R"(class\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))"));
    // Maps each class to its base. All headers are read before any chain is followed, because a
    // base may be declared in a file that comes later in the directory walk.
    std::map<QString, QString> base;
    const QString root = testsupport::sourceDir();
    const QStringList skipped { "tests", "examples", "bench", "fuzz", "build", "docs", "scripts" };
    QDirIterator it(root, { QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The first part of the relative path: gui/fontdialog.h gives "gui". A header lying
        // directly in the root gives its own file name.
        const QString top = QDir(root).relativeFilePath(path).section(QLatin1Char('/'), 0, 0);
        // The prefix test also leaves out build folders with a suffix, such as build-debug, where
        // copied or generated headers would add classes a second time.
        if (skipped.contains(top) || top.startsWith(QLatin1Char('.')) || top.startsWith("build"))
            continue;
        // The whole file is matched as one text, so a declaration broken over several lines is
        // still found.
        for (const auto &match :
            declaration.globalMatch(QString::fromUtf8(testsupport::readFile(path))))
            base[match.captured(1)] = match.captured(2);
    }
    QStringList dialogs;
    for (const auto &[name, parent] : base) {
        QString up = parent;
        // Climbs from base to base until QDialog or a class without an entry. If A derives from B
        // and B from QDialog, the steps are B, then QDialog. The count() check keeps base[up] from
        // inserting into the map being iterated, and the limit of 20 ends the loop should names
        // form a circle.
        for (int depth = 0; depth < 20 && up != QLatin1String("QDialog") && base.count(up); ++depth)
            up = base[up];
        if (up == QLatin1String("QDialog"))
            dialogs << name;
    }
    return dialogs;
}

TEST(DialogTable, EveryDialogOfTheLibraryIsInTheTable)
{
    const QStringList dialogs = libraryDialogClasses();
    // With a wrong source folder the list would be empty and the loop over it would pass without
    // checking anything, so a plausible number of classes is required first.
    ASSERT_GT(dialogs.size(), 30) << "the headers were not found under "
                                  << testsupport::sourceDir().toStdString();
    std::set<QString> listed;
    for (const DialogRow &row : dialogTable())
        listed.insert(QString::fromLatin1(row.className));
    for (const QString &name : dialogs)
        EXPECT_TRUE(listed.count(name) || notInTable().count(name))
            << name.toStdString() << " is a dialog of the library: add it to the table";
    // The other direction: an entry whose class was renamed or removed is reported too. The table
    // needs no such check, since a row for a class that no longer exists would not compile.
    for (const auto &[name, why] : notInTable())
        EXPECT_TRUE(dialogs.contains(name)) << name.toStdString() << " is no dialog of the library";
}

// ---- the keys ----

bool isTabStop(QWidget *widget, QWidget *dialog)
{
    // The mask is needed because a focus policy is a set of bits: StrongFocus contains TabFocus,
    // ClickFocus does not. A widget with a focus proxy is left out, as the proxy is the one that
    // receives the focus. The window check drops children that are windows of their own, and
    // isVisibleTo() drops those on hidden pages.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy()
        && widget->isEnabled() && (widget == dialog || widget->isVisibleTo(dialog))
        && widget->window() == dialog;
}

// The controls a Tab walk must visit, in no order.
std::set<QWidget *> tabStops(QWidget *dialog)
{
    std::set<QWidget *> stops;
    // A dialog that accepts Tab itself fails the walk test either way: as a stop never reached, or
    // as one that was visited.
    if (isTabStop(dialog, dialog))
        stops.insert(dialog);
    for (QWidget *widget : dialog->findChildren<QWidget *>())
        if (isTabStop(widget, dialog))
            stops.insert(widget);
    return stops;
}

QString textOf(const QString &withMnemonic)
{
    // Doubled ampersands are parked as a control character while the single ones are removed, then
    // come back as one. "Save && &Close" becomes "Save & Close".
    QString text = withMnemonic;
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(u'&')
        .replace(u'\x01', u'&');
}

// The mnemonic letter of a text, null when it has none.
QChar mnemonicOf(const QString &text)
{
    // Stops one short of the end, so a trailing ampersand counts as no mnemonic.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            // Together with the loop's own step this passes both ampersands of an escaped pair: in
            // "R&&D &Name" the pair is skipped and the result is N.
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

// A ZorvanDialog is asked for its own default first. Other dialogs, and one whose index yields no
// button, fall back to the first visible button marked as default; null means there is none.
QPushButton *defaultButton(QDialog *dialog)
{
    if (auto *zorvan = qobject_cast<ZorvanDialog *>(dialog))
        if (QPushButton *button = zorvan->button(zorvan->defaultButtonIndex()))
            return button;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisibleTo(dialog))
            return button;
    return nullptr;
}

// Tells which controls may keep Return from the default button. Editable text fields use it for a
// new line, while read-only ones are expected to let it through. The lists answer for themselves,
// and a list that declines is still looked up in the row.
bool ownsReturn(QWidget *control, const DialogRow &row)
{
    if (qobject_cast<QPushButton *>(control))
        return true; // presses itself
    if (auto *text = qobject_cast<QTextEdit *>(control))
        return !text->isReadOnly();
    if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        return !text->isReadOnly();
    if (auto *list = qobject_cast<Q3ListView *>(control))
        if (list->takesReturn())
            return true;
    if (auto *box = qobject_cast<Q3ListBox *>(control))
        if (box->takesReturn())
            return true;
    // Either name will do: the find expression of QuickWatchDialog is listed by object name, the
    // chooser's field by class name. The class must match exactly, a base class is not considered.
    return row.ownReturn.count(control->objectName()) > 0
            || row.ownReturn.count(QString::fromLatin1(control->metaObject()->className())) > 0;
}

class DialogKeys : public ::testing::TestWithParam<DialogRow>
{
protected:
    // Builds the row's dialog and makes it active, so that keys and focus go to it. A test that
    // calls this repeatedly has to destroy each dialog before the next call, because the row may
    // replace what the World holds.
    std::unique_ptr<QDialog> open()
    {
        std::unique_ptr<QDialog> dialog = GetParam().make(world);
        // A row whose name and dialog disagree would satisfy the completeness test for a class
        // that is never opened.
        EXPECT_STREQ(dialog->metaObject()->className(), GetParam().className);
        dialogkeys::showActive(dialog.get());
        return dialog;
    }
    // A member of the fixture, so it is still alive when the dialogs, locals of the test bodies,
    // are destroyed.
    World world;
};

TEST_P(DialogKeys, TabAndShiftTabVisitEveryControlOnce)
{
    std::unique_ptr<QDialog> dialog = open();
    ASSERT_NE(dialogkeys::focus(), nullptr) << "nothing has the focus at the start";
    const std::set<QWidget *> stops = tabStops(dialog.get());
    const QList<QWidget *> forward = dialogkeys::tabWalk(dialog.get(), true);
    const std::string walked
        = dialogkeys::describeAll(forward).join(QStringLiteral(" > ")).toStdString();
    const std::set<QWidget *> visited(forward.begin(), forward.end());
    // The set drops repeats, so it is smaller than the list exactly when a control was visited
    // more than once.
    EXPECT_EQ(visited.size(), size_t(forward.size())) << "visited twice: " << walked;
    for (QWidget *stop : stops)
        EXPECT_TRUE(visited.count(stop))
            << "Tab never reaches " << dialogkeys::describe(stop).toStdString()
            << "; walked: " << walked;
    // With the loop above this makes the two sets equal: no stop is missed, and the walk halts
    // nowhere else.
    for (QWidget *widget : forward)
        EXPECT_TRUE(stops.count(widget))
            << "Tab stops on " << dialogkeys::describe(widget).toStdString()
            << "; walked: " << walked;
    EXPECT_FALSE(visited.count(dialog.get())) << "the dialog itself is a stop: " << walked;

    const QList<QWidget *> backward = dialogkeys::tabWalk(dialog.get(), false);
    // The way back starts on the same control and then runs from the end: A, B, C forward is
    // expected as A, C, B. Taking first() requires a walk that is not empty.
    QList<QWidget *> reversed { forward.first() };
    for (qsizetype i = forward.size() - 1; i > 0; --i)
        reversed << forward[i];
    // Compared by description rather than by pointer, so that a failure shows readable names.
    EXPECT_EQ(dialogkeys::describeAll(backward), dialogkeys::describeAll(reversed));
}

TEST_P(DialogKeys, ReturnFromEachControlPressesTheDefault)
{
    std::unique_ptr<QDialog> first = open();
    // This first opening only tells how many controls there are and whether the dialog has a
    // default button at all.
    const qsizetype count = dialogkeys::tabWalk(first.get(), true).size();
    QPushButton *main = defaultButton(first.get());
    first.reset();
    if (!main)
        GTEST_SKIP() << "no default button";
    for (qsizetype i = 0; i < count; ++i) {
        // A new dialog for each control, because Return may close the dialog or change its state.
        std::unique_ptr<QDialog> dialog = open();
        // The control number i is reached with i Tabs from the initial focus; for i = 0 the
        // control focused on opening is tested.
        for (qsizetype step = 0; step < i; ++step)
            dialogkeys::press(dialog.get(), Qt::Key_Tab);
        QWidget *control = dialogkeys::focus();
        ASSERT_NE(control, nullptr);
        if (ownsReturn(control, GetParam()))
            continue;
        QPushButton *button = defaultButton(dialog.get());
        ASSERT_NE(button, nullptr);
        if (!button->isEnabled())
            continue; // the dialog's OK waits for input: nothing to press
        // Connected before the key is sent, and exactly one click is expected: none means that the
        // control swallowed Return, two that it was handled twice.
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        dialogkeys::press(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1) << "Return in " << dialogkeys::describe(control).toStdString()
                                      << " does not press " << button->text().toStdString();
    }
}

TEST_P(DialogKeys, EscapeCancels)
{
    std::unique_ptr<QDialog> dialog = open();
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialogkeys::press(dialog.get(), Qt::Key_Escape);
    // A message box animates the press of its Escape button.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog->isVisible(); }, 60000));
    // The result and the signal are both checked, as the signal would show an acceptance even if
    // the result had been overwritten later.
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(accepted.count(), 0);
}

TEST_P(DialogKeys, EveryMnemonicMovesTheFocusToItsField)
{
    std::unique_ptr<QDialog> probe = open();
    struct Mnemonic
    {
        QString text;
        QChar letter;
    };
    // Texts and letters are copied, because the labels themselves go away with the probe dialog
    // before the keys are tried.
    QList<Mnemonic> mnemonics;
    for (QLabel *label : probe->findChildren<QLabel *>()) {
        // Rich text is passed over, since an ampersand there can begin an HTML entity instead of a
        // mnemonic.
        if (!label->isVisibleTo(probe.get()) || label->textFormat() == Qt::RichText)
            continue;
        const QChar letter = mnemonicOf(label->text());
        if (letter.isNull())
            continue;
        // QLabel acts on its mnemonic only through a buddy, so a label with a letter and no buddy
        // is a failure in itself.
        EXPECT_NE(label->buddy(), nullptr)
            << "\"" << label->text().toStdString() << "\" leads nowhere";
        // A field disabled for now is reached once it is enabled.
        if (label->buddy() && label->buddy()->isEnabled()
            && label->buddy()->isVisibleTo(probe.get()))
            mnemonics.append({ label->text(), letter });
    }
    probe.reset();
    for (const Mnemonic &mnemonic : mnemonics) {
        std::unique_ptr<QDialog> dialog = open();
        // Found again by its text, since this is a new dialog with new labels. Among several
        // visible labels with the same text the last one is used.
        QLabel *label = nullptr;
        for (QLabel *candidate : dialog->findChildren<QLabel *>())
            if (candidate->text() == mnemonic.text && candidate->isVisibleTo(dialog.get()))
                label = candidate;
        ASSERT_NE(label, nullptr);
        QWidget *field = label->buddy();
        // The focus ends up on the last widget of a chain of proxies, so that is the one to
        // compare with.
        while (field->focusProxy())
            field = field->focusProxy();
        // Started elsewhere, so that the key is seen to move the focus.
        for (int i = 0; i < 3 && dialogkeys::focus() == field; ++i)
            dialogkeys::press(dialog.get(), Qt::Key_Tab);
        // After up to three Tabs the focus must be elsewhere; in a dialog whose only stop is this
        // field the test ends here.
        ASSERT_NE(dialogkeys::focus(), field);
        // A letter that several share moves the focus through them in turn.
        bool reached = false;
        for (int i = 0; i < 4 && !reached; ++i) {
            // Qt's key codes for A to Z equal the upper-case Unicode values, which is why
            // mnemonicOf() returns upper case: N is 0x4E, the same as Qt::Key_N.
            dialogkeys::press(dialog.get(), int(mnemonic.letter.unicode()), Qt::AltModifier);
            reached = dialogkeys::focus() == field;
        }
        EXPECT_TRUE(reached) << "Alt+" << QString(mnemonic.letter).toStdString() << " of \""
                             << mnemonic.text.toStdString() << "\" goes to "
                             << dialogkeys::describe(dialogkeys::focus()).toStdString()
                             << ", not to " << dialogkeys::describe(field).toStdString();
    }
}

TEST_P(DialogKeys, NoTwoButtonsShareAText)
{
    std::unique_ptr<QDialog> dialog = open();
    std::map<QString, int> seen;
    // Check boxes and radio buttons are QAbstractButtons too, so they are compared along with the
    // push buttons.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        // Mnemonics are removed first, so "&Browse" and "Browse" count as the same text. Buttons
        // without text, such as those with only an icon, are left out.
        const QString text = textOf(button->text()).trimmed();
        if (button->isVisibleTo(dialog.get()) && !text.isEmpty())
            EXPECT_EQ(++seen[text], 1) << "two buttons read \"" << text.toStdString() << "\"";
    }
}

// The class name ends each test's name, as in Dialogs/DialogKeys.EscapeCancels/FontDialog, which
// lets one dialog be selected with a filter. GoogleTest requires these suffixes to be unique and
// made of letters, digits and underscores, so a class can have only one row.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeys, ::testing::ValuesIn(dialogTable()),
    [](const auto &info) { return std::string(info.param.className); });

} // namespace
