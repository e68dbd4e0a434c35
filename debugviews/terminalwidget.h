// The terminal's screen: a text log that shows the bytes the link receives
// (CR LF and LF end a line) and sends what is typed or pasted. Received
// bytes are fetched by a poll timer on the GUI thread, at most bytes-per-poll
// of them every 100 ms. Two options: local echo (sent bytes are shown too)
// and CR sent as CR LF.
#pragma once

#include "gui/textlog/textlogwidget.h"

#include <QByteArray>

class QTimer;
class TerminalLink;

class TerminalWidget : public TextLogWidget
{
    Q_OBJECT
public:
    static constexpr int PollInterval = 100;

    explicit TerminalWidget(QWidget *parent = nullptr, const char *name = "terminal");
    ~TerminalWidget() override;

    // Not owned.
    void setLink(TerminalLink *link) { m_link = link; }
    TerminalLink *link() const { return m_link; }

    // False when already connected; otherwise opens the link and, when it
    // opened, starts polling.
    bool connectLink(int mode);
    // False when not connected; otherwise stops polling and closes the link.
    bool disconnectLink();
    bool isConnected() const { return m_connected; }

    // 0 or less means 1.
    void setBytesPerPoll(int bytes);
    int bytesPerPoll() const { return m_bytesPerPoll; }
    // Local echo.
    void setBooleanOption(bool on) { m_localEcho = on; }
    bool booleanOption() const { return m_localEcho; }
    // CR sent as CR LF.
    void setSecondBooleanOption(bool on) { m_crlf = on; }
    bool secondBooleanOption() const { return m_crlf; }
    QTimer *pollTimer() const { return m_pollTimer; }

    // Sends one byte as typed: CR with its LF when asked, echoed when asked.
    virtual void sendByte(quint8 byte);
    // Sends the UTF-8 bytes of a text as typed.
    virtual void sendText(const QString &text);
    // Takes one received byte into the shown text.
    virtual void receiveByte(quint8 byte);

public slots:
    void poll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertText(const QString &text) override;

private:
    // Shows the bytes received so far.
    void flushReceived();

    TerminalLink *m_link = nullptr;
    QTimer *m_pollTimer;
    int m_bytesPerPoll = 1;
    bool m_localEcho = false;
    bool m_crlf = false;
    bool m_connected = false;
    // Received text not yet shown.
    QString m_pending;
};
