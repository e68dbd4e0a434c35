/*
 * Drives the IDE window the way a host and its user do and checks what follows: which editor a
 * path opens, what saving does, what the menus list, where tool windows dock and what the status
 * bar says. Settings are built before the window, so they are also the last to go. Questions to
 * the user are answered by a ScriptedAnswers object that has to exist before the call that asks.
 * Focus and status checks depend on events, so those tests process the queue between steps. Some
 * tests change process-wide state, such as the file type registry or the locale codec, and put it
 * back.
 */
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "binaryedit/binaryedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "common/dialogfit.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "ide/dashboard.h"
#include "mainwindow/perspectiverecords.h"
#include "foundation/productidentity.h"
#include "foundation/xml/macroexpander.h"
#include "mainwindow/filetype.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "project/buildlog.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QDockWidget>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// Adds up the hits of the entries for one location, so two visits count as 2 whether they sit in
// one entry or in two. The path is compared in the spelling Path gives it.
int visitsOf(HistoryManager *store, const QString &path)
{
    int hits = 0;
    for (const Bookmark &entry : store->entries())
        if (entry.location() == Path(path).toString())
            hits += entry.hits();
    return hits;
}

// A file type that opens its files in the text editor, and records the runs.
class RecordingFileType : public FileType
{
public:
    explicit RecordingFileType(IdeWindow *window) : m_window(window) { }
    bool open(const Path &file, ProjectElement *) override
    {
        m_window->openTextFile(file, 0);
        return true;
    }
    bool edit(const Path &file, ProjectElement *) override
    {
        edited.append(file.toString());
        return true;
    }
    bool run(const Path &file, ProjectElement *) override
    {
        ran.append(file.toString());
        return true;
    }
    QStringList edited;
    QStringList ran;

private:
    IdeWindow *m_window;
};

} // namespace

TEST(IdeWindow, OnePathSpelledTwoWaysIsOneEditorVisitedTwice)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("d/x.c"));
    const QString folder = window.files.path();
    // Both spellings reduce to d/x.c: the first drops a dot step, the second goes up and down
    // again.
    CodeEdit *first = window.openTextFile(Path(folder + QStringLiteral("/d/./x.c")), 0);
    CodeEdit *second = window.openTextFile(Path(folder + QStringLiteral("/d/../d/x.c")), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(window.openEditors().size(), 1);
    // Finding the open editor again still counts as a visit, hence 2 hits for one editor.
    EXPECT_EQ(visitsOf(window.fileHistory(), file), 2);
    EXPECT_EQ(window.findEditor(Path(file)), static_cast<Edit *>(first));
    // Letter case makes another file on this system.
    EXPECT_EQ(window.findEditor(Path(folder + QStringLiteral("/D/x.c"))), nullptr);
}

TEST(IdeWindow, FileOutsideTheSolutionLoadsWithTheDefaultEncoding)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"))), 0);
    window.openTextFile(Path(window.writeFile(QStringLiteral("b.c"))), 0,
                        QStringLiteral("UTF-8"));
    // The test window notes the codec name each load was given; an open without one is loaded as
    // Default.
    EXPECT_EQ(window.codecs, QStringList({"Default", "UTF-8"}));
}

TEST(IdeWindow, TextEditorRefusesAFileABinaryEditorShowsAndFocusesIt)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    const QString file = window.writeFile(QStringLiteral("x.c"));
    Edit *binary = window.openBinaryFile(Path(file));
    ASSERT_NE(binary, nullptr);
    // A cross cast: the editor is reached through Edit, while the window group deals in QWidget
    // pointers.
    QWidget *binaryWidget = dynamic_cast<QWidget *>(binary);
    // A second file takes the front place, so that the return to the binary editor after the
    // refusal can be seen.
    window.writeFile(QStringLiteral("other.c"));
    CodeEdit *other = window.openTextFile(Path(window.files.path() + QStringLiteral("/other.c")), 0);
    ASSERT_EQ(window.edit->currentWindow(), other);

    ScriptedAnswers answers("OK");
    EXPECT_EQ(window.openTextFile(Path(file), 0), nullptr);
    ASSERT_EQ(answers.headings.size(), 1);
    EXPECT_EQ(answers.headings.first(), "Cannot open x.c");
    EXPECT_TRUE(answers.messages.first().contains(
        "The file is open in another type of editor.  Files can only be opened as"));
    EXPECT_TRUE(answers.messages.first().contains(
        "one type at a time. Close the existing editor and try again."));
    EXPECT_EQ(window.edit->currentWindow(), binaryWidget);
    EXPECT_EQ(window.openEditors().size(), 2);
}

TEST(IdeWindow, BinaryEditorRefusesAFileATextEditorShowsAndKeepsTheFocus)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    const QString file = window.writeFile(QStringLiteral("x.c"));
    CodeEdit *text = window.openTextFile(Path(file), 0);
    // The same set-up the other way round: here the refusal leaves y.c in front and does not bring
    // the text editor of x.c forward.
    CodeEdit *other = window.openTextFile(Path(window.writeFile(QStringLiteral("y.c"))), 0);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(window.edit->currentWindow(), other);

    ScriptedAnswers answers("OK");
    EXPECT_EQ(window.openBinaryFile(Path(file)), nullptr);
    EXPECT_EQ(answers.headings, QStringList({"Cannot open x.c"}));
    EXPECT_EQ(window.edit->currentWindow(), other);
    EXPECT_TRUE(window.openBinaryEditors().isEmpty());
}

TEST(IdeWindow, ClosingEditorIsNotReused)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("x.c"));
    CodeEdit *closing = window.openTextFile(Path(file), 0);
    ASSERT_NE(closing, nullptr);
    ASSERT_TRUE(closing->close(true)); // deleted later, still listed
    ASSERT_TRUE(closing->isClosing());
    // The closing editor is still in the window's list for the same path, so a lookup by path
    // alone would hand back an object about to be deleted.
    CodeEdit *fresh = window.openTextFile(Path(file), 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, closing);
    // Runs the postponed deletion now; closing is a dangling pointer from here on and is not used
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.openCodeEditors(), QList<CodeEdit *>({fresh}));
}

TEST(IdeWindow, FailedLoadLeavesNoEditor)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString missing = window.files.path() + QStringLiteral("/missing.c");
    ScriptedAnswers answers("OK"); // the editors say why
    EXPECT_EQ(window.openTextFile(Path(missing), 0), nullptr);
    EXPECT_EQ(window.openBinaryFile(Path(missing)), nullptr);
    EXPECT_TRUE(window.openEditors().isEmpty());
    // Looks among the window's children as well as in its lists, so an editor that was built and
    // then just unlisted would show up.
    EXPECT_TRUE(window.findChildren<CodeEdit *>().isEmpty());
    EXPECT_TRUE(window.findChildren<BinaryEdit *>().isEmpty());
    EXPECT_TRUE(window.edit->editors().isEmpty());
}

TEST(IdeWindow, OpenWithEditorNameOpensWithoutAnswering)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("x.c"));
    // With an editor named, the call returns null even though it opened the file, so the result is
    // read from the editor lists.
    EXPECT_EQ(window.openFile(Path(file), QStringLiteral("Text Editor")), nullptr);
    ASSERT_EQ(window.openCodeEditors().size(), 1);
    EXPECT_EQ(window.openCodeEditors().first()->fileName(), Path(file));
    // Any other name opens as openFile(path): the editor already there.
    window.openFile(Path(file), QStringLiteral("Notepad"));
    EXPECT_EQ(window.openEditors().size(), 1);
    const QString data = window.writeFile(QStringLiteral("x.bin"));
    window.openFile(Path(data), QStringLiteral("Binary Editor"));
    EXPECT_EQ(window.openBinaryEditors().size(), 1);
    EXPECT_EQ(window.openFile(Path(file)), window.findEditor(Path(file)));
}

TEST(IdeWindow, RunFileWithoutAFileTypeSaysNoScriptEngine)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("job.zz"));
    ScriptedAnswers answers({"OK", "OK"});
    window.openFile(Path(file), QStringLiteral("Run File"));
    window.runFile(Path(file));
    EXPECT_EQ(answers.headings, QStringList({"Can't run script", "Can't run script"}));
    EXPECT_TRUE(answers.messages.first().contains(
        QStringLiteral("No script engine registered to run '%1'.").arg(file)));
    EXPECT_TRUE(window.openEditors().isEmpty());
}

TEST(IdeWindow, RegisteredFileTypeOpensEditsAndRuns)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    RecordingFileType type(&window);
    // Registered in small letters while the file ends in .ZZ, so the lookup has to disregard case.
    fileTypeRegistry().insert(QStringLiteral("zz"), &type);
    const QString file = window.writeFile(QStringLiteral("job.ZZ"));
    Edit *opened = window.openFile(Path(file));
    window.editFile(Path(file));
    window.openFile(Path(file), QStringLiteral("Run File"));
    // The registry is shared by the process and type is a local. It is taken out before the first
    // ASSERT, which could leave the test early.
    fileTypeRegistry().remove(QStringLiteral("zz"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, window.findEditor(Path(file)));
    EXPECT_EQ(type.edited, QStringList({file}));
    EXPECT_EQ(type.ran, QStringList({file}));
    // Without a type, edit does nothing.
    window.editFile(Path(file));
    EXPECT_EQ(type.edited.size(), 1);
}

TEST(IdeWindow, ExternalEditorCommandIsOneProgramAndIsNotAwaited)
{
    IdeTestSettings settings;
    settings.addOption(&EnvironmentSettings::externalEditor, QStringLiteral("External Editor"),
                       PropertyClass::Text, QString());
    TestIdeWindow window;
    // An empty option means no external editor: the call says false.
    EXPECT_FALSE(window.externalEditorSpecified());
    EXPECT_FALSE(window.startExternalEditor(Path(QStringLiteral("/tmp/x.c"))));

    // A program whose path holds a blank. It notes its arguments only once
    // the test lets it, so the call must return while it still runs.
    const QString marker = window.files.path() + QStringLiteral("/arguments.txt");
    const QString release = window.files.path() + QStringLiteral("/release");
    // The script polls for the release file up to 400 times at 0.05 s, about 20 s, and gives up
    // with exit code 1 if it never comes. Then it prints its arguments, each followed by a bar:
    // "/tmp/a b.c" passed whole gives "/tmp/a b.c|", split at the blank it would give
    // "/tmp/a|b.c|". The text goes to a .part file that is renamed, so once the marker exists its
    // content is complete.
    const QString program = window.writeFile(
        QStringLiteral("my ed"),
        QStringLiteral("#!/bin/sh\n"
                       "i=0\n"
                       "while [ ! -e '%2' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                       "[ -e '%2' ] || exit 1\n"
                       "printf '%s|' \"$@\" > '%1.part'\n"
                       "mv '%1.part' '%1'\n")
            .arg(marker, release)
            .toUtf8());
    // The system needs the execute bit to start the script, and sh needs the read bit to read it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environmentSettings->externalEditor->setValue(program);
    ASSERT_TRUE(window.externalEditorSpecified());
    EXPECT_TRUE(window.startExternalEditor(Path(QStringLiteral("/tmp/a b.c"))));
    // Written after the call has come back. A call that waited for the program would sit until the
    // script gave up, and then no marker would appear.
    window.writeFile(QStringLiteral("release"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 120000);
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "/tmp/a b.c|");

    // The path names no file, so the start itself fails; that is reported to the user and returned
    // as false.
    environmentSettings->externalEditor->setValue(window.files.path() + QStringLiteral("/none"));
    ScriptedAnswers answers("OK");
    EXPECT_FALSE(window.startExternalEditor(Path(QStringLiteral("/tmp/x.c"))));
    EXPECT_EQ(answers.headings, QStringList({"Cannot start external editor"}));
}

TEST(IdeWindow, DestroyedBinaryEditorLeavesTheListsConsistent)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    CodeEdit *text = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"))), 0);
    Edit *binary = window.openBinaryFile(Path(window.writeFile(QStringLiteral("b.bin"))));
    ASSERT_NE(binary, nullptr);
    ASSERT_EQ(window.editorOrder().size(), 2);
    // Deleted outright and not closed, so the window has to learn of it from the destruction
    // itself. The four lists below must agree afterwards, or one would keep a dangling pointer.
    delete dynamic_cast<QWidget *>(binary);
    EXPECT_TRUE(window.openBinaryEditors().isEmpty());
    EXPECT_EQ(window.openEditors(), QList<Edit *>({text}));
    EXPECT_EQ(window.editorOrder(), QList<QWidget *>({text}));
    EXPECT_EQ(window.edit->editors(), QList<QWidget *>({text}));
}

TEST(IdeWindow, OneFailingSaveStillSavesTheRestAndKeepsTheWindow)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    const QString good = window.writeFile(QStringLiteral("good.c"));
    const QString failing = window.writeFile(QStringLiteral("bad.c"));
    // The failing file is opened first, so that in opening order the good one comes after the
    // failure.
    auto *b = qobject_cast<ScriptedCodeEdit *>(window.openTextFile(Path(failing), 0));
    auto *a = qobject_cast<ScriptedCodeEdit *>(window.openTextFile(Path(good), 0));
    ASSERT_TRUE(a && b);
    a->setText(QStringLiteral("changed\n"));
    // setModified marks an editor as needing a save without any typing; the failing editor keeps
    // its text and still counts as unsaved.
    a->core().setModified();
    b->core().setModified();
    b->failSave = true;
    Bookmark seen(QStringLiteral("/tmp/seen.c"));
    window.fileHistory()->visit(seen);

    EXPECT_FALSE(window.saveAll());
    QFile saved(good);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "changed\n");
    EXPECT_FALSE(settings.storedText(QLatin1String(fileHistoryName)).isEmpty());

    // With one editor still unsaved the window stays open; once that save can succeed the same
    // command closes it.
    window.fileSaveAllAndExit();
    EXPECT_TRUE(window.isVisible());
    b->failSave = false;
    window.fileSaveAllAndExit();
    EXPECT_FALSE(window.isVisible());
}

TEST(IdeWindow, StoresAreRegisteredUnderTheirNames)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    EXPECT_EQ(HistoryManager::find(QLatin1String(solutionHistoryName)), window.solutionHistory());
    EXPECT_EQ(HistoryManager::find(QLatin1String(fileHistoryName)), window.fileHistory());
    EXPECT_EQ(HistoryManager::find(QLatin1String(packageDocumentHistoryName)),
              window.packageFileHistory());
    const QList<HistoryManager *> stores = {
        window.solutionHistory(), window.fileHistory(),  window.helpHistory(),
        window.favouritesHistory(), window.packageFileHistory(), window.newsHistory(),
        window.waypointHistory()};
    for (HistoryManager *store : stores) {
        ASSERT_NE(store->propertyValue(), nullptr);
        // A store with no entry could write an empty text, so each gets one visit before the save
        // is judged.
        Bookmark entry(QStringLiteral("/tmp/entry.c"));
        store->visit(entry);
    }
    window.saveAll();
    // The text is looked up under the property class name of the store's own value, so a store
    // that saved under another store's name would leave its own empty.
    for (HistoryManager *store : stores)
        EXPECT_FALSE(settings.storedText(store->propertyValue()->propertyClass()->name()).isEmpty())
            << store->propertyValue()->propertyClass()->name().toStdString();
}

TEST(IdeWindow, AnnouncesTheCurrentCodeEditorWithItsType)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    // Without an active window the editor would not get the focus that the announcement follows.
    QApplication::setActiveWindow(&window);
    QSignalSpy changes(&window, &ZorvanWindow::currentCodeEditChanged);
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"))), 0);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_GE(changes.size(), 1);
    EXPECT_EQ(changes.last().at(0).value<CodeEdit *>(), edit);
    // Deleting the current editor has to be announced with null, or listeners would hold on to a
    // dead pointer.
    delete edit;
    EXPECT_EQ(changes.last().at(0).value<CodeEdit *>(), nullptr);
}

TEST(IdeWindow, LineChangesOfAnEditorReachTheWindowsSignal)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("a.c"));
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    QSignalSpy lines(&window, &ZorvanWindow::fileLinesChanged);
    // Emitted by hand with 3 and 2; the window's signal puts the file's path in front, so the 2
    // moves from argument 1 to argument 2.
    emit edit->numberOfLinesChanged(3, 2);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().at(0).value<Path>(), Path(file));
    EXPECT_EQ(lines.first().at(2).toInt(), 2);
    // Only a code editor's change counts.
    QMetaObject::invokeMethod(&window, "editorLinesChanged", Q_ARG(int, 1), Q_ARG(int, 1));
    // A call by name has no sending editor, so there is no file to report and the count stays at
    // 1.
    EXPECT_EQ(lines.size(), 1);
}

TEST(IdeWindow, ReadOnlyFileEditMakesTheFileWritableAfterAsking)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("a.c"));
    // With just the owner's read bit set the file opens as read-only. The checks below read the
    // permission bits and do not try a write, which would succeed for a privileged user whatever
    // the bits say.
    QFile::setPermissions(file, QFile::ReadOwner);
    CodeEdit *edit = window.openTextFile(Path(file), 1);
    ASSERT_TRUE(edit->readOnly());
    {
        ScriptedAnswers answers("No");
        emit edit->readOnlyFileEdit();
        EXPECT_FALSE(QFile::permissions(file) & QFile::WriteOwner);
    }
    ScriptedAnswers answers("Yes");
    emit edit->readOnlyFileEdit();
    EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);
    EXPECT_FALSE(edit->readOnly());
}

// The Window menu's list of open editors.
struct WindowListRow
{
    const char *name;
    int editors;
    int size;
    bool numbered;
    // The rows below fit the smallest of editors, size + 1 and 20: 25 editors with size 30 list
    // 20, 25 with 9 list 10, 5 with 9 list 5.
    int listed;
};

class WindowList : public testing::TestWithParam<WindowListRow>
{
};

TEST_P(WindowList, ListsUpToTheOptionAndTwenty)
{
    const WindowListRow row = GetParam();
    IdeTestSettings settings;
    settings.addOption(&EnvironmentSettings::windowListSize, QStringLiteral("Window List Size"),
                       PropertyClass::Integer, QString::number(row.size));
    settings.addOption(&EnvironmentSettings::windowListNumbering,
                       QStringLiteral("Number Window List"), PropertyClass::Boolean,
                       row.numbered ? QStringLiteral("Yes") : QStringLiteral("No"));
    TestIdeWindow window;
    for (int i = 0; i < row.editors; ++i)
        window.openTextFile(Path(window.writeFile(QStringLiteral("f%1.c").arg(i, 2, 10, QLatin1Char('0')))), 0);
    window.refreshWindowActions(nullptr);
    int listed = 0;
    // Walks all the slots and not just the filled ones, since unused entries stay in place hidden.
    for (int i = 0; i < ZorvanWindow::windowListLength; ++i) {
        ZorvanAction *entry = window.windowListAction(i);
        if (!entry->isVisible())
            continue;
        ++listed;
        EXPECT_EQ(entry->number(), i);
        // Numbering puts an ampersand, the mark of an access key, in front of entries 0 to 8; the
        // tenth entry has none even with numbering on.
        EXPECT_EQ(entry->menuText().startsWith(QLatin1Char('&')), row.numbered && i < 9);
    }
    EXPECT_EQ(listed, row.listed);
    EXPECT_EQ(window.windowListPlaceholder()->isVisible(), row.listed == 0);
}

INSTANTIATE_TEST_SUITE_P(
    IdeWindow, WindowList,
    testing::Values(WindowListRow {"TwentyFiveOfThirty", 25, 30, true, 20},
                    WindowListRow {"OptionNineListsTen", 25, 9, true, 10},
                    WindowListRow {"Unnumbered", 5, 9, false, 5},
                    WindowListRow {"NoEditors", 0, 9, true, 0}),
    [](const testing::TestParamInfo<WindowListRow> &info) { return info.param.name; });

TEST(IdeWindow, WindowListEntryFocusesItsEditor)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    CodeEdit *a = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"))), 0);
    window.openTextFile(Path(window.writeFile(QStringLiteral("b.c"))), 0);
    ASSERT_NE(window.edit->currentWindow(), a);
    emit window.windowListAction(0)->activated();
    EXPECT_EQ(window.edit->currentWindow(), a);
    // Only an action of the list can ask.
    QMetaObject::invokeMethod(&window, "selectEditorByIndex");
    // No action is the sender of a call by name, so there is no index to take and the current
    // editor stays.
    EXPECT_EQ(window.edit->currentWindow(), a);
}

TEST(IdeWindow, HeldDisplayHoldsTheFileHistorysAnnouncements)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    QSignalSpy changes(window.fileHistory(), &HistoryManager::changed);
    // While the display is held, visits are recorded but their signals are saved up: two visits
    // give no signal, then a single one on release, with both entries present.
    window.setDisplayEnabled(false);
    Bookmark first(QStringLiteral("/tmp/one.c"));
    Bookmark second(QStringLiteral("/tmp/two.c"));
    window.fileHistory()->visit(first);
    window.fileHistory()->visit(second);
    EXPECT_EQ(changes.size(), 0);
    window.setDisplayEnabled(true);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(window.fileHistory()->count(), 2);
}

TEST(IdeWindow, NewEditorsTakeTheFirstFreeNumber)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    CodeEdit *first = window.newTextEditor(QStringLiteral("File%1.txt"));
    // File1.txt is taken by the editor just made, although the test has saved no such file, so the
    // numbering goes on to 2.
    CodeEdit *second = window.newTextEditor(QStringLiteral("File%1.txt"));
    EXPECT_EQ(first->fileName(), Path(QStringLiteral("File1.txt")));
    EXPECT_EQ(second->fileName(), Path(QStringLiteral("File2.txt")));
    EXPECT_EQ(window.openCodeEditors().size(), 2);
}

namespace {

// The build-log marks of each line, as "E", "W" or "-".
QString buildMarks(CodeEdit *edit)
{
    QString marks;
    // Text ending in a newline has an empty last line that counts too, so six written lines give
    // seven marks.
    for (int line = 0; line < edit->core().buffer().lineCount(); ++line) {
        const int flags = edit->core().buffer().lineAt(line)->flags();
        // Error is tested first, so a line carrying both marks reads as E.
        marks += flags & CodeEditLine::ErrorMark     ? QLatin1Char('E')
               : flags & CodeEditLine::WarningMark ? QLatin1Char('W')
                                                   : QLatin1Char('-');
    }
    return marks;
}

} // namespace

TEST(IdeWindow, EditorsMarkTheErrorAndWarningLinesOfTheBuildLog)
{
    IdeTestSettings settings;
    BuildLog log;
    // The global points at a local log, and the window lives in the inner block, so it is gone
    // before the pointer is reset and the log ends.
    mainBuildLog = &log;
    {
        TestIdeWindow window;
        const QString file = window.writeFile(QStringLiteral("x.c"), "1\n2\n3\n4\n5\n6\n");
        const QString other = window.writeFile(QStringLiteral("y.c"), "1\n2\n3\n");
        struct Result
        {
            const QString &file;
            int line;
            int severity;
        };
        for (const Result &r : {Result {file, 2, Bookmark::Error}, Result {file, 4, Bookmark::Warning},
                                Result {file, 5, Bookmark::Note}, Result {other, 3, Bookmark::Fatal},
                                Result {file, 1, Bookmark::Fatal}, Result {file, 40, Bookmark::Error}})
            log.addResult(Bookmark(r.file, r.line, 1, QStringLiteral("message"), r.severity), 0);
        // A newly opened editor reads the whole log.
        log.setEditorMarkPosition(log.messageCount());
        // The mark position already stands at the end of the log, so a pass over new results would
        // find none; the marks below come from opening the editor.
        CodeEdit *edit = window.openTextFile(Path(file), 0);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(buildMarks(edit), QStringLiteral("EE-W---"));
        // A build that cleared the log drops the old marks; results added
        // later join the marks already there.
        log.clear();
        log.addResult(Bookmark(file, 6, 1, QStringLiteral("late"), Bookmark::Warning), 0);
        window.markEditorsFromBuildLog();
        EXPECT_EQ(buildMarks(edit), QStringLiteral("-----W-"));
        log.addResult(Bookmark(file, 3, 1, QStringLiteral("later"), Bookmark::Error), 0);
        window.markEditorsFromBuildLog();
        EXPECT_EQ(buildMarks(edit), QStringLiteral("--E--W-"));
        // Both results since the clearing have been read, so the position stands past the second.
        EXPECT_EQ(log.editorMarkPosition(), 2);
    }
    mainBuildLog = nullptr;
}

// The group the user works in: the one holding the focus, and while the
// focus is elsewhere in the window (a find box), the one that held it last,
// which find in files falls back on.
TEST(IdeWindow, TheCurrentWindowGroupIsTheLastOneFocused)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    // A child of the window but in no window group, so focusing it takes the focus out of the
    // editors.
    auto *elsewhere = new QLineEdit(&window);
    elsewhere->show();
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"))), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(window.currentWindowGroup(), window.edit);
    elsewhere->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    EXPECT_EQ(window.currentWindowGroup(), window.edit);
}

// Help > Support Report: the IDE window writes the product, the system, the
// folders and the installed packages into a new editor and says where it is.
TEST(IdeWindow, TheSupportReportNamesProductSystemFoldersAndPackages)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString packages = window.files.path() + QStringLiteral("/packages-dir");
    // Board is valid and is listed with its version as Board 2.10. The next file is no XML, so its
    // name comes from the file name, Other_package.xml giving Other, and no version follows.
    window.writeFile(QStringLiteral("packages-dir/packages/Board_package.xml"),
                     "<package name=\"Board\" version=\"2.10\"/>");
    window.writeFile(QStringLiteral("packages-dir/packages/Other_package.xml"), "not xml");
    MacroMap &macros = MacroExpander::instance()->systemMacros;
    // A copy taken before the change. It is put back right after the report is written, ahead of
    // the ASSERTs that might leave the test.
    const MacroMap before = macros;
    macros.insert(QStringLiteral("PackagesDir"), packages);
    QSignalSpy messages(&window, &ZorvanWindow::message);
    window.helpSupportReportClicked();
    macros = before;
    const QList<CodeEdit *> editors = window.openCodeEditors();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(editors.first()->modified());
    const QString report = editors.first()->text();
    // The package lines are searched with a newline on both sides, so Other has to stand alone on
    // its line without a version.
    for (const QString &expected :
         {QStringLiteral("[Product]"), QString::fromUtf8(productName()),
          QString::fromUtf8(fullVersionString()), QStringLiteral("[System]"),
          QStringLiteral("Operating system: "), QStringLiteral("[Folders]"),
          QStringLiteral("User data: "), QStringLiteral("Packages: ") + packages,
          QStringLiteral("\nBoard 2.10\n"), QStringLiteral("\nOther\n")})
        EXPECT_TRUE(report.contains(expected)) << expected.toStdString() << "\n" << report.toStdString();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().first().toString().contains(editors.first()->fileName().toString()));
}

namespace {

// An IDE window laid out as a host lays it out: editors in the middle, a
// group docked on the left and one along the bottom.
struct DockedIdeWindow
{
    DockedIdeWindow()
    {
        window.addWindowGroup(left, Qt::LeftDockWidgetArea);
        window.addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        window.show();
    }
    // Members are initialised in the order they are declared, so the window exists when the groups
    // are given its address, and both groups exist when the constructor body docks them.
    IdeTestSettings settings;
    TestIdeWindow window;
    WindowGroup *left = new WindowGroup(&window, "LeftGroup");
    WindowGroup *bottom = new WindowGroup(&window, "BottomGroup");
};

struct OnDemandCase
{
    const char *name;
    const char *window;
    // Opens the window the way the user does.
    void (*open)(TestIdeWindow &);
};

class OnDemandWindow : public ::testing::TestWithParam<OnDemandCase>
{
};

// A tool window the IDE window makes only when a command or a link first
// asks for it is shown where the user sees it: in the group docked along
// the bottom when the perspective names none.
TEST_P(OnDemandWindow, OpensInAGroupTheUserSees)
{
    DockedIdeWindow docked;
    GetParam().open(docked.window);
    QCoreApplication::processEvents();
    auto *shown = docked.window.findChild<QWidget *>(QLatin1String(GetParam().window));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(WindowGroup::of(shown), docked.bottom);
    EXPECT_TRUE(shown->isVisible());
    // Being in the right group is not enough to be seen: the dock has to be open and the window
    // has to be the group's current one.
    EXPECT_TRUE(docked.window.dockOf(docked.bottom)->isVisible());
    EXPECT_EQ(docked.bottom->currentWindow(), shown);
}

INSTANTIATE_TEST_SUITE_P(IdeWindow, OnDemandWindow,
    ::testing::Values(
        OnDemandCase {"Errors", "ErrorsWindow", [](TestIdeWindow &w) { w.viewErrors(); }},
        OnDemandCase {"ErrorsFromTheBuildLog", "ErrorsWindow",
            [](TestIdeWindow &w) {
                // The action is run with a build log in place; the log is a local, so the global
                // pointer is reset before the lambda returns.
                BuildLog log;
                mainBuildLog = &log;
                for (QAction *action : w.mainLogActions())
                    if (action->text() == QLatin1String("Show Errors"))
                        action->trigger();
                mainBuildLog = nullptr;
            }},
        OnDemandCase {"Waypoints", "WaypointsWindow", [](TestIdeWindow &w) { w.viewWaypoints(); }},
        OnDemandCase {"Dashboard", "Dashboard", [](TestIdeWindow &w) { w.showDashboard(); }},
        OnDemandCase {"NewsFromTheDashboard", "NewsWindow",
            [](TestIdeWindow &w) { w.dashboard()->manageFeeds(); }},
        OnDemandCase {"Scripts", "ScriptWindow",
            [](TestIdeWindow &w) {
                w.runScript(Path(w.writeFile(QStringLiteral("s.js"))), QStringLiteral("1;"));
            }}),
    [](const ::testing::TestParamInfo<OnDemandCase> &info) { return std::string(info.param.name); });

// Within a perspective the window goes to the group the perspective names
// for it, and stays there when the perspective is applied again.
TEST(IdeWindow, AnOnDemandWindowGoesWhereThePerspectivePutsIt)
{
    DockedIdeWindow docked;
    docked.window.setPerspective(QStringLiteral("Standard"));
    ErrorsWindow *errors = docked.window.errorsWindow();
    // The place is set before viewErrors is first called, which then has to follow the
    // perspective's LeftGroup and not fall back on the bottom dock.
    dockSiteHost(QStringLiteral("Standard"), errors)->setValue(QStringLiteral("LeftGroup"));
    docked.window.viewErrors();
    EXPECT_EQ(WindowGroup::of(errors), docked.left);
    EXPECT_TRUE(errors->isVisible());
    // Away and back: applying Standard again must neither move the window nor hide it.
    docked.window.setPerspective(QStringLiteral("Debug"));
    docked.window.setPerspective(QStringLiteral("Standard"));
    EXPECT_EQ(WindowGroup::of(errors), docked.left);
    EXPECT_TRUE(errors->isVisible());
}

// A file the default encoding cannot read: the question names the encoding
// it was read in (the locale's, pinned here), not "Default".
TEST(IdeWindow, AnUndecodableFileNamesTheEncodingItFailed)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    QTextCodec *const locale = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The byte e9 opens a three-byte sequence in UTF-8, but a quote follows in place of a
    // continuation byte, so the text cannot be decoded.
    const QString file = window.writeFile(QStringLiteral("latin.c"), "char *s = \"caf\xe9\";\n");
    QStringList messages;
    {
        ScriptedAnswers answers("OK");
        // The file still opens: the message reports the bad text and does not refuse the editor.
        EXPECT_NE(window.openTextFile(Path(file), 0), nullptr);
        messages = answers.messages;
    }
    // The locale codec belongs to the process, so it goes back before the ASSERT below can return.
    QTextCodec::setCodecForLocale(locale);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("is not valid UTF-8 text")))
        << messages.first().toStdString();
}

// Saving an edited file whose mount went read-only: Overwrite cannot lift
// the protection, and says so and why instead of failing without a word.
TEST(IdeWindow, OverwriteOnAReadOnlyMountSaysWhyItFailed)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    testsupport::ScratchFileSystem disk(window.files.path());
    if (!disk.mounted())
        GTEST_SKIP() << "a read-only mount needs the right to mount";
    // The same file reached in two ways: the disk is mounted under the window's scratch folder, so
    // scratch/main.c written through the window lies on it.
    const QString file = disk.filePath(QStringLiteral("main.c"));
    window.writeFile(QStringLiteral("scratch/main.c"), "int a;\n");
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setCaret({0, 0});
    edit->core().typeText(QStringLiteral("x"));
    // Turned read-only after loading and typing, so the editor has a change to save and the
    // failure comes from the mount, not from the file's permission bits.
    ASSERT_TRUE(disk.setReadOnly(true));
    QStringList headings, messages;
    bool saved = true;
    {
        // Overwrite answers the first question, OK the message that the overwrite failed.
        ScriptedAnswers answers(QStringList {"Overwrite", "OK"});
        saved = edit->save();
        headings = answers.headings;
        messages = answers.messages;
    }
    // Made writable again before the checks, so that an ASSERT that returns early cannot leave the
    // mount read-only.
    disk.setReadOnly(false);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(edit->modified());
    EXPECT_EQ(headings, QStringList({"File is write protected", "Can't write file"}));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Read-only file system")))
        << messages.last().toStdString();
}

} // namespace

namespace {

// The IDE window with a tool window's field outside its editor groups, for
// a table of what the user does.
template <typename Row>
class ShownEditorTest : public testing::TestWithParam<Row>
{
protected:
    IdeTestSettings settings;
    TestIdeWindow window;
    QLineEdit *tool = new QLineEdit(&window);
};

// Which top-level window is active when the file opens.
enum class Active { ThisWindow, OtherWindow, NoWindow };

// How the user came to see the file: when it was opened and what held the
// focus then.
struct ShownEditorRow
{
    const char *name;
    // Opens the file before the window is first shown, when no focus change in a visible window
    // can announce the editor.
    bool openBeforeShow;
    bool toolFocused;
    // Another top-level window of the application is active, or none is (the
    // user is in another program when a second instance hands the file over).
    Active active;
    // Another file was opened and focused first.
    bool earlierFile;
};

using ShownEditorStatus = ShownEditorTest<ShownEditorRow>;

// What the user does after opening two files, with the focus in the shown
// editor or in a tool window outside the editors.
enum class Step { CloseTheShownFile, CloseBothFiles, MoveTheShownFilesCaret };

struct FollowRow
{
    const char *name;
    Step step;
    bool toolFocused;
};

using ShownEditorFollowed = ShownEditorTest<FollowRow>;

} // namespace

// A file the user opened and sees in the edit area is the one the status bar
// describes, whether or not the window or the editor has the focus.
TEST_P(ShownEditorStatus, TheStatusBarDescribesTheOpenedFile)
{
    const ShownEditorRow row = GetParam();
    // Has no parent, so it is a top-level window of its own and can take the activation away.
    QLineEdit other;
    const QString file = window.writeFile(QStringLiteral("main.c"), "int main(void)\n{\n}\n");
    CodeEdit *edit = nullptr;
    if (row.openBeforeShow)
        edit = window.openTextFile(Path(file), 0);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    if (row.earlierFile) {
        // Its caret on line 2, so that its text is not the opened file's.
        CodeEdit *earlier = window.openTextFile(
            Path(window.writeFile(QStringLiteral("earlier.c"), "a\nb\nc\n")), 0);
        ASSERT_NE(earlier, nullptr);
        earlier->gotoLine(2, 1);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), earlier);
    }
    if (row.toolFocused) {
        tool->show();
        tool->setFocus();
    }
    if (row.active == Active::OtherWindow) {
        other.show();
        QApplication::setActiveWindow(&other);
    } else if (row.active == Active::NoWindow) {
        QApplication::setActiveWindow(nullptr);
    }
    QCoreApplication::processEvents();
    if (!row.openBeforeShow)
        edit = window.openTextFile(Path(file), 0);
    QCoreApplication::processEvents();
    ASSERT_NE(edit, nullptr);
    StatusBarSections *sections = window.statusBarSections();
    // Two checks work together: the section repeats the opened editor's text, and that text is the
    // known Ln 1 Col 1 of a fresh caret, so two equally wrong texts would not pass.
    EXPECT_EQ(sections->text(StatusBarSections::CaretPosition), edit->statusText());
    EXPECT_EQ(edit->statusText(), QStringLiteral("Ln 1 Col 1"));
    EXPECT_EQ(sections->text(StatusBarSections::ReadOnly), QStringLiteral("R+W"));
    EXPECT_FALSE(sections->caretPicture().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    IdeWindow, ShownEditorStatus,
    testing::Values(
        ShownEditorRow {"OpenedBeforeTheWindowShows", true, false, Active::ThisWindow, false},
        ShownEditorRow {"OpenedInTheActiveWindow", false, false, Active::ThisWindow, false},
        ShownEditorRow {"OpenedWhileAToolHasTheFocus", false, true, Active::ThisWindow, false},
        ShownEditorRow {"OpenedWhileAnotherWindowIsActive", false, false, Active::OtherWindow,
                        false},
        ShownEditorRow {"OpenedWhileNoWindowIsActive", false, false, Active::NoWindow, false},
        ShownEditorRow {"OpenedAfterAnotherWhileNoWindowIsActive", false, false, Active::NoWindow,
                        true},
        ShownEditorRow {"OpenedAfterAnotherWhileAnotherWindowIsActive", false, false,
                        Active::OtherWindow, true}),
    [](const testing::TestParamInfo<ShownEditorRow> &info) { return info.param.name; });


// The status bar's sections are drawn whole the moment a file opens,
// before any later layout: the caret position beside the file's picture and
// the read-only state each have the room their texts need, in the machine's
// font and in a large one.
class StatusSectionsFont : public ShownEditorTest<int>
{
};

TEST_P(StatusSectionsFont, AreWholeAsSoonAsAFileOpens)
{
    const QString file = window.writeFile(QStringLiteral("main.c"), "int main(void)\n{\n}\n");
    // Takes effect after the window was built as a fixture member, so the sections have to adapt
    // to a font they were not created with.
    testsupport::ApplicationFontSize font(GetParam());
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    StatusBarSections *sections = window.statusBarSections();
    ASSERT_EQ(sections->text(StatusBarSections::CaretPosition), QStringLiteral("Ln 1 Col 1"));
    ASSERT_EQ(sections->text(StatusBarSections::ReadOnly), QStringLiteral("R+W"));
    QWidget *caret = sections->section(StatusBarSections::CaretPosition);
    QWidget *row = caret->parentWidget();
    // Collects what is cut, overlapping or outside as texts, so a failure prints the faults
    // themselves; an empty list means the row is whole.
    const auto faults = [&] {
        QStringList found = testsupport::cutTexts(row);
        for (QWidget *section : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            found << testsupport::cutTexts(section);
        const QList<QLabel *> labels = caret->findChildren<QLabel *>();
        // Compares the labels in pairs. A label counts as a picture when it shows a non-null
        // pixmap, and its rectangle must not overlap that of another label.
        for (const QLabel *picture : labels)
            for (const QLabel *text : labels)
                if (picture != text && picture->isVisibleTo(caret) && !picture->pixmap().isNull()
                    && picture->geometry().intersects(text->geometry()))
                    found << QStringLiteral("the picture lies over \"%1\"").arg(text->text());
        if (!row->parentWidget()->rect().contains(row->geometry()))
            found << QStringLiteral("the sections reach past the status bar");
        // The row and its sections are scanned separately, so one cut text can be reported twice.
        found.removeDuplicates();
        return found;
    };
    // The test processes no events between the opening and this check, so a layout left for the
    // event loop is caught here; the second check runs after the queue has been worked off.
    EXPECT_EQ(faults(), QStringList()) << "as the file opens";
    testsupport::saveDialogPicture(window.statusBar(),
                                   QStringLiteral("statusbar-")
                                           + QString::fromStdString(testsupport::fontRowName(GetParam())));
    QCoreApplication::processEvents();
    EXPECT_EQ(faults(), QStringList()) << "once laid out";
}

INSTANTIATE_TEST_SUITE_P(IdeWindow, StatusSectionsFont, testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

// The status bar keeps describing what the edit area shows while the user
// works on it from elsewhere.
TEST_P(ShownEditorFollowed, TheStatusBarFollowsTheShownEditor)
{
    const FollowRow row = GetParam();
    window.show();
    QApplication::setActiveWindow(&window);
    CodeEdit *first =
        window.openTextFile(Path(window.writeFile(QStringLiteral("first.c"), "a\nb\nc\n")), 0);
    ASSERT_NE(first, nullptr);
    // A different line for each editor tells from the text alone which one the status bar
    // describes: 3 for the first, 1 for the second until it is moved.
    first->gotoLine(3, 1);
    CodeEdit *second =
        window.openTextFile(Path(window.writeFile(QStringLiteral("second.c"), "a\nb\n")), 0);
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    if (row.toolFocused) {
        tool->show();
        tool->setFocus();
        QCoreApplication::processEvents();
    }
    QString expected;
    switch (row.step) {
    case Step::CloseTheShownFile:
        ASSERT_TRUE(second->close(false));
        expected = QStringLiteral("Ln 3 Col 1");
        break;
    case Step::CloseBothFiles:
        ASSERT_TRUE(second->close(false));
        // Lets the first editor come forward before it is closed too, so that the bar has to
        // change twice.
        QCoreApplication::processEvents();
        ASSERT_TRUE(first->close(false));
        expected = QStringLiteral("(No editor)");
        break;
    case Step::MoveTheShownFilesCaret:
        // Moved from code while the tool has the focus; the bar must follow the shown editor's
        // caret, not the focused widget.
        second->gotoLine(2, 1);
        expected = QStringLiteral("Ln 2 Col 1");
        break;
    }
    // With no event loop running, processEvents leaves deferred deletions waiting; sending them by
    // hand makes sure that closed editors are really gone before the text is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.statusBarSections()->text(StatusBarSections::CaretPosition), expected);
}

INSTANTIATE_TEST_SUITE_P(
    IdeWindow, ShownEditorFollowed,
    testing::Values(FollowRow {"CloseTheShownFile", Step::CloseTheShownFile, false},
                    FollowRow {"CloseTheShownFileFromATool", Step::CloseTheShownFile, true},
                    FollowRow {"CloseBothFiles", Step::CloseBothFiles, false},
                    FollowRow {"CloseBothFilesFromATool", Step::CloseBothFiles, true},
                    FollowRow {"MoveTheShownFilesCaretFromATool", Step::MoveTheShownFilesCaret,
                               true}),
    [](const testing::TestParamInfo<FollowRow> &info) { return info.param.name; });
