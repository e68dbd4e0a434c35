// What mailing a report costs the reporter itself: one SMTP dialogue with a
// large report against a local server that answers at once, and reading
// reply lines byte by byte as the client does.
#include "crashreport/clock.h"
#include "crashreport/hclientsocketlink.h"
#include "crashreport/mailclient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback server that answers every SMTP command at once and swallows
// the message; it serves connections until stopped.
class QuickSmtpServer
{
public:
    QuickSmtpServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays 0 from the zeroed struct, so the kernel picks a free one at bind;
        // getsockname below then reads back which.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        // In and out: it must hold the room available before the call, and comes back as the size
        // written.
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, once the socket listens and the port is known, so a client may connect
        // before the thread first reaches accept.
        m_thread = std::thread([this] { serve(); });
    }
    ~QuickSmtpServer()
    {
        // Set before the shutdown, so the loop also ends if the thread is busy with a client
        // instead of blocked in accept.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        // Returns only after the current client has closed its connection, since serve() stays in
        // recv until then. The listener is closed afterwards, so its descriptor can't be reused
        // while accept still uses it.
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    // MSG_NOSIGNAL makes a send to a departed client fail instead of raising SIGPIPE, which would
    // end the benchmark.
    static void say(int client, const char *text) { ::send(client, text, strlen(text), MSG_NOSIGNAL); }

    void serve()
    {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            say(client, "220 ready\r\n");
            QByteArray pending;
            bool inData = false;
            char buffer[65536];
            ssize_t got;
            while ((got = ::recv(client, buffer, sizeof buffer, 0)) > 0) {
                pending.append(buffer, got);
                qsizetype end;
                // One recv may bring several lines or part of one. Whole lines are taken off the
                // front and the rest waits: "DATA\r\n" gives end = 4 and removes 6 bytes, while
                // "DATA\r" stays until its "\n" arrives.
                while ((end = pending.indexOf("\r\n")) >= 0) {
                    const QByteArray line = pending.left(end);
                    pending.remove(0, end + 2);
                    // Tested before the commands, so a message line reading "QUIT" is swallowed as
                    // text.
                    if (inData) {
                        if (line == ".") {
                            inData = false;
                            say(client, "250 queued\r\n");
                        }
                    } else if (line == "DATA") {
                        inData = true;
                        say(client, "354 go ahead\r\n");
                    } else if (line == "QUIT") {
                        say(client, "221 bye\r\n");
                    } else {
                        say(client, "250 OK\r\n");
                    }
                }
            }
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QString reportOfLines(int lineCount)
{
    QString report;
    for (int i = 0; i < lineCount; ++i)
        report += QStringLiteral("  %1  halvorin!ZorvanWindow::processEvents [zorvanwindow.cpp : %2 + 0x1c]\n")
                      .arg(i)
                      .arg(i * 7);
    return report;
}

void BM_SendMail(benchmark::State &state)
{
    QuickSmtpServer server;
    const QString body = reportOfLines(int(state.range(0)));
    for (auto _ : state) {
        const bool sent = sendMail(QStringLiteral("127.0.0.1"), QStringLiteral("morvec.example"),
                                   QStringLiteral("crashreport@morvec.example"),
                                   {QStringLiteral("crash-reports@morvec.example")}, {}, {},
                                   QStringLiteral("Crash Report"), body, server.port(), 10);
        benchmark::DoNotOptimize(sent);
    }
    // Counts the UTF-8 body alone, without the commands and headers around it.
    state.SetBytesProcessed(state.iterations() * body.toUtf8().size());
}
BENCHMARK(BM_SendMail)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
