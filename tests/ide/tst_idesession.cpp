// The session file: open editors written group by group and reopened where
// they were, stored properties as attributes, the restored configuration.
#include "solutionfixture.h"

#include "common/childsave.h"
#include "common/keptfile.h"
#include "common/qtprinters.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"

#include "editor/codeedit.h"
#include "mainwindow/sessionopenfile.h"
#include "mainwindow/sessionparticipant.h"
#include "mainwindow/storedproperties.h"
#include "mainwindow/windowgroup.h"
#include "project/projectsystem.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>

#include <gtest/gtest.h>

using testsupport::SolutionFixture;

namespace {

QStringList fileNames(const QList<Edit *> &editors)
{
    QStringList names;
    for (Edit *edit : editors)
        names.append(edit->fileName().fileName());
    return names;
}

void closeEverything(IdeWindow &window)
{
    // Passing true is meant to close each editor without asking; the callers assert or rely on
    // none being left before they load a session.
    for (Edit *edit : window.openEditors())
        edit->close(true);
    // No event loop runs between the steps of a test, so pending deleteLater calls are carried out
    // here. Otherwise closed editors could still be around when the session is loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file that can't be opened gives an empty document, whose elements are null, so a caller sees
// missing tags or attributes and not a crash.
QDomDocument readDocument(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// Records what the session asks of a participant.
class RecordingParticipant : public QObject, public SessionParticipant
{
public:
    void clearSessionState() override { calls.append(QStringLiteral("clear")); }
    void writeSessionState(QDomDocument &, QDomElement &element, const QString &) override
    {
        element.setAttribute(QStringLiteral("state"), state);
    }
    void readSessionState(QDomDocument &, QDomElement &element, const QString &) override
    {
        // The word "null" records that the session held no element for this participant, which
        // differs from an element whose state is empty.
        calls.append(element.isNull() ? QStringLiteral("null")
                                      : element.attribute(QStringLiteral("state")));
    }
    QString state;
    // Holds clears and reads in the order they came, so a test can check that the clear comes
    // before the read.
    QStringList calls;
};

class SessionTest : public ::testing::Test
{
protected:
    // The window is shown and made active because the focused editor is part of what the session
    // records. The second group needs an object name: the saved records refer to it as "Second".
    SessionTest()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        second->setObjectName(QStringLiteral("Second"));
        window.addWindowGroup(second);
        session = window.files.path() + QStringLiteral("/s.hvSession");
    }
    CodeEdit *open(const QString &name, WindowGroup *group)
    {
        QString path = window.files.path() + QLatin1Char('/') + name;
        // A file that already exists is opened as it is, so a test can write its own content
        // first, and an editor can be opened again without losing the text on disk.
        if (!QFile::exists(path))
            path = window.writeFile(name);
        return window.openTextFile(Path(path), 0, QStringLiteral("UTF-8"), QPixmap(), group);
    }

    IdeTestSettings settings;
    TestIdeWindow window;
    // Built with the window's address, so it must stay declared after the window; members are
    // initialised in order of declaration.
    WindowGroup *second = new WindowGroup(&window, "Second");
    QString session;
};

TEST_F(SessionTest, EditorsComeBackGroupByGroupWithTheSelectedOneFocused)
{
    open(QStringLiteral("a.c"), window.edit);
    CodeEdit *b = open(QStringLiteral("b.c"), second);
    open(QStringLiteral("c.c"), window.edit);
    window.writeFile(QStringLiteral("d.c"), "one\ntwo\nthree four five\n");
    CodeEdit *d = open(QStringLiteral("d.c"), second);
    d->setCaret(CodeEditBufferPosition(2, 6));
    window.focusWindow(d);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.saveSessionFile(session));

    // Group by group, each in its own order.
    const QDomElement files = readDocument(session).documentElement().firstChildElement("Files");
    QStringList records;
    // Each record becomes path@group@selected. The files were opened alternately in the two
    // groups, so a.c, c.c, b.c, d.c can only come from writing one group after the other.
    for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        records.append(e.attribute("path") + '@' + e.attribute("windowGroup") + '@'
                       + e.attribute("selected"));
    EXPECT_EQ(records, (QStringList {"a.c@Edit@0", "c.c@Edit@0", "b.c@Second@0", "d.c@Second@1"}));

    closeEverything(window);
    ASSERT_TRUE(window.openEditors().isEmpty()) << fileNames(window.openEditors()).join(',').toStdString();
    ASSERT_TRUE(window.loadSessionFile(session));
    EXPECT_EQ(fileNames(window.openEditors()), (QStringList {"a.c", "c.c", "b.c", "d.c"}));
    CodeEdit *reopened = window.findCodeEdit(Path(window.files.path() + "/d.c"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->caret(), CodeEditBufferPosition(2, 6));
    EXPECT_TRUE(second->editors().contains(reopened));
    // Besides the caret and the group, the focus must return: d.c was the focused editor at the
    // time of the save and has to be the current one again.
    EXPECT_EQ(window.currentCodeEdit(1), reopened);
    Q_UNUSED(b);
}

TEST_F(SessionTest, AFileThatIsGoneIsSkipped)
{
    open(QStringLiteral("a.c"), window.edit);
    open(QStringLiteral("b.c"), window.edit);
    ASSERT_TRUE(window.saveSessionFile(session));
    closeEverything(window);
    // The file is removed after the save, so the session still names it. The load must succeed all
    // the same and open the one that is left.
    QFile::remove(window.files.path() + "/a.c");
    ASSERT_TRUE(window.loadSessionFile(session));
    EXPECT_EQ(fileNames(window.openEditors()), QStringList {"b.c"});
}

TEST_F(SessionTest, NamesOutsideLatin1SurviveTheRoundTrip)
{
    const QString name = QStringLiteral("Mörk/ä.c");
    open(name, window.edit);
    ASSERT_TRUE(window.saveSessionFile(session));
    QFile file(session);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The raw bytes are searched, not the parsed document, because a parser would hide whether the
    // name was written as UTF-8 or as character references.
    EXPECT_TRUE(bytes.contains(name.toUtf8()));
    closeEverything(window);
    ASSERT_TRUE(window.loadSessionFile(session));
    ASSERT_EQ(window.openEditors().size(), 1);
    EXPECT_EQ(window.openEditors().first()->fileName(), Path(window.files.path() + '/' + name));
}

TEST_F(SessionTest, ParticipantsWriteInNameOrderAndAMissingElementReadsNull)
{
    RecordingParticipant zeta, alpha;
    zeta.state = QStringLiteral("z");
    alpha.state = QStringLiteral("a");
    // Zeta is registered first and yet must be written second, so the order in the file comes from
    // the names and not from the registration.
    window.registerSessionParticipant(QStringLiteral("Zeta"), &zeta);
    window.registerSessionParticipant(QStringLiteral("Alpha"), &alpha);
    ASSERT_TRUE(window.saveSessionFile(session));
    QStringList tags;
    const QDomElement root = readDocument(session).documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags.append(e.tagName());
    // The participants come first, then the open files, then the window's own settings under its
    // class name.
    EXPECT_EQ(tags, (QStringList {"Alpha", "Zeta", "Files", "TestIdeWindow"}));

    {
        RecordingParticipant late;
        window.registerSessionParticipant(QStringLiteral("Late"), &late);
        // Three are registered while the inner object lives and two after the block, so a
        // destroyed participant drops out without a call to unregister it.
        EXPECT_EQ(window.sessionParticipants().size(), 3);
    }
    EXPECT_EQ(window.sessionParticipants().size(), 2); // gone with its object

    // Registered only after the save, so the file has no element for it. It is still cleared and
    // then asked to read, with a null element.
    RecordingParticipant absent;
    window.registerSessionParticipant(QStringLiteral("Absent"), &absent);
    ASSERT_TRUE(window.loadSessionFile(session));
    EXPECT_EQ(alpha.calls, (QStringList {"clear", "a"}));
    EXPECT_EQ(absent.calls, (QStringList {"clear", "null"}));
}

TEST_F(SessionTest, AMissingOrBrokenFileClearsTheParticipantsAndOpensNothing)
{
    RecordingParticipant participant;
    window.registerSessionParticipant(QStringLiteral("P"), &participant);
    EXPECT_FALSE(window.loadSessionFile(session + ".none"));
    window.writeFile(QStringLiteral("broken.hvSession"), "<session><Files>");
    EXPECT_FALSE(window.loadSessionFile(window.files.path() + "/broken.hvSession"));
    // One clear for each failed load and no read at all: old state is dropped even when there is
    // nothing to put in its place.
    EXPECT_EQ(participant.calls, (QStringList {"clear", "clear"}));
    EXPECT_TRUE(window.openEditors().isEmpty());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The placeholder text keeps a file that can't be read apart from an empty one, so two
    // comparisons of a lost file with an empty one can't pass by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A session bigger than what the disk has left: the write fails part-way.
// The last session stays whole and no temporary file is left behind.
TEST_F(SessionTest, AFullDiskKeepsTheLastSessionAndSaysSo)
{
    testsupport::ScratchFileSystem disk(window.files.path());
    const QString path = disk.filePath(QStringLiteral("s.hvSession"));
    RecordingParticipant participant;
    participant.state = QStringLiteral("small");
    window.registerSessionParticipant(QStringLiteral("P"), &participant);
    ASSERT_TRUE(window.saveSessionFile(path));
    // The bytes of the first save are the yardstick: after the failed save the file must equal
    // them exactly.
    const QByteArray before = fileBytes(path);
    ASSERT_TRUE(before.contains("state=\"small\""));

    ASSERT_TRUE(disk.fill());
    // The state grows to 64 KiB once the disk is full, so the write can't fit and must report
    // failure.
    participant.state = QString(64 * 1024, QLatin1Char('x'));
    EXPECT_FALSE(window.saveSessionFile(path));
    // Room is made again before the checks, so that what they find is the result of the failed
    // save and the reload works under normal conditions.
    disk.empty();
    EXPECT_EQ(fileBytes(path), before);
    // The session must be the only entry left, which also covers a half-written temporary beside
    // it.
    EXPECT_EQ(disk.entries(), QStringList {"s.hvSession"});
    ASSERT_TRUE(window.loadSessionFile(path));
    EXPECT_EQ(participant.calls.last(), QStringLiteral("small"));
}

// A session the user keeps behind a link, with mode 0640 and a group of its
// own, saved again: the link, the mode and the group stay.
TEST_F(SessionTest, KeepsTheLinkModeAndGroupOfTheUsersSession)
{
    testsupport::KeptFile kept(session, "<session/>\n");
    // The open editor gives the new session a content that differs from the bare file, and a.c is
    // the name handed to the final check.
    open(QStringLiteral("a.c"), window.edit);
    ASSERT_TRUE(window.saveSessionFile(kept.link()));
    EXPECT_TRUE(kept.keptWith("a.c"));
}

// Saving the session of an open solution on a full disk: the question says
// the write failed and why, not that the file could not be opened.
TEST(SessionQuestion, AFullDiskSaysTheWriteFailedAndWhy)
{
    testsupport::SolutionFixture fixture;
    testsupport::ScratchFileSystem disk(fixture.window.files.path());
    fixture.window.writeFile(QStringLiteral("scratch/A.c"), "int a;\n");
    const QString solution = fixture.writeSolution(QStringLiteral("scratch/s.hvProject"), {"A"});
    fixture.window.openSolution(solution, true);
    const QString path = fixture.window.sessionPath();
    // The session path follows from the solution's path, and this makes sure that it lies on the
    // small disk; otherwise filling the disk would not make the save fail.
    ASSERT_EQ(path, disk.filePath(QStringLiteral("s.hvSession")));
    RecordingParticipant participant;
    participant.state = QString(64 * 1024, QLatin1Char('x'));
    fixture.window.registerSessionParticipant(QStringLiteral("P"), &participant);
    ASSERT_TRUE(disk.fill());
    QStringList messages;
    {
        // The question is modal, so its answer must exist before the save. The messages are copied
        // out because the object ends with this block.
        ScriptedAnswers answers("Ignore");
        EXPECT_FALSE(fixture.window.saveSession());
        messages = answers.messages;
    }
    disk.empty();
    ASSERT_EQ(messages.size(), 1);
    // The system's reason depends on how the scratch disk is made: a mounted one runs out of
    // space, while without a mount the write hits a limit on file size.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Cannot write %1: %2").arg(path, reason)))
        << messages.first().toStdString();
}

TEST_F(SessionTest, AReadOnlyFolderKeepsTheLastSession)
{
    testsupport::ScratchFileSystem disk(window.files.path());
    const QString path = disk.filePath(QStringLiteral("s.hvSession"));
    open(QStringLiteral("a.c"), window.edit);
    ASSERT_TRUE(window.saveSessionFile(path));
    const QByteArray before = fileBytes(path);
    // A second editor is opened so that the session to be written differs from the stored one; an
    // overwrite would then show in the bytes.
    open(QStringLiteral("b.c"), window.edit);
    ASSERT_TRUE(disk.setReadOnly(true));
    EXPECT_FALSE(window.saveSessionFile(path));
    // Writing is allowed again before the checks so that the folder can be cleaned up even if one
    // of them fails.
    disk.setReadOnly(false);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(disk.entries(), QStringList {"s.hvSession"});
}

TEST_F(SessionTest, WindowSettingsRoundTripEvenEmptyLists)
{
    window.setDebugSearchPath({});
    window.setSessionSettings({QStringLiteral("a=1"), QStringLiteral("b=2")});
    window.setFileDialogDefaultFilter(QStringLiteral("C (*.c)"));
    ASSERT_TRUE(window.saveSessionFile(session));
    const QDomElement element
        = readDocument(session).documentElement().firstChildElement("TestIdeWindow");
    // The attribute must be written even for an empty list. If it were left out, a load would keep
    // whatever the window held, as absent attributes do not touch a property.
    EXPECT_TRUE(element.hasAttribute("debugSearchPath"));
    EXPECT_EQ(element.attribute("debugSearchPath"), QString());
    EXPECT_FALSE(element.hasAttribute("objectName")); // the bases' are not written
    // Each setting is changed after the save, so the values found after the load can only come
    // from the file.
    window.setDebugSearchPath({QStringLiteral("x")});
    window.setSessionSettings({});
    window.setFileDialogDefaultFilter(QString());
    ASSERT_TRUE(window.loadSessionFile(session));
    // Empty text must come back as a list without entries and not as a list with one empty entry.
    EXPECT_EQ(window.debugSearchPath(), QStringList());
    EXPECT_EQ(window.sessionSettings(), (QStringList {"a=1", "b=2"}));
    EXPECT_EQ(window.fileDialogDefaultFilter(), QStringLiteral("C (*.c)"));
}

// A text and the value it must turn into for a given type. The text is held as UTF-8 bytes, which
// is why the test decodes it with fromUtf8.
struct TextCase
{
    const char *name;
    const char *text;
    QMetaType::Type type;
    QVariant expected;
};

class VariantFromText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(VariantFromText, ConvertsToTheType)
{
    const TextCase &row = GetParam();
    const QVariant value = variantFromText(QString::fromUtf8(row.text), QMetaType(row.type));
    // The type is checked apart from the value because QVariant can call numbers of different
    // types equal, such as an int and a bool.
    EXPECT_EQ(value.metaType().id(), int(row.type));
    EXPECT_EQ(value, row.expected);
}

// The rows fix the edges: only the exact text "true" is true, a text that is no number gives 0,
// and "a\n" gives two entries with the second empty, while an empty text gives none.
INSTANTIATE_TEST_SUITE_P(
    Texts, VariantFromText,
    ::testing::Values(
        TextCase {"ExactTrue", "true", QMetaType::Bool, QVariant(true)},
        TextCase {"CapitalTrueIsFalse", "True", QMetaType::Bool, QVariant(false)},
        TextCase {"Number", "12", QMetaType::Int, QVariant(12)},
        TextCase {"NotANumberIsZero", "x", QMetaType::Int, QVariant(0)},
        TextCase {"EmptyTextIsAnEmptyList", "", QMetaType::QStringList, QVariant(QStringList())},
        TextCase {"LinesAreEntries", "a\nb", QMetaType::QStringList,
                  QVariant(QStringList {"a", "b"})},
        TextCase {"EmptyEntriesStay", "a\n", QMetaType::QStringList,
                  QVariant(QStringList {"a", ""})},
        TextCase {"Text", "Mörk", QMetaType::QString, QVariant(QStringLiteral("Mörk"))}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StoredProperties, AnElementOfAnotherClassRestoresNothing)
{
    QDomDocument document;
    QDomElement other = document.createElement(QStringLiteral("Other"));
    other.setAttribute(QStringLiteral("x"), QStringLiteral("5"));
    SessionOpenFile record;
    // The tag must match the object's class name. With "Other" the call returns false and x keeps
    // its 0, although the attribute itself would fit.
    EXPECT_FALSE(restoreObjectProperties(other, &record));
    EXPECT_EQ(record.x(), 0);
    QDomElement own = document.createElement(QStringLiteral("SessionOpenFile"));
    own.setAttribute(QStringLiteral("x"), QStringLiteral("5"));
    EXPECT_TRUE(restoreObjectProperties(own, &record));
    EXPECT_EQ(record.x(), 5);
    EXPECT_EQ(record.codecName(), QStringLiteral("Latin1")); // absent: the default stays
}

class RestoredSelection : public ::testing::Test, public SolutionFixture
{
};

TEST_F(RestoredSelection, TheRestoredConfigurationIsSelectedOnce)
{
    // The solution is opened first, so that the box already lists Debug and Release when the
    // session picks one of them.
    window.openSolution(writeSolution(QStringLiteral("s.hvProject"), {"A", "B"}), true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    const QString path = window.files.path() + QStringLiteral("/x.hvSession");
    window.writeFile(QStringLiteral("x.hvSession"),
                     "<session><TestIdeWindow buildConfiguration=\"Release\" activeProject=\"B\"/>"
                     "</session>");
    ASSERT_TRUE(window.loadSessionFile(path));
    QComboBox *box = window.configurationComboBox();
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    // Release must appear once. Selecting the restored name by adding it to the box would leave it
    // there twice.
    EXPECT_EQ(entries, (QStringList {"Debug", "Release", "", "<Edit Configurations...>"}));
    EXPECT_EQ(window.buildConfiguration(), QStringLiteral("Release"));
    EXPECT_EQ(window.activeProjectName(), QStringLiteral("B"));
}

} // namespace

// A session file that holds no session: cut short by a crash while the
// solution opened, or well-formed XML of another kind under its name. The
// solution opens, the file is kept beside it untouched, the user is told once
// where it is, and closing the solution writes a new session without
// replacing the kept one.
struct DamagedSessionRow
{
    const char *name;
    QByteArray bytes;
};

class SessionDamaged : public ::testing::TestWithParam<DamagedSessionRow>
{
};

TEST_P(SessionDamaged, IsKeptAsideToldOnceAndNeverSavedOver)
{
    testsupport::SolutionFixture fixture;
    const QString solution = fixture.writeSolution(QStringLiteral("s.hvProject"), {"A"});
    const QByteArray damaged = GetParam().bytes;
    // The damaged file is put at the solution's session path before the solution is opened, so the
    // opening itself runs into it.
    const QString path = fixture.window.writeFile(QStringLiteral("s.hvSession"), damaged);
    QStringList messages;
    {
        ScriptedAnswers answers("OK");
        fixture.window.openSolution(solution, true);
        ASSERT_EQ(fixture.window.sessionPath(), path);
        // Two rounds let a message queued during the opening arrive, along with events that it
        // posts in turn, before the messages are copied.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        messages = answers.messages;
        fixture.window.closeSolution(QString());
        // Closing has written a new, readable session, so the second opening must add no message;
        // the comparison below checks the whole list.
        fixture.window.openSolution(solution, true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        fixture.window.closeSolution(QString());
        EXPECT_EQ(answers.messages, messages);
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(path + QStringLiteral(" could not be read")))
        << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("kept unchanged as ") + path
                                          + QStringLiteral(".damaged")))
        << messages.first().toStdString();
    EXPECT_EQ(fileBytes(path + QStringLiteral(".damaged")), damaged);
    // The session path itself holds a proper session again, while the damaged bytes stay under the
    // .damaged name.
    EXPECT_TRUE(fileBytes(path).contains("<session"));
    // A second kept copy would mean that the newly written session had been taken for a damaged
    // one too.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged-2")));
}

// The first row ends inside an attribute and can't be parsed. The other two are well-formed, and
// the last even contains Files and SessionOpenFile, so the name of the root element has to decide.
INSTANTIATE_TEST_SUITE_P(
    Files, SessionDamaged,
    ::testing::Values(
        DamagedSessionRow {"CutShort",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<session>\n <Files>\n"
                           "  <SessionOpenFile path=\"A.c\" windowGroup=\"Ed"},
        DamagedSessionRow {"AWebPage", "<html/>"},
        DamagedSessionRow {"AnotherProgramsXml",
                           "<?xml version=\"1.0\"?>\n<settings><Files><SessionOpenFile "
                           "path=\"A.c\"/></Files></settings>\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A large session save killed at random moments: the session file holds the
// last session or the new one, whole, never a cut file and never nothing;
// and the next save that finishes leaves none of the killed saves'
// temporary files.
TEST_F(SessionTest, AKilledSaveLeavesTheOldOrTheNewSessionAndTheNextSaveItsTemporary)
{
    RecordingParticipant participant;
    window.registerSessionParticipant(QStringLiteral("P"), &participant);
    // The large state makes a save last long enough to be killed in the middle of the write. Both
    // versions are saved once undisturbed to get their exact bytes; they differ only in the
    // repeated letter.
    participant.state = QString(8 * 1024 * 1024, QLatin1Char('n'));
    ASSERT_TRUE(window.saveSessionFile(session));
    const QByteArray newBytes = fileBytes(session);
    participant.state = QString(8 * 1024 * 1024, QLatin1Char('o'));
    ASSERT_TRUE(window.saveSessionFile(session));
    const QByteArray oldBytes = fileBytes(session);
    // The state returns to the new version here, so each killed save tries to replace the old
    // bytes with the new ones.
    participant.state = QString(8 * 1024 * 1024, QLatin1Char('n'));
    const testsupport::KillRounds outcome = testsupport::killAtRandomMoments(
        20,
        [&] {
            QFile file(session);
            // Each round starts again from the old session. The assertion leaves only this lambda,
            // which is why the lambda must return nothing.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(oldBytes);
        },
        [&] { window.saveSessionFile(session); },
        [&](int) { return testsupport::oldOrNew(session, oldBytes, newBytes); }, 1);
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join('\n').toStdString();
    // At least one save must have been hit midway; if every kill came too early or too late, the
    // absence of failures would show nothing.
    EXPECT_GT(outcome.killedMidway, 0);

    ASSERT_TRUE(window.saveSessionFile(session));
    EXPECT_EQ(fileBytes(session), newBytes);
    // The temporary names start with a dot, so the listing must ask for hidden files; without that
    // flag it would come back empty even with leftovers present.
    EXPECT_EQ(QDir(QFileInfo(session).absolutePath()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden),
              QStringList());
}
