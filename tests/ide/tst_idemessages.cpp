/*
 * Checks what the IDE does with text handed to it: messages from a second start, searches,
 * favourites and the launcher's choice of product. SingleInstance listens on a local socket, and a
 * sender passes it a path; the first tests cover the socket's place and permissions, the bytes it
 * accepts and its refusals. Sending blocks, so it runs on a second thread while the test's own
 * thread keeps handling events for the listener. Later tests call the window's handlers directly
 * and read what small recording classes noted. The runtime folder variable, the file type registry
 * and the stored settings are shared by the whole process, so tests that change them also put them
 * back or clear them.
 */
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "editor/spotlightinterface.h"
#include "editortools/historylistview.h"
#include "editortools/historymanager.h"
#include "foundation/productidentity.h"
#include "ide/singleinstance.h"
#include "ide/zorvanchooserdialog.h"
#include "mainwindow/filetype.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The socket in a private runtime folder of the test's own.
class RuntimeFolder
{
public:
    RuntimeFolder()
        : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        // The folder must be closed to group and others, or the socket would be placed elsewhere,
        // as the test with an open folder shows.
        chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    // Runs before the temporary folder is deleted, so the variable never names a folder that is
    // gone. A variable that was set but empty ends up unset.
    ~RuntimeFolder()
    {
        if (m_previous.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_previous);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Sends from another thread, as a second start does from its own process,
// while this thread's event loop lets the listener answer.
bool sendFromOtherThread(SingleInstance &sender, const QString &message)
{
    // -1 while the send is running, then 1 for sent or 0 for failed. It is atomic because one
    // thread writes it while the other polls it.
    std::atomic<int> result { -1 };
    std::thread thread([&] { result = sender.sendMessage(message, 3000) ? 1 : 0; });
    // Keeps this thread's events going until the sender is done. The outcome of the wait can be
    // ignored, since join() waits for the thread anyway.
    testsupport::waitUntil([&] { return result != -1; });
    // Must come before the return: the thread uses this function's locals, and destroying a
    // std::thread that was not joined ends the program.
    thread.join();
    return result == 1;
}

TEST(SingleInstance, SocketIsTheUsersAndCarriesTheMessage)
{
    RuntimeFolder runtime;
    SingleInstance running(QStringLiteral("Morvec Halvorin"));
    // The space in the name becomes a hyphen in the file name.
    EXPECT_EQ(running.socketPath(), runtime.path() + "/Morvec-Halvorin.socket");
    ASSERT_TRUE(running.listen());
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(running.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // 077 picks out the permissions of group and others: mode 0600 gives 0 and passes, while 0644
    // gives 044 and fails.
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    EXPECT_EQ(info.st_uid, getuid());

    QSignalSpy received(&running, &SingleInstance::messageReceived);
    SingleInstance second(QStringLiteral("Morvec Halvorin"));
    // The first instance holds the socket, so the second cannot listen and takes the sender's
    // part.
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(sendFromOtherThread(second, QStringLiteral("/home/u/Pröjekt.hvProject")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first().at(0).toString(), "/home/u/Pröjekt.hvProject");
}

// A runtime folder open to everyone is passed over. The socket's name then ends in the user's
// number, "-1000.socket" for user 1000, which keeps two users apart in a shared place.
TEST(SingleInstance, WithoutPrivateRuntimeFolderTheUserIsInTheName)
{
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir open;
    chmod(QFile::encodeName(open.path()).constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
    const QString path = SingleInstance::socketPath(QStringLiteral("Morvec Halvorin"));
    EXPECT_FALSE(path.startsWith(open.path()));
    EXPECT_TRUE(path.endsWith(QStringLiteral("-%1.socket").arg(getuid())));
    qputenv("XDG_RUNTIME_DIR", previous);
}

TEST(SingleInstance, StaleSocketOfAnEndedInstanceIsReplaced)
{
    RuntimeFolder runtime;
    SingleInstance instance(QStringLiteral("Stale"));
    {
        // A plain file stands in for the socket left behind; the block closes it before listen()
        // has to replace it.
        QFile stale(instance.socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(instance.listen());
    EXPECT_TRUE(instance.isListening());
}

struct MessageCase
{
    const char *name;
    QByteArray bytes;
    bool accepted;
};

class HandedOverMessage : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(HandedOverMessage, Validated)
{
    const MessageCase &c = GetParam();
    QString text;
    EXPECT_EQ(SingleInstance::isAcceptableMessage(c.bytes, &text), c.accepted);
    // An accepted message must turn back into the very bytes that came in; for a refused one the
    // text is left unchecked.
    if (c.accepted)
        EXPECT_EQ(text.toUtf8(), c.bytes);
}

// In "BrokenUtf8" the byte c3 announces a second byte, but "(" cannot be one. "Nul" gives its
// length, 4, because a plain C string would stop after "/a" and pass. "TooLong" is a single byte
// over the limit. An empty message is accepted; handleMessage merely raises the window for it.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandedOverMessage,
    ::testing::Values(
        MessageCase { "Path", "/home/u/a.hvProject", true },
        MessageCase { "Empty", "", true },
        MessageCase { "Utf8", "/home/u/\xc3\xa4.c", true },
        MessageCase { "BrokenUtf8", "/home/u/\xc3(.c", false },
        MessageCase { "LineFeed", "/home/u/a.c\n/etc/passwd", false },
        MessageCase { "Nul", QByteArray("/a\0b", 4), false },
        MessageCase { "TooLong", QByteArray(SingleInstance::maxMessageBytes + 1, 'a'), false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SingleInstance, RefusesAnOversizedDeclaredLength)
{
    RuntimeFolder runtime;
    SingleInstance running(QStringLiteral("Refuse"));
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);
    // -1 while the peer is at work, 0 when it got no connection or no reply, otherwise the byte it
    // was answered with.
    std::atomic<int> answer { -1 };
    std::thread peer([&] {
        QLocalSocket socket;
        socket.connectToServer(running.socketPath());
        if (!socket.waitForConnected(60000)) {
            answer = 0;
            return;
        }
        // Four bytes declare a length of 0x7fffffff, or 2147483647, and no text follows, so the
        // refusal must come from the declared length alone.
        socket.write(QByteArray("\x7f\xff\xff\xff", 4));
        socket.waitForBytesWritten(60000);
        char reply = 0;
        if (socket.waitForReadyRead(60000))
            socket.getChar(&reply);
        answer = reply;
    });
    // Covers the peer's three waits of 60000 ms each, so a slow peer can finish before this gives
    // up.
    testsupport::waitUntil([&] { return answer != -1; }, 180000);
    peer.join();
    EXPECT_EQ(answer, 'R');
    EXPECT_EQ(received.size(), 0);
}

// The window records the solutions it is asked to open.
class MessageWindow : public TestIdeWindow
{
public:
    void openSolution(const QString &path, bool) override { solutions.append(path); }
    QStringList solutions;
};

class HandOverType : public FileType
{
public:
    bool open(const Path &file, ProjectElement *) override
    {
        opened.append(file.toString());
        return true;
    }
    bool edit(const Path &, ProjectElement *) override { return false; }
    bool run(const Path &, ProjectElement *) override { return false; }
    int kind() const override { return HandOverKind; }
    QStringList opened;
};

TEST(HandleMessage, SolutionsPackagesAndDocuments)
{
    IdeTestSettings settings;
    MessageWindow window;
    HandOverType type;
    // The registry keeps a pointer to a local object, so the entry is taken out at the end of the
    // test. The key is in lower case, while the file opened below ends in "hvPackage".
    fileTypeRegistry().insert(QStringLiteral("hvpackage"), &type);
    // Starts minimized so that raising the window can be seen.
    window.showMinimized();

    window.handleMessage(QStringLiteral("/work/X.HVPROJECT"));
    EXPECT_EQ(window.solutions, QStringList({ "/work/X.HVPROJECT" }));
    EXPECT_FALSE(window.isMinimized());

    {
        // A second dot makes it no package archive: the file types decide.
        ScriptedAnswers none(QStringList {});
        window.handleMessage(QStringLiteral("/work/board.rev.hvPackage"));
        EXPECT_TRUE(none.headings.isEmpty());
        EXPECT_EQ(type.opened, QStringList({ "/work/board.rev.hvPackage" }));
    }
    {
        // Declines the question, so the test sees that it was asked without a package being
        // installed.
        ScriptedAnswers answers("No");
        window.handleMessage(QStringLiteral("/work/b.hvPackage"));
        EXPECT_EQ(answers.headings, QStringList({ "Install package?" }));
    }
    // Relative paths and texts that are no file only raise the window.
    window.showMinimized();
    window.handleMessage(QStringLiteral("Y.hvProject"));
    window.handleMessage(QString());
    EXPECT_EQ(window.solutions.size(), 1);
    EXPECT_FALSE(window.isMinimized());
    fileTypeRegistry().remove(QStringLiteral("hvpackage"));
}

// A searchable child of the window: one hit per search.
class Searchable : public QObject, public SpotlightInterface
{
public:
    using QObject::QObject;
    void spotlightFind(const QString &text, HistoryManager *results) override
    {
        // Puts the search text into the location, so the test can read back exactly what the
        // window searched for; -1 stands for no line and no column.
        Bookmark hit(QStringLiteral("/hits/") + text, -1, -1, text);
        results->visit(hit);
        ++searches;
    }
    int searches = 0;
};

// Blank text is cleared without a search or a result list. "  main   loop " is trimmed and its
// inner spaces are reduced to one, so its hit is "/hits/main loop". The second search must get a
// list with its own store, leaving the first one's results in place.
TEST(SearchBox, BlankTextOnlyClearsEachSearchHasItsOwnStore)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    auto *searchable = new Searchable(&window);
    window.searchBox()->setEditText(QStringLiteral("   "));
    window.searchZorvan();
    EXPECT_EQ(searchable->searches, 0);
    EXPECT_TRUE(window.searchBox()->currentText().isEmpty());
    EXPECT_TRUE(window.findChildren<HistoryListView *>(QStringLiteral("Search")).isEmpty());

    window.searchBox()->setEditText(QStringLiteral("  main   loop "));
    window.searchZorvan();
    window.searchBox()->setEditText(QStringLiteral("uart"));
    window.searchZorvan();
    EXPECT_EQ(searchable->searches, 2);
    EXPECT_TRUE(window.searchBox()->currentText().isEmpty());
    const QList<HistoryListView *> lists =
        window.findChildren<HistoryListView *>(QStringLiteral("Search"));
    ASSERT_EQ(lists.size(), 2);
    EXPECT_NE(lists[0]->store(), lists[1]->store());
    QStringList addresses;
    for (HistoryListView *list : lists)
        for (const Bookmark &entry : list->store()->entries())
            addresses.append(entry.location());
    // Sorted because the order of the two lists is not part of what is tested.
    addresses.sort();
    EXPECT_EQ(addresses, QStringList({ "/hits/main loop", "/hits/uart" }));
}

TEST(Favorites, CurrentEditorsPlaceOrNothingOutsideGroups)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    // Has the focus but lies in no window group, so it offers no place to add.
    auto *outside = new QLineEdit(&window);
    outside->show();
    outside->setFocus();
    QCoreApplication::processEvents();
    window.addToFavorites();
    EXPECT_TRUE(window.favouritesHistory()->entries().isEmpty());

    const QString file = window.writeFile(QStringLiteral("fav.c"));
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_TRUE(edit);
    edit->setFocus();
    QCoreApplication::processEvents();
    window.addToFavorites();
    ASSERT_EQ(window.favouritesHistory()->entries().size(), 1);
    EXPECT_TRUE(window.favouritesHistory()->entries().first().location().contains("fav.c"));
}

TEST(Chooser, SecondClickStoredOkWithoutClickStoresNothing)
{
    QStandardPaths::setTestModeEnabled(true);
    // Starts from empty settings, as the check after the first dialog expects no keys at all.
    QSettings().clear();
    const QList<ProductChoice> choices { { "Halvorin", Version(4, 2, 1) },
                                         { "Halvorin Pro", Version(5, 0) } };
    {
        ZorvanChooserDialog dialog(choices, 2);
        dialog.onOk();
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_TRUE(QSettings().allKeys().isEmpty());
    }
    ZorvanChooserDialog dialog(choices, 2);
    // Two clicks before OK: the later one, on the first product, must be the one stored.
    dialog.buttons()[1]->click();
    dialog.buttons()[0]->click();
    dialog.onOk();
    EXPECT_EQ(dialog.result(), 1);
    QSettings stored;
    EXPECT_EQ(launcherSettingsKey(2, "Version"),
              QString::fromUtf8(makerName()) + "/Quilldar Launcher/Last Selected/2/Version");
    EXPECT_EQ(stored.value(launcherSettingsKey(2, "Product")).toString(), "Halvorin");
    // Version 4, 2, 1 is stored with a two-digit minor number and its last part as a letter, 1
    // being "a".
    EXPECT_EQ(stored.value(launcherSettingsKey(2, "Version")).toString(), "4.02a");
    ZorvanChooserDialog cancelled(choices, 3);
    cancelled.onCancel();
    EXPECT_EQ(cancelled.result(), 0);
    stored.clear();
}

} // namespace
