// The terminal emulator: a tool window that talks to the target over a
// byte link, normally a serial port. It connects and disconnects the link,
// shows what arrives, sends single bytes and whole files, follows the
// "Terminal Emulator/..." settings, and can give its port up while the
// debugger connects to the target and take it back afterwards.
#pragma once

#include "debugviews/terminallink.h"
#include "mainwindow/zorvandockwindow.h"

#include <QString>

#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;
class QAction;
class QToolButton;
class TerminalWidget;
class ZorvanAction;

class TerminalEmulatorWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // The settings, in the order the properties dialog lists them.
    enum Setting {
        PortSetting,
        BaudRateSetting,
        ParitySetting,
        StopBitsSetting,
        DataBitsSetting,
        FlowControlSetting,
        LinkFlagSetting,
        MaximumLinesSetting,
        BytesPerPollSetting,
        LocalEchoSetting,
        SendCrLfSetting,
        GiveUpPortSetting,
        SettingCount
    };

    // link: the byte link to use; null makes a serial-port link.
    explicit TerminalEmulatorWindow(QWidget *parent = nullptr, std::unique_ptr<TerminalLink> link = {},
                                    const char *name = "TerminalEmulatorWindow");
    ~TerminalEmulatorWindow() override;

    TerminalWidget *terminal() const { return m_terminal; }
    TerminalLink *link() const { return m_link.get(); }
    ZorvanAction *connectAction() const { return m_connect; }
    ZorvanAction *disconnectAction() const { return m_disconnect; }
    QToolButton *sendButton() const { return m_send; }
    // The actions that send one byte each (the byte in their data).
    const std::vector<QAction *> &byteActions() const { return m_byteActions; }
    EnvironmentPropertyValue *setting(Setting which) const { return m_settings[which].get(); }
    bool reconnectPending() const { return m_reconnect; }

    // The settings' texts as the link takes them.
    static int baudRateOf(const QString &text);
    static int parityOf(const QString &text);
    static int stopBitsOf(const QString &text);
    static int dataBitsOf(const QString &text);
    static int flowControlOf(const QString &text);

public slots:
    void connectPort();
    void disconnectPort();
    void settingChanged(const QString &name);
    void properties();
    void preConnect();
    void onDisconnect();
    void sendByte();
    void sendFile();

private:
    void applySettings();
    void updateActions();
    void writeFile(const QString &fileName);
    QString text(Setting which) const;

    std::unique_ptr<TerminalLink> m_link;
    std::unique_ptr<PropertyClass> m_classes[SettingCount];
    std::unique_ptr<EnvironmentPropertyValue> m_settings[SettingCount];
    TerminalWidget *m_terminal;
    ZorvanAction *m_connect;
    ZorvanAction *m_disconnect;
    QToolButton *m_send;
    std::vector<QAction *> m_byteActions;
    bool m_reconnect = false;
};
