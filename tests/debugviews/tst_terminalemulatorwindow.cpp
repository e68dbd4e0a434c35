/*
 * Checks the terminal emulator window from its settings down to the bytes on the line. One fixture
 * puts a recording link under the window, to see how the port is opened and what is written; the
 * other uses the window's own link on a pseudo-terminal, so bytes cross a real device. Tests call
 * poll() by hand instead of waiting for the timer. Further tests cover the texts that map to link
 * values, the handing over of the port around a debug session, and the list of serial ports with
 * its property editor.
 */
#include "debughostwindow.h"

#include "debugviews/comporteditor.h"
#include "debugviews/serialportlister.h"
#include "debugviews/serialterminallink.h"
#include "debugviews/terminalemulatorwindow.h"
#include "debugviews/terminalwidget.h"
#include "gui/filedialog.h"
#include "gui/zorvancombobox.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"
#include "settings/simplepropertyvalue.h"

#include "common/qtprinters.h"
#include "common/scriptedanswers.h"

#include <QAction>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the slave's path is the port, the master is the
// target's UART.
class PseudoTerminal
{
public:
    // If openpty fails the path stays empty, and isValid() lets a test stop before it connects.
    PseudoTerminal()
    {
        char name[256] = {};
        int slave = -1;
        if (openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            m_slavePath = QString::fromLocal8Bit(name);
            // The port opens the slave by its path; this end is not needed.
            ::close(slave);
        }
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // A write may take fewer bytes than asked, so the loop goes on from where the last one ended.
    // On an error it returns quietly, and the test notices by the bytes that do not arrive.
    void write(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    // What arrives at the master, until count bytes came or nothing more
    // comes for a while.
    QByteArray read(qsizetype count) const
    {
        QByteArray bytes;
        while (bytes.size() < count) {
            // Each round waits up to two seconds for more data, so a short delivery ends in a
            // failed comparison and not in a hang.
            pollfd entry { m_master, POLLIN, 0 };
            if (::poll(&entry, 1, 2000) <= 0)
                break;
            // A round takes up to 512 bytes whatever count says, so the result can be longer than
            // count. The 600 bytes of the sent file need at least two rounds.
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

private:
    // Owned by this object and closed in the destructor; -1 means no pair was opened.
    int m_master = -1;
    QString m_slavePath;
};

// A link that records how it was opened and what was written, and hands
// out the bytes a test put in.
class RecordingLink : public TerminalLink
{
public:
    // The text lists, in order, port, baud rate, data bits, parity, stop bits, flow control, the
    // extra flag and the mode. The call is recorded even when refuse makes it fail. The values are
    // members of the base class and must be set before the call.
    bool open(int mode) override
    {
        opens.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 mode %8")
                             .arg(portName)
                             .arg(baudRate)
                             .arg(dataBits)
                             .arg(parity)
                             .arg(stopBits)
                             .arg(flowControl)
                             .arg(extraFlag)
                             .arg(mode));
        opened = !refuse;
        return opened;
    }
    void close() override
    {
        opened = false;
        ++closes;
    }
    // -1 means nothing is waiting. The cast to quint8 keeps a 0xFF byte apart from that: it comes
    // out as 255.
    int readByte() override
    {
        if (incoming.isEmpty())
            return -1;
        const int byte = quint8(incoming.front());
        incoming.remove(0, 1);
        return byte;
    }
    void writeByte(quint8 byte) override { written.append(char(byte)); }

    QStringList opens;
    int closes = 0;
    QByteArray incoming;
    QByteArray written;
    bool refuse = false;
};

// Stands in for the system's port list as long as it lives. The destructor installs null, so two
// of these must not overlap in one test.
class FixedPorts : public SerialPortLister
{
public:
    FixedPorts() { install(this); }
    ~FixedPorts() override { install(nullptr); }
    QList<Port> ports() override { return list; }
    QList<Port> list;
};

// The widget's lines from the top, including a last one that has no line end yet.
QStringList lines(const TerminalWidget *terminal)
{
    QStringList texts;
    for (int line = 0; line < terminal->lineCount(); ++line)
        texts.append(terminal->lineText(line));
    return texts;
}

// A window over a recording link.
class TerminalTest : public testing::Test
{
protected:
    // The window owns the link; the pointer kept here is for looking inside it. The cast holds
    // because the window was just given a RecordingLink. The port is set but not opened.
    TerminalTest()
        : window(nullptr, std::make_unique<RecordingLink>())
        , link(static_cast<RecordingLink *>(window.link()))
    {
        setting(TerminalEmulatorWindow::PortSetting, "/dev/ttyUSB0");
    }

    // The window reacts to the change at once: if it is connected, a changed link setting closes
    // and reopens the port.
    void setting(TerminalEmulatorWindow::Setting which, const QString &text)
    {
        window.setting(which)->setValue(text);
    }

    // The window must come before link, whose initial value is taken from it, and after the host.
    DebugHostWindow host;
    TerminalEmulatorWindow window;
    RecordingLink *link;
};

// A window over a serial-port link on a pseudo-terminal.
class PtyTerminalTest : public testing::Test
{
protected:
    PtyTerminalTest()
    {
        window.setting(TerminalEmulatorWindow::PortSetting)->setValue(pty.slavePath());
    }
    // The file dialog runner is global to the program, so a test's scripted answer is removed
    // here.
    ~PtyTerminalTest() override { setFileDialogRunner({}); }

    // Returns void because the fatal assertions need it. The first one tells a missing
    // pseudo-terminal apart from a window that fails to connect.
    void connectNow()
    {
        ASSERT_TRUE(pty.isValid());
        window.connectPort();
        ASSERT_TRUE(window.terminal()->isConnected());
    }

    // Declared first so that the master end is still open while the window is destroyed.
    PseudoTerminal pty;
    DebugHostWindow host;
    TerminalEmulatorWindow window;
};

// map points to one of the window's static conversion functions; text is the stored setting and
// value what the link gets.
struct MappingRow
{
    const char *name;
    int (*map)(const QString &);
    const char *text;
    int value;
};

class SettingTexts : public testing::TestWithParam<MappingRow>
{
};

// entry is the text in the combo box and port the device name expected from it.
struct EntryRow
{
    const char *name;
    const char *entry;
    const char *port;
};

class PortEntries : public testing::TestWithParam<EntryRow>
{
};

} // namespace

TEST_P(SettingTexts, MapToTheLinksValues)
{
    EXPECT_EQ(GetParam().map(GetParam().text), GetParam().value);
}

// Texts outside the supported set fall back to a default: 250000 and 14400 give 9600 baud, 9 gives
// 8 data bits, Mark, 3 and RTS give 0. Baud rate and data bits are passed as numbers, the rest as
// codes, so 1.5 stop bits becomes 1.
INSTANTIATE_TEST_SUITE_P(
        Terminal, SettingTexts,
        testing::Values(MappingRow { "Baud57600", &TerminalEmulatorWindow::baudRateOf, "57600", 57600 },
                        MappingRow { "Baud250000", &TerminalEmulatorWindow::baudRateOf, "250000", 9600 },
                        MappingRow { "Baud14400", &TerminalEmulatorWindow::baudRateOf, "14400", 9600 },
                        MappingRow { "DataBits7", &TerminalEmulatorWindow::dataBitsOf, "7", 7 },
                        MappingRow { "DataBits9", &TerminalEmulatorWindow::dataBitsOf, "9", 8 },
                        MappingRow { "ParityEven", &TerminalEmulatorWindow::parityOf, "Even", 1 },
                        MappingRow { "ParityMark", &TerminalEmulatorWindow::parityOf, "Mark", 0 },
                        MappingRow { "StopBitsOneAndHalf", &TerminalEmulatorWindow::stopBitsOf, "1.5", 1 },
                        MappingRow { "StopBits3", &TerminalEmulatorWindow::stopBitsOf, "3", 0 },
                        MappingRow { "FlowHardware", &TerminalEmulatorWindow::flowControlOf, "Hardware", 2 },
                        MappingRow { "FlowRts", &TerminalEmulatorWindow::flowControlOf, "RTS", 0 }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_P(PortEntries, GiveTheirPort)
{
    EXPECT_EQ(COMPortEditor::portOfEntry(GetParam().entry), QString(GetParam().port));
}

// The port is what the last pair of parentheses holds: in the third case (CP2102) belongs to the
// description. An entry without parentheses is the port itself.
INSTANTIATE_TEST_SUITE_P(
        Terminal, PortEntries,
        testing::Values(EntryRow { "WithDescription", "USB Serial Port (/dev/ttyUSB0)", "/dev/ttyUSB0" },
                        EntryRow { "LocationAlone", "/dev/ttyS0", "/dev/ttyS0" },
                        EntryRow { "ParenthesesInTheDescription", "USB-Serial (CP2102) (/dev/ttyUSB1)", "/dev/ttyUSB1" },
                        EntryRow { "Typed", "COM7", "COM7" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(PtyTerminalTest, BytesFromTheTargetShowAfterAPollWithTheirLineEnds)
{
    connectNow();
    // Large enough for the 19 bytes below to arrive in a single poll. Both CR LF and a lone LF end
    // a line once, without an empty line between.
    window.terminal()->setBytesPerPoll(100);
    pty.write("boot ok\r\nready\nlast");
    window.terminal()->poll();
    EXPECT_EQ(lines(window.terminal()), QStringList({ "boot ok", "ready", "last" }));
    EXPECT_TRUE(window.terminal()->pollTimer()->isActive());
    EXPECT_EQ(window.terminal()->pollTimer()->interval(), 100);
}

TEST_F(PtyTerminalTest, APollReadsAtMostBytesPerPoll)
{
    connectNow();
    // Two polls of 3 bytes leave four of the ten waiting. The limit of 0 is raised to 1, so the
    // next poll adds one digit; a negative limit is raised as well.
    window.terminal()->setBytesPerPoll(3);
    pty.write("0123456789");
    window.terminal()->poll();
    EXPECT_EQ(lines(window.terminal()), QStringList({ "012" }));
    window.terminal()->poll();
    EXPECT_EQ(lines(window.terminal()), QStringList({ "012345" }));
    window.terminal()->setBytesPerPoll(0);
    EXPECT_EQ(window.terminal()->bytesPerPoll(), 1);
    window.terminal()->poll();
    EXPECT_EQ(lines(window.terminal()), QStringList({ "0123456" }));
    window.terminal()->setBytesPerPoll(-5);
    EXPECT_EQ(window.terminal()->bytesPerPoll(), 1);
}

TEST_F(PtyTerminalTest, ASentFileArrivesInOrder)
{
    connectNow();
    QTemporaryDir dir;
    QByteArray contents;
    // As 7 and 256 share no factor, the first 256 bytes take on every byte value, among them 0,
    // CR, LF and control characters. A link that translated or swallowed one of them would fail
    // here.
    for (int i = 0; i < 600; ++i)
        contents.append(char(i * 7));
    const QString name = dir.filePath("image.bin");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // Closed before sending, so that the contents are written out when the window reads the file.
    file.close();
    setFileDialogRunner([name](const FileDialogRequest &) {
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files = QStringList { name };
        return answer;
    });
    window.sendFile();
    EXPECT_EQ(pty.read(contents.size()), contents);
}

TEST_F(PtyTerminalTest, TypedTextReachesTheTarget)
{
    connectNow();
    // The carriage return has to arrive as it is, neither turned into a line feed nor doubled.
    window.terminal()->sendText("help\r");
    EXPECT_EQ(pty.read(5), QByteArray("help\r"));
}

TEST_F(PtyTerminalTest, ASecondConnectIsRefused)
{
    connectNow();
    // Answers the message box, which would otherwise wait for a user, and keeps its heading and
    // text. The refusal must leave the existing connection in place.
    ScriptedAnswers answers("OK");
    window.connectPort();
    EXPECT_EQ(answers.headings, QStringList({ "Connect failed" }));
    EXPECT_EQ(answers.messages, QStringList({ "Cannot connect to port '" + pty.slavePath() + "'." }));
    EXPECT_TRUE(window.terminal()->isConnected());
}

TEST_F(PtyTerminalTest, APortThatDoesNotOpenIsReportedAndTheActionsStayClosed)
{
    // Replaces the pseudo-terminal's path while nothing is connected, so the first attempt to open
    // happens in connectPort().
    window.setting(TerminalEmulatorWindow::PortSetting)->setValue("/nonexistent/ttyX");
    ScriptedAnswers answers("OK");
    window.connectPort();
    EXPECT_EQ(answers.messages, QStringList({ "Cannot connect to port '/nonexistent/ttyX'." }));
    EXPECT_FALSE(window.terminal()->isConnected());
    EXPECT_TRUE(window.connectAction()->isEnabled());
    EXPECT_FALSE(window.disconnectAction()->isEnabled());
    EXPECT_FALSE(window.sendButton()->isEnabled());
}

TEST_F(PtyTerminalTest, AFileThatCannotBeOpenedIsReportedNotThrown)
{
    connectNow();
    // The dialog is accepted with a file that does not exist, so the failure comes from opening
    // it. A message is shown and the port stays connected.
    setFileDialogRunner([](const FileDialogRequest &) {
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files = QStringList { "/nonexistent/image.bin" };
        return answer;
    });
    ScriptedAnswers answers("OK");
    window.sendFile();
    EXPECT_EQ(answers.messages, QStringList({ "cannot open /nonexistent/image.bin." }));
    EXPECT_TRUE(window.terminal()->isConnected());
}

TEST_F(TerminalTest, TheConnectTextsShowTheSettingsAsStored)
{
    // Inside the parentheses stand baud rate, the first letter of the parity, data bits and stop
    // bits. They come from the stored texts, so even parity reads E and not the 1 that the link
    // gets.
    setting(TerminalEmulatorWindow::BaudRateSetting, "57600");
    setting(TerminalEmulatorWindow::ParitySetting, "Even");
    setting(TerminalEmulatorWindow::DataBitsSetting, "7");
    setting(TerminalEmulatorWindow::StopBitsSetting, "2");
    EXPECT_EQ(window.connectAction()->menuText(), "&Connect /dev/ttyUSB0 (57600,E,7,2)");
    EXPECT_EQ(window.connectAction()->toolTip(), "Connect /dev/ttyUSB0 (57600,E,7,2)");
    EXPECT_EQ(window.disconnectAction()->toolTip(), "Disconnect /dev/ttyUSB0");
}

TEST_F(TerminalTest, ConnectAndDisconnectSwitchTheActions)
{
    EXPECT_TRUE(window.connectAction()->isEnabled());
    EXPECT_FALSE(window.sendButton()->isEnabled());
    window.connectPort();
    // The window's defaults apart from the port: 115200 baud and 8 data bits, with the other
    // values 0.
    EXPECT_EQ(link->opens, QStringList({ "/dev/ttyUSB0 115200 8 0 0 0 0 mode 3" }));
    EXPECT_FALSE(window.connectAction()->isEnabled());
    EXPECT_TRUE(window.disconnectAction()->isEnabled());
    EXPECT_TRUE(window.sendButton()->isEnabled());
    window.disconnectPort();
    EXPECT_EQ(link->closes, 1);
    EXPECT_FALSE(window.terminal()->isConnected());
    EXPECT_TRUE(window.connectAction()->isEnabled());
    EXPECT_FALSE(window.terminal()->pollTimer()->isActive());
    // A second disconnect reports false, as there is no open link to close.
    EXPECT_FALSE(window.terminal()->disconnectLink());
}

TEST_F(TerminalTest, ASettingsChangeWhileConnectedReconnectsWithTheNewValues)
{
    // One open here and one per changed setting make 5; each reconnect closes the port first,
    // which makes 4 closes. In the last record 2 stands for odd parity and the 1 before the mode
    // is the link flag.
    window.connectPort();
    setting(TerminalEmulatorWindow::BaudRateSetting, "57600");
    setting(TerminalEmulatorWindow::ParitySetting, "Odd");
    setting(TerminalEmulatorWindow::PortSetting, "/dev/ttyACM0");
    setting(TerminalEmulatorWindow::LinkFlagSetting, "Yes");
    EXPECT_EQ(link->opens.size(), 5);
    EXPECT_EQ(link->opens.last(), "/dev/ttyACM0 57600 8 2 0 0 1 mode 3");
    EXPECT_EQ(link->closes, 4);
    EXPECT_TRUE(window.terminal()->isConnected());
    // Other settings leave the link alone.
    window.settingChanged("Environment/Symbol Browser/Group By");
    EXPECT_EQ(link->opens.size(), 5);
}

TEST_F(TerminalTest, TerminalSettingsReachTheWidget)
{
    // These settings go to the widget without a connection and must not open one. The zero is
    // raised to 1 on this path too.
    setting(TerminalEmulatorWindow::BytesPerPollSetting, "0");
    setting(TerminalEmulatorWindow::MaximumLinesSetting, "500");
    setting(TerminalEmulatorWindow::LocalEchoSetting, "Yes");
    setting(TerminalEmulatorWindow::SendCrLfSetting, "Yes");
    EXPECT_EQ(window.terminal()->bytesPerPoll(), 1);
    EXPECT_EQ(window.terminal()->maximumLines(), 500);
    EXPECT_TRUE(window.terminal()->booleanOption());
    EXPECT_TRUE(window.terminal()->secondBooleanOption());
    EXPECT_TRUE(link->opens.isEmpty());
}

TEST_F(TerminalTest, EchoAndLineEndOptionsApplyToWhatIsSent)
{
    window.connectPort();
    window.terminal()->sendText("a\r");
    EXPECT_EQ(link->written, QByteArray("a\r"));
    // Without local echo the sent text goes to the link alone. Joining the lines accepts both no
    // line and one empty line.
    EXPECT_TRUE(lines(window.terminal()).join("").isEmpty());
    // Cleared so that the next comparison covers the second text alone. With both options on, the
    // CR in it is sent as CR LF and the echo breaks into two lines there.
    link->written.clear();
    setting(TerminalEmulatorWindow::LocalEchoSetting, "Yes");
    setting(TerminalEmulatorWindow::SendCrLfSetting, "Yes");
    window.terminal()->sendText("ab\rc");
    EXPECT_EQ(link->written, QByteArray("ab\r\nc"));
    EXPECT_EQ(lines(window.terminal()), QStringList({ "ab", "c" }));
}

TEST_F(TerminalTest, ControlBytesAreNotShown)
{
    window.connectPort();
    window.terminal()->setBytesPerPoll(100);
    // The literal is split after \x07 because the b that follows is a hex digit and would be read
    // as part of the escape. Of the 8 bytes the tab and the letters are shown; BEL, DEL and a CR
    // without LF leave no trace and start no new line.
    link->incoming = QByteArray("a\x07" "b\rc\td\x7f", 8);
    window.terminal()->poll();
    EXPECT_EQ(lines(window.terminal()), QStringList({ "abc\td" }));
}

TEST_F(TerminalTest, ASendActionWritesItsByte)
{
    window.connectPort();
    ASSERT_FALSE(window.byteActions().empty());
    // Each action carries its byte in data(), so the expected bytes are gathered from the actions
    // in the order they were triggered.
    for (QAction *action : window.byteActions())
        action->trigger();
    QByteArray expected;
    for (QAction *action : window.byteActions())
        expected.append(char(action->data().toInt()));
    EXPECT_EQ(link->written, expected);
    EXPECT_TRUE(expected.contains('\x03'));
}

TEST_F(TerminalTest, TheDebuggerTakesThePortAndGivesItBack)
{
    window.connectPort();
    // Giving up the port closes it and remembers that it was open. Connecting by hand stays
    // possible meanwhile, and the end of the session opens the port a second time.
    emit host.preConnect();
    EXPECT_FALSE(window.terminal()->isConnected());
    EXPECT_TRUE(window.reconnectPending());
    EXPECT_TRUE(window.connectAction()->isEnabled());
    emit host.onDisconnect();
    EXPECT_TRUE(window.terminal()->isConnected());
    EXPECT_EQ(link->opens.size(), 2);
}

TEST_F(TerminalTest, WithoutGivingUpThePortTheDebuggerLeavesItAlone)
{
    setting(TerminalEmulatorWindow::GiveUpPortSetting, "No");
    window.connectPort();
    emit host.preConnect();
    EXPECT_TRUE(window.terminal()->isConnected());
    EXPECT_FALSE(window.reconnectPending());
    // Closed by the user during the session: with no reconnect pending, the end of the session
    // must not open the port again, so the count stays at 1.
    window.disconnectPort();
    emit host.onDisconnect();
    EXPECT_FALSE(window.terminal()->isConnected());
    EXPECT_EQ(link->opens.size(), 1);
}

TEST_F(TerminalTest, AClosedTerminalIsNotReopenedAfterTheDebugger)
{
    // The port was not open when the session began, so there is nothing to give back afterwards.
    emit host.preConnect();
    emit host.onDisconnect();
    EXPECT_TRUE(link->opens.isEmpty());
}

TEST(SerialPorts, EntriesShowTheDescriptionAndTheLocation)
{
    FixedPorts ports;
    // The second port has no description; its entry is the location alone, without empty
    // parentheses.
    ports.list = { { "USB Serial Port", "/dev/ttyUSB0" }, { "", "/dev/ttyS0" } };
    EXPECT_EQ(listSerialPorts(), QStringList({ "USB Serial Port (/dev/ttyUSB0)", "/dev/ttyS0" }));
}

TEST(SerialPorts, TheEditorOffersThePortsAndGivesTheChosenPort)
{
    DebugHostWindow host;
    FixedPorts ports;
    ports.list = { { "USB Serial Port", "/dev/ttyUSB0" }, { "", "/dev/ttyS0" } };
    PropertyClass portClass("Terminal Emulator/Port", "Terminal Emulator", QString(), "Port", "Port",
                            "/dev/ttyS0", PropertyClass::SerialPort);
    // The value points to its class and the editor to the value, so they are declared in that
    // order and destroyed in reverse.
    SimplePropertyValue value(&portClass, "/dev/ttyS0");
    COMPortEditor editor(&value);
    editor.buildDialog(false);
    ZorvanComboBox *box = editor.comboBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "enumeration-combo");
    EXPECT_EQ(box->count(), 2);
    // The stored port is the one chosen.
    EXPECT_EQ(box->currentIndex(), 1);
    // The box shows the entry with its description, while the edited value is the device path
    // alone. Text typed by hand is taken as the port even if it is not in the list.
    box->setCurrentIndex(0);
    EXPECT_EQ(editor.editedValue(), "/dev/ttyUSB0");
    box->setEditText("/dev/ttyACM3");
    EXPECT_EQ(editor.editedValue(), "/dev/ttyACM3");
}

TEST(SerialPorts, AStoredPortThatIsNotPresentStaysAsText)
{
    DebugHostWindow host;
    FixedPorts ports;
    ports.list = { { "USB Serial Port", "/dev/ttyUSB0" } };
    PropertyClass portClass("Terminal Emulator/Port", "Terminal Emulator", QString(), "Port", "Port", QString(),
                            PropertyClass::SerialPort);
    // The stored port is missing from the list above. Opening the editor must not replace it with
    // the one port that is present.
    SimplePropertyValue value(&portClass, "/dev/ttyACM3");
    COMPortEditor editor(&value);
    editor.buildDialog(false);
    EXPECT_EQ(editor.editedValue(), "/dev/ttyACM3");
}

TEST(SerialPorts, TheTerminalRegistersThePortEditor)
{
    DebugHostWindow host;
    // Cleared first, so that a creator found below must have been registered by building the
    // window and not by an earlier test.
    registerPropertyEditorCreator(PropertyClass::SerialPort, nullptr);
    TerminalEmulatorWindow window(nullptr, std::make_unique<RecordingLink>());
    EXPECT_NE(propertyEditorCreator(PropertyClass::SerialPort), nullptr);
}
