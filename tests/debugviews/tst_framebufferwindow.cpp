/*
 * Drives a FrameBufferWindow against a simulated debugger: tests fill in width, height and
 * address, evaluate, and then compare the memory reads in the debugger's journal and the resulting
 * picture. An evaluation sets up the picture, and a later update reads the memory again. Input
 * that is not accepted must cause no read, and a failing update must leave a message in the window
 * instead of letting the error escape.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/framebufferwindow.h"

#include "common/qtprinters.h"
#include "common/scriptedanswers.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class FrameBufferTest : public testing::Test
{
protected:
    FrameBufferTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.resize(400, 300);
        window.show();
        session.start();
        // Drops the calls made while the session started, so the journal holds those caused by the
        // test itself.
        debugger.journal.clear();
    }

    // Takes the sizes as text, as a user would type them, so that invalid numbers can be tried as
    // well. The default address holds the fixture's test picture.
    void show(const QString &width, const QString &height, const QString &address = "0x20010000")
    {
        window.widthBox()->setText(width);
        window.heightBox()->setText(height);
        window.addressBox()->setText(address);
        window.evaluate();
    }

    QStringList reads() const { return debugger.journal.filter(QStringLiteral("readMemoryEntries(")); }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    FrameBufferWindow window;
};

struct SizeRow
{
    const char *name;
    const char *width;
    const char *height;
    // The journal entry expected for the read, or an empty string if the size must be refused.
    const char *read;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FrameBufferSizes : public FrameBufferTest, public testing::WithParamInterface<SizeRow>
{
};

TEST_P(FrameBufferSizes, ReadWidthTimesHeightElementsOnlyWithinTheLimits)
{
    const SizeRow &row = GetParam();
    show(row.width, row.height);
    if (*row.read) {
        EXPECT_EQ(reads(), QStringList({ QString::fromLatin1(row.read) }));
        ASSERT_TRUE(window.image());
        EXPECT_EQ(window.image()->width(), window.bufferWidth());
        EXPECT_EQ(window.image()->format(), QImage::Format_RGB32);
    } else {
        EXPECT_TRUE(reads().isEmpty());
        EXPECT_FALSE(window.image());
    }
}

// A pixel takes 4 bytes, so the largest size reads 1280 * 1024 * 4 = 5242880 bytes and 64 by 48
// reads 12288. One more in either direction is refused. Sizes must be decimal: 0x40 is turned down
// although it would mean 64.
INSTANTIATE_TEST_SUITE_P(
    FrameBufferWindow, FrameBufferSizes,
    testing::Values(SizeRow { "Largest", "1280", "1024", "readMemoryEntries(RAM, 0x20010000, 5242880, 4, true)" },
                    SizeRow { "Small", "64", "48", "readMemoryEntries(RAM, 0x20010000, 12288, 4, true)" },
                    SizeRow { "OnePixel", "1", "1", "readMemoryEntries(RAM, 0x20010000, 4, 4, true)" },
                    SizeRow { "ZeroWidth", "0", "48", "" },
                    SizeRow { "TooWide", "1281", "48", "" },
                    SizeRow { "TooHigh", "64", "1025", "" },
                    SizeRow { "NotANumber", "sixty", "48", "" },
                    SizeRow { "Hexadecimal", "0x40", "48", "" }),
    [](const testing::TestParamInfo<SizeRow> &info) { return std::string(info.param.name); });

TEST_F(FrameBufferTest, ElementsFillThePictureRowByRowFromTheTopLeft)
{
    // 0x00RRGGBB per element: blue, green, red, white, then the rest black.
    show("2", "2");
    ASSERT_TRUE(window.image());
    const QImage &image = *window.image();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0xff));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0xff, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0xff, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0xff, 0xff, 0xff));
    EXPECT_TRUE(window.message().isEmpty());
    // The label shows the picture at its own size, not stretched to the 400 by 300 window.
    EXPECT_EQ(window.imageLabel()->pixmap().size(), QSize(2, 2));
    EXPECT_TRUE(window.contentWidget()->isEnabled());
}

TEST_F(FrameBufferTest, AnEmptyAddressReadsFromZero)
{
    window.setAddressSpace("EEPROM");
    show("2", "1", "");
    // Two pixels of 4 bytes make the 8 bytes read, and the chosen address space replaces RAM in
    // the request.
    EXPECT_EQ(reads(), QStringList({ "readMemoryEntries(EEPROM, 0x0, 8, 4, true)" }));
}

TEST_F(FrameBufferTest, AnAddressOutsideMemoryIsReportedAndNothingRead)
{
    // Created before the evaluation, so that the message raised there is answered with OK and
    // recorded.
    ScriptedAnswers answers("OK");
    show("4", "4", "0x60000000");
    EXPECT_TRUE(reads().isEmpty());
    ASSERT_EQ(answers.messages.size(), 1) << answers.messages.join("|").toStdString();
    EXPECT_TRUE(answers.messages.first().contains("Address 0x60000000 not in a valid memory range"));
}

// An address that cannot be evaluated ends the attempt before the picture is created, so neither a
// read nor an image may follow.
TEST_F(FrameBufferTest, AnExpressionThatFailsDoesNothing)
{
    show("4", "4", "no_such_symbol");
    EXPECT_TRUE(reads().isEmpty());
    EXPECT_FALSE(window.image());
}

TEST_F(FrameBufferTest, WithoutATargetTheUpdateShowsTheBadge)
{
    // A successful evaluation comes first, because an update without one stops at "Configuration
    // error" and would not get as far as the connection.
    show("4", "4");
    session.stop();
    window.update();
    EXPECT_EQ(window.message(), "No target connection");
    EXPECT_FALSE(window.imageLabel()->pixmap().isNull());
}

// Three different failures must end in the same message: a memory access error, a general error
// from the read, and a refused memory check. The knobs are cleared in between so that one failure
// at a time is active. An exception that escaped update() would fail the test.
TEST_F(FrameBufferTest, AReadTheTargetRefusesShowsTheBadgeInsteadOfEndingTheProgram)
{
    show("4", "4");
    debugger.fail("readMemoryEntries", SimDebugger::Failure::MemoryAccess, "secured");
    window.update();
    EXPECT_EQ(window.message(), "Can't read memory");
    debugger.clearKnobs();
    debugger.fail("readMemoryEntries", SimDebugger::Failure::Error, "probe lost");
    window.update();
    EXPECT_EQ(window.message(), "Can't read memory");
    debugger.clearKnobs();
    debugger.refuse("checkMemory");
    window.update();
    EXPECT_EQ(window.message(), "Can't read memory");
    EXPECT_FALSE(window.contentWidget()->isEnabled());
}

TEST_F(FrameBufferTest, AnUpdateBeforeAnyPictureIsAConfigurationError)
{
    window.update();
    EXPECT_EQ(window.message(), "Configuration error");
}

} // namespace
