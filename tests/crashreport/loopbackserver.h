// A listening socket on 127.0.0.1 that serves one connection from a thread,
// for the socket and mail tests whose servers must misbehave on purpose
// (wrong codes, silence, early close). The server waits for its client as
// long as it takes to come, write or close: each wait has only a hang guard
// of minutes, so a broken test cannot hang the suite.
#pragma once

#include <QByteArray>

#include <functional>
#include <mutex>
#include <thread>

class LoopbackServer
{
public:
    using Session = std::function<void(LoopbackServer &server, int client)>;

    explicit LoopbackServer(Session session);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    quint16 port() const { return m_port; }

    // Waits for the session to end (it ends when the client closes) and
    // returns every byte the client sent.
    QByteArray finish();

    // For sessions: send bytes; read one CRLF/LF line (recorded, line end
    // included); empty when the client closed (or nothing came for minutes).
    static void sendAll(int client, const QByteArray &bytes);
    QByteArray readLine(int client);
    // Reads and records until the client closes (or minutes pass).
    void drain(int client);

    // A port on 127.0.0.1 where, a moment ago, nothing listened.
    static quint16 closedPort();

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QByteArray m_received;
};

// Canned SMTP replies for the scripted server: each reply is the full text of
// one reply (lines separated by "\r\n", no final line end).
struct SmtpScript
{
    QByteArray greeting = "220 relay ready";
    QByteArray heloReply = "250 hello";
    QByteArray rcptReply = "250 OK";
    bool silent = false;             // accept and never say anything
    bool closeAfterGreeting = false; // greet, then close
    // Send "220 " and then one more byte of the greeting every trickleMs,
    // never ending the line, until the client closes (at most 150 s).
    int trickleMs = 0;
};

LoopbackServer::Session scriptedSmtp(const SmtpScript &script);
