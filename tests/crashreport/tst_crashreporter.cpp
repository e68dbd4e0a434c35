/*
 * Drives the real CrashReporter dialog by its buttons and keys and checks what it shows, mails and
 * leaves on disk. The fixture's tests point it at a local SMTP server that keeps the mails it
 * receives. The sending and failure tests use a LoopbackServer instead, which can stay silent or
 * refuse, and a FailureBox that answers the failure message in the user's place. Sending goes on
 * after the click returns, so those tests run an event loop until the dialog has finished, with a
 * two-minute timer as a guard.
 */
#include "crashreport/crashreporter.h"
#include "foundation/productidentity.h"
#include "gui/images/imagecatalogue.h"
#include "gui/images/picturestore.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"

#include "common/dialogfit.h"
#include "common/smtpserver.h"
#include "common/testsupport.h"
#include "fixedclock.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/zorvanmessagebox.h"
#include "installationfixture.h"
#include "loopbackserver.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <atomic>

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Compares the whole text, the mnemonic's ampersand included, over children at every depth.
// Returns null when no button matches, so a changed caption makes the callers that click the
// result at once crash rather than fail a check.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Clicks "&Send Error Report" and runs the event loop until the dialog has
// ended (the report is made and mailed on a worker thread).
void sendAndWait(CrashReporter &reporter)
{
    QEventLoop loop;
    // Connected before the click, so that an end of the dialog at any time after it reaches the
    // loop.
    QObject::connect(&reporter, &QDialog::finished, &loop, &QEventLoop::quit);
    // A guard only: the mail road's own limits end every send long before.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    button(&reporter, QStringLiteral("&Send Error Report"))->click();
    // If the dialog has ended within the click, its finished signal came before the loop ran, and
    // exec() would then sit until the guard timer fires.
    if (reporter.isSending())
        loop.exec();
}

// Makes the folder on first use, since saving a picture does not create missing folders.
QString artifactPath(const QString &name)
{
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Answers the failure message with its one button and keeps what it said;
// grabs it first, with its details open, when given a picture path.
class FailureBox : public MessageBoxAnswerProvider
{
public:
    // Registers itself for the whole process, so only one may live at a time, and it must be made
    // before the report is sent. The tests declare it ahead of the reporter, which is therefore
    // destroyed first.
    explicit FailureBox(QString picture = {}) : m_picture(std::move(picture))
    {
        ZorvanMessageBox::setAnswerProvider(this);
    }
    ~FailureBox() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    // Everything is read before the last click, which ends the box. The visibility of the details
    // is taken on both sides of the click on their button; a box without that button leaves both
    // flags false.
    void answer(ZorvanMessageBox *box) override
    {
        ++count;
        message = box->messageLabel()->text();
        details = box->details();
        if (box->detailsButton()) {
            detailsHiddenAtFirst = !box->detailsView()->isVisible();
            box->detailsButton()->click();
            detailsShownOnClick = box->detailsView()->isVisible();
        }
        if (!m_picture.isEmpty())
            saved = box->grab().save(m_picture);
        box->button(0)->click();
    }
    // Tells "no message came" (0) from "one came", which the texts alone could not, as they start
    // out empty.
    int count = 0;
    QString message;
    QString details;
    bool detailsHiddenAtFirst = false;
    bool detailsShownOnClick = false;
    bool saved = false;

private:
    QString m_picture;
};

} // namespace

// Shows a reporter for a small fake dump in a temporary installation, with its mail going to the
// local server and its clock standing still. Members are destroyed in reverse order, so the
// reporter goes before the clock it points to, the server and the folder that holds the dump.
class CrashReporterDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, which could not work without a
        // server. The start must also come before the route is set, as it settles the port.
        ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
        dump = installation.filePath(QStringLiteral("crash.dmp"));
        InstallationFixture::writeFile(dump, "MDMP not really a dump");
        reporter = std::make_unique<CrashReporter>(dump);
        reporter->setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), smtp.port()});
        reporter->setClock(&clock);
        reporter->show();
    }

    InstallationFixture installation;
    testsupport::SmtpServer smtp;
    FixedClock clock{march5th2024(), QTimeZone::utc()};
    QString dump;
    std::unique_ptr<CrashReporter> reporter;
};

TEST_F(CrashReporterDialog, TitleHeadingTextAndButtons)
{
    EXPECT_EQ(reporter->windowTitle(), QString(applicationTitle()) + QStringLiteral(" V")
                                           + QString(fullVersionString())
                                           + QStringLiteral(" - Crash Reporter"));
    EXPECT_EQ(reporter->dumpPath(), dump);
    ASSERT_NE(reporter->headerLabel(), nullptr);
    EXPECT_EQ(reporter->headerLabel()->text(), QStringLiteral("We're Sorry"));
    // The shield is 32 pixels wide and, as the next test locates it, starts at x 10 and so ends at
    // 42. An indent of 52 leaves 10 pixels between it and the heading.
    EXPECT_EQ(reporter->headerLabel()->indent(), 32 + 20);

    const auto labels = reporter->mainFrame()->findChildren<ZorvanLabel *>();
    // Just one such label may stand in the frame; the test of the growing window relies on this
    // when it takes the first one as the text.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels.first()->text().startsWith(
        QStringLiteral("<p>") + QString(applicationTitle())
        + QStringLiteral(" has encountered a problem and needs to close.</p>")));
    EXPECT_TRUE(labels.first()->text().endsWith(
        QStringLiteral("<p>If possible, please describe below the steps required to reproduce "
                       "the crash:</p>")));

    auto *description = reporter->findChild<QPlainTextEdit *>();
    ASSERT_NE(description, nullptr);
    // Room for several lines of the description in any font.
    EXPECT_GE(description->height(), 5 * description->fontMetrics().lineSpacing());
    EXPECT_TRUE(description->toPlainText().isEmpty());

    QPushButton *send = button(reporter.get(), QStringLiteral("&Send Error Report"));
    QPushButton *dontSend = button(reporter.get(), QStringLiteral("&Don't Send"));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(dontSend, nullptr);
    // Qt derives these shortcuts from the ampersands in the captions, so a caption that loses its
    // ampersand fails here.
    EXPECT_EQ(send->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(dontSend->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
    // Both buttons sit at the right, Send first.
    EXPECT_LT(send->x(), dontSend->x());
    // A loose bound that holds for many button widths: in a frame 600 pixels wide, Send has to
    // start beyond 200.
    EXPECT_GT(send->x(), reporter->mainFrame()->width() / 3);
}

// On a screen at a scale of 2 the header's shield is drawn from its own
// twice-as-large drawing, not stretched from the 32-pixel picture.
TEST_F(CrashReporterDialog, HeaderShieldIsSharpAtAScaleOfTwo)
{
    MessageBoxTitleLabel *label = reporter->headerLabel();
    const QPixmap *large = PictureStore::largeVariant(*errorShieldPixmap());
    ASSERT_NE(large, nullptr);
    // The position is given in the doubled picture's pixels. For a label 53 high, (53 - 32) / 2 is
    // 10 in whole numbers and doubles to 20; halving after the doubling would give 21 and compare
    // the drawings one pixel apart.
    const testsupport::DrawingShown shown = testsupport::drawingShown(
            testsupport::pictureAtScaleTwo(label), QPoint(2 * 10, (label->height() - 32) / 2 * 2),
            large->toImage());
    // The doubled shield covers 64 by 64, or 4096, pixels. Asking for over 1000 opaque ones makes
    // sure that there is enough to compare. The limit below is two percent: of 2000 opaque pixels,
    // fewer than 40 may differ.
    EXPECT_GT(shown.opaque, 1000);
    EXPECT_LT(shown.different, shown.opaque / 50)
            << shown.different << " of " << shown.opaque << " pixels differ";
}

TEST_F(CrashReporterDialog, DontSendClosesWithoutMailing)
{
    // The click runs the button's slots before it returns, so the checks can follow without an
    // event loop.
    button(reporter.get(), QStringLiteral("&Don't Send"))->click();
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_EQ(reporter->result(), 0);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump));
}

TEST_F(CrashReporterDialog, EscapeClosesWithoutMailing)
{
    // The key goes to the dialog itself, not to the description that a user would be typing in.
    QTest::keyClick(reporter.get(), Qt::Key_Escape);
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_EQ(reporter->result(), 0);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump));
}

TEST_F(CrashReporterDialog, WindowCloseClosesWithoutMailing)
{
    // close() sends the same close event as the window's own close button, a way out that passes
    // neither the button nor the key.
    reporter->close();
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_EQ(reporter->result(), 0);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// The file only looks like a minidump: its analysis gives no stack, so it is
// the only evidence and stays (a real dump is removed: see the analysis tests).
TEST_F(CrashReporterDialog, SendMailsTheDescriptionAndKeepsADumpWithoutStack)
{
    reporter->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Opened a project."));
    sendAndWait(*reporter);
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_EQ(reporter->result(), 0);
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    // The text is matched with the blank lines around it, so the order of the sections, their
    // underlines and the CRLF line ends are all checked at once. The ID "crash" is the name of
    // crash.dmp without its suffix.
    EXPECT_TRUE(mails.first().content.contains(
        "\r\n\r\nDescription\r\n-----------\r\nOpened a project.\r\n\r\nCrash Info\r\n----------\r\nID: crash\r\n"))
        << mails.first().content.constData();
    EXPECT_TRUE(mails.first().content.contains("Dump file '" + dump.toUtf8() + "' is kept: its analysis gave no stack\r\n"));
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// A dump path that names nothing: the window says so above the description,
// and Alt+S still sends the report, which names the missing dump.
TEST_F(CrashReporterDialog, AMissingDumpIsSaidAndTheReportIsStillSent)
{
    // The fixture's dump exists, so its reporter has no notice at all, not merely a hidden one.
    EXPECT_EQ(reporter->missingDumpNotice(), nullptr);
    // Takes the fixture's window away, so that it cannot compete with the second reporter for
    // activation. The SMTP server stays and serves the new one.
    reporter.reset();
    const QString gone = installation.filePath(QStringLiteral("gone.dmp"));
    CrashReporter missing(gone);
    missing.setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), smtp.port()});
    missing.setClock(&clock);
    missing.show();
    // Shortcuts work only in the active window; without this and the wait below, Alt+S could go
    // nowhere.
    QApplication::setActiveWindow(&missing);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&missing));
    ASSERT_NE(missing.missingDumpNotice(), nullptr);
    EXPECT_TRUE(missing.missingDumpNotice()->isVisible());
    EXPECT_TRUE(missing.missingDumpNotice()->text().contains(QStringLiteral("not found")));
    // The notice holds rich text, so a path with "&" or "<" in it appears there in its escaped
    // form.
    EXPECT_TRUE(missing.missingDumpNotice()->text().contains(gone.toHtmlEscaped()));

    QEventLoop loop;
    QObject::connect(&missing, &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QTest::keyClick(missing.findChild<QPlainTextEdit *>(), Qt::Key_S, Qt::AltModifier);
    // The mnemonic clicks the button as it is drawn pressed, a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&missing] { return missing.isSending() || !missing.isVisible(); },
                                120000));
    // The send may be over by now, the window closed and the finished signal spent; the loop must
    // then not be started.
    if (missing.isSending())
        loop.exec();
    EXPECT_FALSE(missing.isVisible());
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails.first().content.contains("Dump file '" + gone.toUtf8() + "' does not exist\r\n"))
        << mails.first().content.constData();
}

TEST_F(CrashReporterDialog, NoButtonIsDrawnAsTheDefault)
{
    // Both properties matter: a button inside a dialog has autoDefault on unless it is turned off,
    // and such a button becomes the default as soon as it takes the focus.
    for (QPushButton *candidate : reporter->findChildren<QPushButton *>()) {
        EXPECT_FALSE(candidate->isDefault()) << qPrintable(candidate->text());
        EXPECT_FALSE(candidate->autoDefault()) << qPrintable(candidate->text());
    }
}

// Tab leaves the description for the buttons; Ctrl+Tab writes a tab.
TEST_F(CrashReporterDialog, TabMovesOnAndControlTabWritesATab)
{
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // need this wait.
    reporter->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(reporter.get()));
    auto *description = reporter->findChild<QPlainTextEdit *>();
    description->setFocus();
    ASSERT_TRUE(description->hasFocus());
    QTest::keyClick(description, Qt::Key_A);
    QTest::keyClick(description, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(description, Qt::Key_B);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("a\tb"));
    // The same key without Control must leave the text at "a", tab, "b" and hand the focus to
    // Send, the next stop in the tab order.
    QTest::keyClick(description, Qt::Key_Tab);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("a\tb"));
    EXPECT_EQ(QApplication::focusWidget(), button(reporter.get(), QStringLiteral("&Send Error Report")));
}

TEST_F(CrashReporterDialog, RestartEndsWithResultOne)
{
    // Calls the slot directly, with no button involved. The result 1 is what tells a restart from
    // the other endings, which all give 0.
    reporter->restartClicked();
    EXPECT_EQ(reporter->result(), 1);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
}

// A grown window gives its room to the description, not to the text above it.
TEST_F(CrashReporterDialog, GrowingTheWindowGrowsTheDescription)
{
    auto *description = reporter->findChild<QPlainTextEdit *>();
    auto *text = reporter->mainFrame()->findChildren<ZorvanLabel *>().first();
    const int descriptionHeight = description->height();
    const int textHeight = text->height();
    const int headerBottom = reporter->headerLabel()->geometry().bottom();
    reporter->resize(reporter->width(), reporter->height() + 200);
    // The new size reaches the children only once the layouts have run. Delivering the posted
    // events and activating the outer layout, then the inner one, makes the heights below current.
    QApplication::sendPostedEvents();
    reporter->layout()->activate();
    reporter->mainFrame()->layout()->activate();
    // The whole 200 pixels have to arrive here; a share lost to the label or the header would show
    // in this sum as well as in the two checks after it.
    EXPECT_EQ(description->height(), descriptionHeight + 200);
    EXPECT_EQ(text->height(), textHeight);
    EXPECT_EQ(reporter->headerLabel()->geometry().bottom(), headerBottom);
    EXPECT_TRUE(reporter->grab().save(artifactPath(QStringLiteral("crashreporter-grown.png"))));
}

// "Don't Send" stays on while the report is on its way and calls it off: the
// window closes without a failure message and the dump stays. The server
// takes the connection and says nothing, so only the cancel ends the send
// before its ten-second wait.
TEST(CrashReporterSending, DontSendWhileSendingCancelsAndKeepsTheDump)
{
    InstallationFixture installation;
    const QString dump = installation.filePath(QStringLiteral("crash.dmp"));
    InstallationFixture::writeFile(dump, "MDMP not really a dump");
    // Written on the server's thread and read on this one, hence atomic. It is declared before the
    // server, whose destructor joins that thread, so it outlives the last write.
    std::atomic<bool> connected{false};
    LoopbackServer server([&connected](LoopbackServer &self, int client) {
        connected = true;
        self.drain(client);
    });
    // No message is expected here. Should one come, it is answered and counted, where an
    // unanswered box would hold up the test.
    FailureBox failure;
    CrashReporter reporter(dump);
    reporter.setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), server.port()});
    reporter.show();

    QEventLoop loop;
    QObject::connect(&reporter, &QDialog::finished, &loop, &QEventLoop::quit);
    button(&reporter, QStringLiteral("&Send Error Report"))->click();
    ASSERT_TRUE(reporter.isSending());
    // Cancelling before the connection stands would test a send that has not begun. The wait keeps
    // handling events, so the dialog goes on working meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&connected] { return connected.load(); }, 120000));
    QPushButton *dontSend = button(&reporter, QStringLiteral("&Don't Send"));
    EXPECT_TRUE(dontSend->isEnabled());
    EXPECT_FALSE(button(&reporter, QStringLiteral("&Send Error Report"))->isEnabled());
    EXPECT_TRUE(reporter.grab().save(artifactPath(QStringLiteral("crashreporter-sending.png"))));
    dontSend->click();
    // The click only asks for the end. The dialog stays until the send has stopped, which is why
    // the loop below may still have to run.
    EXPECT_TRUE(reporter.isCancelling());
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (reporter.isSending())
        loop.exec();
    // Joins the server's thread. Its drain returns once the client has closed the connection,
    // which the cancelled send has done by now.
    server.finish();
    EXPECT_FALSE(reporter.isSending());
    EXPECT_FALSE(reporter.isVisible());
    EXPECT_EQ(reporter.result(), 0);
    EXPECT_EQ(failure.count, 0) << qPrintable(failure.message);
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// A report that did not go out is told by its cause in plain words, the
// link's own text under Details.
struct FailureCase
{
    // Names the test and also the picture file, so it must be unique and fit for both.
    const char *name;
    SmtpScript script;
    bool refuse;     // connect to a port where nothing listens
    int waitSeconds; // -1: a single connection attempt
    const char *plain;
    const char *technical;
};

// Empty, as each case needs its own server and route; the test body makes them from the row.
class CrashReporterFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(CrashReporterFailure, NamesTheCauseInPlainWordsWithTheTechnicalTextUnderDetails)
{
    const FailureCase &c = GetParam();
    InstallationFixture installation;
    const QString dump = installation.filePath(QStringLiteral("crash.dmp"));
    InstallationFixture::writeFile(dump, "MDMP not really a dump");
    std::unique_ptr<LoopbackServer> server;
    // Serves the refused case as it is; the other cases replace it with the port of a running
    // server.
    quint16 port = LoopbackServer::closedPort();
    if (!c.refuse) {
        server = std::make_unique<LoopbackServer>(scriptedSmtp(c.script));
        port = server->port();
    }
    FailureBox failure(artifactPath(QStringLiteral("crashreporter-failure-%1.png")
                                        .arg(QLatin1String(c.name))));
    CrashReporter reporter(dump);
    reporter.setReportRoute(ReportRoute{QStringLiteral("127.0.0.1"), port, c.waitSeconds});
    reporter.show();
    sendAndWait(reporter);
    if (server)
        server->finish();
    // Fatal, because without a message the texts checked below would be empty and their failures
    // would say nothing.
    ASSERT_EQ(failure.count, 1);
    EXPECT_TRUE(failure.message.contains(QLatin1String(c.plain))) << qPrintable(failure.message);
    // The name of the socket class belongs under Details, where the silent case expects it, and
    // must not leak into the plain message.
    EXPECT_FALSE(failure.message.contains(QLatin1String("HSocketLink"))) << qPrintable(failure.message);
    // The dump is kept after a failed send, so the message has to name its path for the user to
    // find it.
    EXPECT_TRUE(failure.message.contains(dump)) << qPrintable(failure.message);
    EXPECT_TRUE(failure.details.startsWith(QLatin1String(c.technical))) << qPrintable(failure.details);
    EXPECT_TRUE(failure.detailsHiddenAtFirst);
    EXPECT_TRUE(failure.detailsShownOnClick);
    EXPECT_TRUE(failure.saved);
    EXPECT_TRUE(QFileInfo::exists(dump));
}

// The refused row's script goes unused, as no server is started. The silent row waits only one
// second, since its server never answers and the client has to give up by itself. The last row
// fails at the greeting, whose code 554 is a refusal in SMTP. The technical texts are compared as
// beginnings only: in the first one a port that differs from run to run follows the colon.
INSTANTIATE_TEST_SUITE_P(
    Causes, CrashReporterFailure,
    ::testing::Values(
        FailureCase{"refused", {}, true, -1, "The connection was refused by 127.0.0.1.",
                    "unable to connect to 127.0.0.1:"},
        FailureCase{"silent", {.silent = true}, false, 1, "The mail server did not answer.",
                    "HSocketLink read error"},
        FailureCase{"turned_down", {.greeting = "554 no service here"}, false, 10,
                    "The mail server did not accept the report.",
                    "unexpected response: 554 no service here"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });
