/*
 * Moves bytes between a terminal link and the text log. On each timer tick poll reads bytes,
 * receiveByte filters them into m_pending, and flushReceived appends that text to the log. Typed
 * and pasted text goes the other way through sendText and sendByte, whose local echo reuses the
 * receiving path. The timer runs only between a successful connectLink and the next
 * disconnectLink.
 */
#include "debugviews/terminalwidget.h"

#include "debugviews/terminallink.h"

#include <QKeyEvent>
#include <QTimer>

TerminalWidget::TerminalWidget(QWidget *parent, const char *name) : TextLogWidget(parent, name)
{
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(PollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, &TerminalWidget::poll);
    setCanPaste(true);
    setFocusPolicy(Qt::StrongFocus);
}

TerminalWidget::~TerminalWidget() = default;

bool TerminalWidget::connectLink(int mode)
{
    if (m_connected || !m_link)
        return false;
    m_connected = m_link->open(mode);
    if (m_connected)
        m_pollTimer->start();
    return m_connected;
}

bool TerminalWidget::disconnectLink()
{
    if (!m_connected)
        return false;
    m_pollTimer->stop();
    m_link->close();
    m_connected = false;
    return true;
}

void TerminalWidget::setBytesPerPoll(int bytes)
{
    // At least one byte per tick keeps poll reading; at 64, with a tick every 100 ms, the screen
    // takes in at most 640 bytes a second.
    m_bytesPerPoll = bytes <= 0 ? 1 : bytes;
}

void TerminalWidget::poll()
{
    if (!m_link)
        return;
    for (int count = 0; count < m_bytesPerPoll; ++count) {
        const int byte = m_link->readByte();
        // A negative result ends this tick's reading before the limit; the bytes already taken are
        // still shown below.
        if (byte < 0)
            break;
        receiveByte(quint8(byte));
    }
    flushReceived();
}

void TerminalWidget::receiveByte(quint8 byte)
{
    // LF ends a line, so CR LF ends it once; a CR alone shows nothing. Other
    // control bytes are not shown, except tabs and the escape that starts
    // the colour codes the log interprets.
    if (byte == '\n' || byte == '\t' || byte == 0x1b || (byte >= 0x20 && byte != 0x7f))
        m_pending += QChar(byte);
}

void TerminalWidget::flushReceived()
{
    if (m_pending.isEmpty())
        return;
    // The exchange empties m_pending as its text is taken, so no text is shown twice.
    append(std::exchange(m_pending, QString()));
}

void TerminalWidget::sendByte(quint8 byte)
{
    if (!m_connected || !m_link)
        return;
    m_link->writeByte(byte);
    if (byte == '\r' && m_crlf)
        m_link->writeByte('\n');
    if (m_localEcho) {
        receiveByte(byte);
        // receiveByte drops the CR, so the echo needs this LF to end the line, whether or not
        // m_crlf put one on the link.
        if (byte == '\r')
            receiveByte('\n');
        flushReceived();
    }
}

void TerminalWidget::sendText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    for (char byte : bytes)
        sendByte(quint8(byte));
}

void TerminalWidget::keyPressEvent(QKeyEvent *event)
{
    // Copying and the log's own keys (pages, select all) stay with the log.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m_connected && !command && !event->text().isEmpty()) {
        sendText(event->text());
        event->accept();
        return;
    }
    TextLogWidget::keyPressEvent(event);
}

void TerminalWidget::insertText(const QString &text)
{
    sendText(text);
}
