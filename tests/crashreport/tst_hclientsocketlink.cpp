/*
 * Drives the client end of a TCP link against a loopback server and checks line reading, raw reads
 * and writes, connecting with and without retries, and the time-outs. A test gives LoopbackServer
 * a session to play, connects an HClientSocketLink to its port and then calls finish, which
 * returns the bytes the client sent. Sessions that drain the client last until it hangs up, so the
 * link sits in an inner block that ends before finish is called. Failures arrive as HException,
 * and the tests compare the exact message because it tells one cause from another.
 */
#include "crashreport/hclientsocketlink.h"
#include "foundation/hexception.h"

#include "loopbackserver.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Serves fixed bytes, then waits for the client to hang up.
LoopbackServer::Session serveBytes(const QByteArray &bytes)
{
    // The bytes are captured as a copy: the session runs after this function has returned, when
    // the caller's temporary may be gone.
    return [bytes](LoopbackServer &server, int client) {
        LoopbackServer::sendAll(client, bytes);
        server.drain(client);
    };
}

// Turns the outcome into one string, so that a test can compare success and failure alike. A link
// that does connect is destroyed again at once, at the end of the try block.
std::string connectError(int port, const QByteArray &host, int timeout)
{
    try {
        HClientSocketLink link(port, host, timeout);
    } catch (const HException &e) {
        return e.message();
    }
    return "connected";
}

} // namespace

struct ReadLineCase
{
    const char *name;
    QByteArray sent;
    // Given to readLine as the buffer size, terminator included: 4096 leaves room for 4095
    // characters.
    int size;
    QList<QByteArray> lines; // what successive readLine calls store
};

class ReadLine : public ::testing::TestWithParam<ReadLineCase> {};

TEST_P(ReadLine, StoresLinesWithoutTheirEnds)
{
    const auto &c = GetParam();
    LoopbackServer server(serveBytes(c.sent));
    {
        HClientSocketLink link(server.port(), "127.0.0.1", 5);
        ASSERT_TRUE(link.setReceiveTimeout(5));
        // One byte more than readLine is told of, and at least two, so that size 0 still gets a
        // real buffer. On the first call the x filling proves that the terminator was written, not
        // left over.
        std::vector<char> buffer(size_t(std::max(c.size, 1)) + 1, 'x');
        // The calls share one connection, so each starts with what the one before left unread.
        for (const QByteArray &expected : c.lines) {
            const int length = link.readLine(buffer.data(), c.size);
            EXPECT_EQ(length, expected.size());
            EXPECT_EQ(QByteArray(buffer.data(), length), expected);
            if (c.size > 0)
                EXPECT_EQ(buffer[size_t(length)], '\0');
        }
    }
    server.finish();
}

// Of the 5000 characters in the long line the first call stores 4095 and the terminator, the
// second the remaining 905. Just one CR directly before the LF is dropped, so x CR CR LF yields x
// CR. Size 1 has room for the terminator alone, so both calls return 0; for size 0 the terminator
// is not checked.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLine,
    ::testing::Values(
        ReadLineCase{"crlf", "250 OK\r\n", 4096, {"250 OK"}},
        ReadLineCase{"lf_only", "250 OK\n", 4096, {"250 OK"}},
        ReadLineCase{"two_lines", "220 a\r\n250 b\n", 4096, {"220 a", "250 b"}},
        ReadLineCase{"only_one_cr_dropped", "x\r\r\n", 4096, {"x\r"}},
        ReadLineCase{"cr_inside_kept", "a\rb\r\n", 4096, {"a\rb"}},
        ReadLineCase{"empty_line", "\r\nz\n", 4096, {"", "z"}},
        ReadLineCase{"long_line_split", QByteArray(5000, 'a') + "\r\n", 4096,
                     {QByteArray(4095, 'a'), QByteArray(905, 'a')}},
        ReadLineCase{"size_one_stores_nothing", "abc\n", 1, {"", ""}},
        ReadLineCase{"size_zero_reads_nothing", "abc\n", 0, {"", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

// A size of 0 must not consume input: the second call still gets all six characters of the reply.
TEST(HClientSocketLink, SizeZeroLeavesTheLineForTheNextCall)
{
    LoopbackServer server(serveBytes("250 OK\r\n"));
    {
        HClientSocketLink link(server.port(), "127.0.0.1", 5);
        link.setReceiveTimeout(5);
        char buffer[16];
        EXPECT_EQ(link.readLine(buffer, 0), 0);
        EXPECT_EQ(link.readLine(buffer, sizeof buffer), 6);
        EXPECT_STREQ(buffer, "250 OK");
    }
    server.finish();
}

// The overloads differ in encoding. A QString goes out as Latin-1, so U+00FC becomes the single
// byte FC, and the euro sign, which Latin-1 lacks, a question mark. A QByteArray goes out byte for
// byte, here C3 A4. Both get CR LF appended.
TEST(HClientSocketLink, WriteLineSendsLatin1WithCrLf)
{
    LoopbackServer server(serveBytes(QByteArray()));
    {
        HClientSocketLink link(server.port(), "127.0.0.1", 5);
        link.writeLine(QStringLiteral("HELO m\u00fcnchen \u20ac"));
        link.writeLine(QByteArray("\xc3\xa4"));
    }
    EXPECT_EQ(server.finish(), QByteArray("HELO m\xfcnchen ?\r\n\xc3\xa4\r\n"));
}

TEST(HClientSocketLink, ServerThatAcceptsAtOnceIsReachedByName)
{
    LoopbackServer server(serveBytes(QByteArray()));
    {
        // The host has to be looked up here. The line written next shows that the connection
        // reached this very server.
        HClientSocketLink link(server.port(), "localhost", 10);
        EXPECT_GE(link.socketHandle(), 0);
        link.writeLine(QByteArray("NOOP"));
    }
    EXPECT_EQ(server.finish(), QByteArray("NOOP\r\n"));
}

TEST(HClientSocketLink, ClosedPortRetriesUntilTheTimeLimit)
{
    const quint16 port = LoopbackServer::closedPort();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(connectError(port, "127.0.0.1", 1),
              "unable to connect to 127.0.0.1:" + std::to_string(port));
    // More than one whole second must pass, and each refused attempt waits
    // out its second: attempts at 0, 1 and 2 s, then the error. A loaded
    // machine only makes the attempts later, never sooner.
    EXPECT_GE(timer.elapsed(), 2000);
}

TEST(HClientSocketLink, NegativeTimeoutMakesOneAttempt)
{
    const quint16 port = LoopbackServer::closedPort();
    // Retrying would go on for ever: the error comes back at all.
    for (int timeout : {-1, -2}) {
        EXPECT_EQ(connectError(port, "127.0.0.1", timeout),
                  "unable to connect to 127.0.0.1:" + std::to_string(port))
            << "time-out " << timeout;
    }
}

// The .invalid domain is reserved and never resolves, so the lookup fails before the port matters.
// The message names the host alone, while a refused connection gives host and port.
TEST(HClientSocketLink, UnknownHostIsNamed)
{
    EXPECT_EQ(connectError(25, "no-such-host.invalid", -1), "unknown host no-such-host.invalid");
}

// connectSocket reports failure through its result and the error string instead of throwing, and
// hands the descriptor back in its first argument.
TEST(HClientSocketLink, ConnectSocketWithoutLimitIsBlocking)
{
    LoopbackServer server(serveBytes(QByteArray()));
    int socket = -1;
    std::string error;
    EXPECT_TRUE(HClientSocketLink::connectSocket(socket, server.port(), "127.0.0.1", -1, error));
    // No link object owns the descriptor, so the test closes it by hand; until then the session
    // would go on waiting for the hang-up.
    EXPECT_GE(socket, 0);
    ::close(socket);
    server.finish();

    const quint16 port = LoopbackServer::closedPort();
    EXPECT_FALSE(HClientSocketLink::connectSocket(socket, port, "127.0.0.1", -1, error));
    EXPECT_EQ(error, "unable to connect to 127.0.0.1:" + std::to_string(port));
}

TEST(HClientSocketLink, SilentServerFailsAfterTheReceiveTimeout)
{
    LoopbackServer server(scriptedSmtp({.silent = true}));
    QElapsedTimer timer;
    {
        HClientSocketLink link(server.port(), "127.0.0.1", 1);
        ASSERT_TRUE(link.setReceiveTimeout(1));
        char buffer[64];
        // Started after connecting, so that only the wait in readLine is measured.
        timer.start();
        try {
            link.readLine(buffer, sizeof buffer);
            FAIL() << "read returned from a silent server";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), "HSocketLink read error");
        }
    }
    // The server stays silent until the client closes: the read error, not
    // a close, ended the read.
    EXPECT_GE(timer.elapsed(), 900);
    server.finish();
}

TEST(HClientSocketLink, PeerCloseWhileReadingIsReported)
{
    // The session returns without reading or sending, which ends the connection from the server's
    // side.
    LoopbackServer server([](LoopbackServer &, int) {});
    HClientSocketLink link(server.port(), "127.0.0.1", 5);
    link.setReceiveTimeout(5);
    char byte;
    try {
        link.read(&byte, 1);
        FAIL() << "read returned after the peer closed";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "HSocketLink read connection closed");
    }
}

TEST(HClientSocketLink, WritingToAClosedConnectionThrowsInsteadOfSigpipe)
{
    LoopbackServer server([](LoopbackServer &, int) {});
    HClientSocketLink link(server.port(), "127.0.0.1", 5);
    link.setSendTimeout(5);
    // A closed peer makes a socket readable, since a read would meet the end of the stream at
    // once.
    ASSERT_TRUE(link.waitReadable(60)); // the peer's close has arrived
    std::string message;
    // The first send may still be taken by the kernel; the peer's reset
    // makes a later one fail. Without MSG_NOSIGNAL this would end the process.
    for (int i = 0; i < 100 && message.empty(); ++i) {
        try {
            link.write("HELO x\r\n", 8);
        } catch (const HException &e) {
            message = e.message();
        }
        // Gives the reset time to arrive between two sends; 100 rounds sleep for about one second
        // at most.
        QThread::msleep(10);
    }
    EXPECT_EQ(message, "HSocketLink write connection closed");
}

// A read that touched the connection would wait on a session that sends nothing, and a written
// byte would show up in what finish returns.
TEST(HClientSocketLink, ZeroAndNegativeCountsMoveNothing)
{
    LoopbackServer server(serveBytes(QByteArray()));
    {
        HClientSocketLink link(server.port(), "127.0.0.1", 5);
        char byte = 0;
        EXPECT_EQ(link.read(&byte, 0), 0);
        EXPECT_EQ(link.read(&byte, -3), 0);
        EXPECT_EQ(link.write(&byte, 0), 0);
        EXPECT_EQ(link.write(&byte, -3), 0);
    }
    EXPECT_TRUE(server.finish().isEmpty());
}

TEST(HDataLink, TimeoutsStartAt1000AndSetTogether)
{
    LoopbackServer server(serveBytes(QByteArray()));
    {
        HClientSocketLink link(server.port(), "127.0.0.1", 5);
        EXPECT_EQ(link.readTimeout(), 1000);
        EXPECT_EQ(link.writeTimeout(), 1000);
        // The read time-out comes first, then the write time-out; two different values show that
        // they are not swapped.
        link.setTimeouts(3, 4);
        EXPECT_EQ(link.readTimeout(), 3);
        EXPECT_EQ(link.writeTimeout(), 4);
        link.setTimeout(7);
        EXPECT_EQ(link.readTimeout(), 7);
        EXPECT_EQ(link.writeTimeout(), 7);
        // Nothing has been sent yet, so the send buffer has room and the wait succeeds at once.
        EXPECT_TRUE(link.waitWritable(1));
    }
    server.finish();
}
