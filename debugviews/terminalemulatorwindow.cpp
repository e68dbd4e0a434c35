/*
 * Builds a dock window that drives a byte link through a terminal widget, with the link's
 * parameters taken from stored settings. Each setting is kept as text; small static functions turn
 * it into the numbers the link takes, and applySettings copies those into the link while it is
 * closed. Connecting and disconnecting go through the widget, whereas the Send menu writes bytes
 * straight to the link. The link's opened flag decides which actions are enabled, so updateActions
 * has to follow each open or close. A separate flag remembers that the port was given up for a
 * debugging session and must be taken back.
 */
#include "debugviews/terminalemulatorwindow.h"

#include "debugviews/comporteditor.h"
#include "debugviews/serialterminallink.h"
#include "debugviews/terminalwidget.h"
#include "foundation/hexception.h"
#include "gui/filedialog.h"
#include "gui/pagedialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// A file larger than this is refused rather than read into memory whole.
constexpr qint64 MaxSentFileSize = 64 * 1024 * 1024;

// One row of settingSpecs. Rows are looked up by TerminalEmulatorWindow::Setting, so the table and
// that enum must keep the same order: row 1 has to be the baud rate.
struct SettingSpec
{
    const char *key;
    const char *label;
    // For a Boolean row only the exact text "Yes" gives a default of true.
    const char *defaultText;
    // Selects the PropertyClass constructor used: Boolean rows take a bool default, the others
    // this text and type.
    int type;
    // Choices of an enumeration, separated by '|'.
    const char *choices;
};

// The keys all begin with "Terminal Emulator": only changes to such keys
// are applied.
const SettingSpec settingSpecs[TerminalEmulatorWindow::SettingCount] = {
    { "Terminal Emulator/Port", "Port", "/dev/ttyUSB0", PropertyClass::SerialPort, nullptr },
    { "Terminal Emulator/Baud Rate", "Baud rate", "115200", PropertyClass::Enumeration,
      "110|300|600|1200|2400|4800|9600|19200|38400|57600|115200" },
    { "Terminal Emulator/Parity", "Parity", "None", PropertyClass::Enumeration, "None|Even|Odd" },
    { "Terminal Emulator/Stop Bits", "Stop bits", "1", PropertyClass::Enumeration, "1|1.5|2" },
    { "Terminal Emulator/Data Bits", "Data bits", "8", PropertyClass::Enumeration, "5|6|7|8" },
    { "Terminal Emulator/Flow Control", "Flow control", "None", PropertyClass::Enumeration,
      "None|Xon/Xoff|Hardware" },
    { "Terminal Emulator/Raise DTR", "Raise DTR", "No", PropertyClass::Boolean, nullptr },
    { "Terminal Emulator/Maximum Lines", "Maximum lines", "10000", PropertyClass::Integer, nullptr },
    { "Terminal Emulator/Bytes Per Poll", "Bytes read every 100 ms", "2048", PropertyClass::Integer,
      nullptr },
    { "Terminal Emulator/Local Echo", "Local echo", "No", PropertyClass::Boolean, nullptr },
    { "Terminal Emulator/Send CR As CR LF", "Send CR as CR LF", "No", PropertyClass::Boolean, nullptr },
    { "Terminal Emulator/Release Port While Debugging", "Release the port while debugging", "Yes",
      PropertyClass::Boolean, nullptr },
};

// Finds an exact, case-sensitive match; a text not in the list gives the fallback, so a stored
// value edited by hand cannot yield -1.
int indexIn(const QStringList &texts, const QString &text, int otherwise)
{
    const qsizetype index = texts.indexOf(text);
    return index < 0 ? otherwise : int(index);
}

} // namespace

// Accepts only the listed rates. Any other text, even a valid number such as "14400", becomes
// 9600, which differs from the setting's default of 115200.
int TerminalEmulatorWindow::baudRateOf(const QString &text)
{
    static const QStringList rates = { "110",  "300",   "600",   "1200",  "2400",  "4800",
                                       "9600", "19200", "38400", "57600", "115200" };
    return rates.contains(text) ? text.toInt() : 9600;
}

// The list order mirrors TerminalLink::Parity, so the index is the enum value: "Odd" gives 2.
// Unknown text means no parity.
int TerminalEmulatorWindow::parityOf(const QString &text)
{
    return indexIn({ "None", "Even", "Odd" }, text, 0);
}

// Yields a TerminalLink::StopBits value, not a count of bits: "1" gives 0, "1.5" gives 1 and "2"
// gives 2.
int TerminalEmulatorWindow::stopBitsOf(const QString &text)
{
    return indexIn({ "1", "1.5", "2" }, text, 0);
}

// Index plus 5 is the bit count, so "7" gives 2 + 5 = 7. "8" is left out of the list because the
// fallback index 3 already gives 8, as it does for unknown text.
int TerminalEmulatorWindow::dataBitsOf(const QString &text)
{
    return indexIn({ "5", "6", "7" }, text, 3) + 5;
}

// The positions match TerminalLink::FlowControl; unknown text turns flow control off.
int TerminalEmulatorWindow::flowControlOf(const QString &text)
{
    return indexIn({ "None", "Xon/Xoff", "Hardware" }, text, 0);
}

// Takes ownership of the link passed in. The settings, actions and terminal widget must all exist
// before applySettings runs at the end, since it uses each of them.
TerminalEmulatorWindow::TerminalEmulatorWindow(QWidget *parent, std::unique_ptr<TerminalLink> link,
                                               const char *name)
    : ZorvanDockWindow(parent, name), m_link(link ? std::move(link) : std::make_unique<SerialTerminalLink>())
{
    setWindowTitle(tr("Terminal Emulator"));
    COMPortEditor::registerCreator();
    const QString page = QStringLiteral("Terminal Emulator");
    for (int which = 0; which < SettingCount; ++which) {
        const SettingSpec &spec = settingSpecs[which];
        const QString label = tr(spec.label);
        if (spec.type == PropertyClass::Boolean)
            m_classes[which] = std::make_unique<PropertyClass>(
                    QString::fromLatin1(spec.key), page, page, label, label,
                    PropertyClass::BooleanDefault(QLatin1String(spec.defaultText) == QLatin1String("Yes")), 0);
        else
            m_classes[which] = std::make_unique<PropertyClass>(QString::fromLatin1(spec.key), page, page, label,
                                                               label, QString::fromLatin1(spec.defaultText),
                                                               spec.type);
        if (spec.choices)
            m_classes[which]->setEnumerates(QString::fromLatin1(spec.choices).split(QLatin1Char('|')));
        // The setting holds a plain pointer to its class. m_settings is declared after m_classes,
        // so the settings are destroyed first and never outlive what they point to.
        m_settings[which] = std::make_unique<EnvironmentPropertyValue>(m_classes[which].get(), 1);
    }

    m_connect = new ZorvanAction(tr("Connect"), QIcon(), tr("&Connect"), QKeySequence(), this);
    m_disconnect = new ZorvanAction(tr("Disconnect"), QIcon(), tr("&Disconnect"), QKeySequence(), this);
    auto *propertiesAction = new ZorvanAction(tr("Properties"), QIcon(), tr("&Properties..."), QKeySequence(), this);
    connect(m_connect, &Q3Action::activated, this, &TerminalEmulatorWindow::connectPort);
    connect(m_disconnect, &Q3Action::activated, this, &TerminalEmulatorWindow::disconnectPort);
    connect(propertiesAction, &Q3Action::activated, this, &TerminalEmulatorWindow::properties);

    m_send = new QToolButton(this);
    m_send->setText(tr("Send"));
    m_send->setPopupMode(QToolButton::InstantPopup);
    auto *sendMenu = new QMenu(m_send);
    const struct
    {
        const char *text;
        int byte;
    } bytes[] = { { "Ctrl+C (ETX)", 0x03 }, { "Ctrl+D (EOT)", 0x04 }, { "Escape", 0x1b }, { "NUL", 0x00 } };
    // All byte entries share one slot; the byte travels in the action's data, where sendByte reads
    // it back.
    for (const auto &entry : bytes) {
        QAction *action = sendMenu->addAction(tr("Send %1").arg(tr(entry.text)), this, &TerminalEmulatorWindow::sendByte);
        action->setData(entry.byte);
        m_byteActions.push_back(action);
    }
    sendMenu->addSeparator();
    sendMenu->addAction(tr("Send &File..."), this, &TerminalEmulatorWindow::sendFile);
    m_send->setMenu(sendMenu);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    for (QAction *action : { static_cast<QAction *>(m_connect), static_cast<QAction *>(m_disconnect),
                             static_cast<QAction *>(propertiesAction) }) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        bar->addWidget(button);
    }
    bar->addWidget(m_send);
    bar->addStretch(1);
    mainLayout()->addLayout(bar);

    m_terminal = new TerminalWidget(this);
    m_terminal->setLink(m_link.get());
    mainLayout()->addWidget(m_terminal, 1);

    // Without the global settings object or main window the terminal still works, but it does not
    // follow later setting changes or debugger sessions.
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &TerminalEmulatorWindow::settingChanged);
    if (mainWindow) {
        connect(mainWindow, &ZorvanWindow::preConnect, this, &TerminalEmulatorWindow::preConnect);
        connect(mainWindow, &ZorvanWindow::onDisconnect, this, &TerminalEmulatorWindow::onDisconnect);
    }
    applySettings();
}

// The link is closed while both it and the widget exist. m_link is destroyed with the members,
// before the base class deletes the child widget that still points to it.
TerminalEmulatorWindow::~TerminalEmulatorWindow()
{
    m_terminal->disconnectLink();
}

QString TerminalEmulatorWindow::text(Setting which) const
{
    return m_settings[which]->value();
}

// The port name is copied here rather than in applySettings, so each attempt uses the current
// setting. Failure can arrive as a false return or as an HException, and both end in a message
// box.
void TerminalEmulatorWindow::connectPort()
{
    const QString port = text(PortSetting);
    m_link->portName = port;
    try {
        if (!m_terminal->connectLink(TerminalLink::ReadWrite))
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, tr("Terminal Emulator"), tr("Connect failed"),
                                    tr("Cannot connect to port '%1'.").arg(port.toHtmlEscaped()), 1, 0, 0);
    } catch (const HException &error) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, tr("Terminal Emulator"), tr("Connect failed"),
                                error.text().toHtmlEscaped() + QLatin1Char('.'), 1, 0, 0);
    }
    // Reached after failure too, so the buttons show the link's real state.
    updateActions();
}

void TerminalEmulatorWindow::disconnectPort()
{
    m_terminal->disconnectLink();
    updateActions();
}

void TerminalEmulatorWindow::settingChanged(const QString &name)
{
    if (name.startsWith(QLatin1String("Terminal Emulator")))
        applySettings();
}

// Converts the stored texts, closes an open link, sets its parameters and reopens it, because the
// parameters must be in place before open. This happens for a change to any of the window's
// settings, so altering just the local echo also reopens a connected port.
void TerminalEmulatorWindow::applySettings()
{
    const int baudRate = baudRateOf(text(BaudRateSetting));
    const int parity = parityOf(text(ParitySetting));
    const int stopBits = stopBitsOf(text(StopBitsSetting));
    const int dataBits = dataBitsOf(text(DataBitsSetting));
    const int flowControl = flowControlOf(text(FlowControlSetting));
    const bool wasConnected = m_terminal->isConnected();
    if (wasConnected) {
        m_terminal->disconnectLink();
        updateActions();
    }
    m_link->baudRate = baudRate;
    m_link->parity = parity;
    m_link->stopBits = stopBits;
    m_link->dataBits = quint8(dataBits);
    m_link->flowControl = flowControl;
    m_link->extraFlag = m_settings[LinkFlagSetting]->toBool();
    // Only a link that was open is reopened; one the user had closed stays closed. A port that
    // cannot be reopened is reported by connectPort.
    if (wasConnected)
        connectPort();
    m_terminal->setMaximumLines(m_settings[MaximumLinesSetting]->toInt());
    m_terminal->setBytesPerPoll(m_settings[BytesPerPollSetting]->toInt());
    m_terminal->setBooleanOption(m_settings[LocalEchoSetting]->toBool());
    m_terminal->setSecondBooleanOption(m_settings[SendCrLfSetting]->toBool());
    updateActions();
}

// Enables Connect or Disconnect, never both, and allows sending only while the link is open. With
// the default settings the description reads "/dev/ttyUSB0 (115200,N,8,1)", the N being the first
// letter of "None".
void TerminalEmulatorWindow::updateActions()
{
    const bool open = m_link->opened;
    m_connect->setEnabled(!open);
    m_disconnect->setEnabled(open);
    m_send->setEnabled(open);
    // The settings' texts as stored, not the numbers they map to.
    const QString parity = text(ParitySetting);
    const QString description = text(PortSetting) + QStringLiteral(" (") + text(BaudRateSetting) + QLatin1Char(',')
        + parity.left(1) + QLatin1Char(',') + text(DataBitsSetting) + QLatin1Char(',') + text(StopBitsSetting)
        + QLatin1Char(')');
    m_connect->setMenuText(tr("&Connect ") + description);
    m_connect->setToolTip(tr("Connect ") + description);
    m_disconnect->setToolTip(tr("Disconnect ") + text(PortSetting));
}

// Lends the dialog the window's own setting objects in enum order. Nothing is applied here:
// changes come back through settingChanged.
void TerminalEmulatorWindow::properties()
{
    QList<PropertyValue *> values;
    for (const auto &setting : m_settings)
        values.append(setting.get());
    SimplePropertiesDialog dialog(tr("Set terminal emulator properties"), this, values);
    dialog.setCaption(tr("Terminal Emulator Properties"));
    dialog.exec();
}

// Clears the flag first, so a reconnect left over from an earlier session cannot survive. It is
// set again only if the port was open and is really given up, which keeps onDisconnect from
// opening a port the user had closed.
void TerminalEmulatorWindow::preConnect()
{
    m_reconnect = false;
    if (m_settings[GiveUpPortSetting]->toBool() && m_terminal->isConnected()) {
        m_terminal->disconnectLink();
        updateActions();
        m_reconnect = true;
    }
}

void TerminalEmulatorWindow::onDisconnect()
{
    if (m_reconnect) {
        // Cleared before the attempt, so a failed reconnect is not repeated at the next
        // disconnect.
        m_reconnect = false;
        connectPort();
    }
}

// Relies on sender(), so it does its work only when triggered by one of the menu actions; a direct
// call finds no action and sends nothing.
void TerminalEmulatorWindow::sendByte()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action && m_link->opened)
        m_link->writeByte(quint8(action->data().toInt()));
}

void TerminalEmulatorWindow::sendFile()
{
    FileDialogRequest request;
    request.mustExist = true;
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    // A cancelled dialog, or one without a file name, sends nothing.
    if (!answer.accepted || answer.files.isEmpty())
        return;
    // A file that cannot be read is reported here, not thrown out of the slot.
    try {
        writeFile(answer.files.first());
    } catch (const HException &error) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, tr("Terminal Emulator"), tr("Send failed"),
                                error.text().toHtmlEscaped() + QLatin1Char('.'), 1, 0, 0);
    }
}

// Sends the file's bytes unchanged and in order, returning after the last one is written. Both
// checks throw before anything is sent, so a refused file leaves the target untouched.
void TerminalEmulatorWindow::writeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw HException(tr("cannot open ") + fileName);
    // Exactly 64 MiB is still accepted. The shift by 20 turns the limit into MiB for the message:
    // 67108864 >> 20 is 64.
    if (file.size() > MaxSentFileSize)
        throw HException(tr("%1 is larger than %2 MiB").arg(fileName).arg(MaxSentFileSize >> 20));
    const QByteArray bytes = file.readAll();
    // char may be signed; the cast keeps the bit pattern, so 0xFF goes out as 255.
    for (char byte : bytes)
        m_link->writeByte(quint8(byte));
}
