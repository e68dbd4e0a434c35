#include "crashreport/crashreporter.h"
#include "foundation/productidentity.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"

#include "common/smtpserver.h"
#include "fixedclock.h"
#include "installationfixture.h"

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
    QObject::connect(&reporter, &QDialog::finished, &loop, &QEventLoop::quit);
    // A guard only: the mail road's own limits end every send long before.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    button(&reporter, QStringLiteral("&Send Error Report"))->click();
    if (reporter.isSending())
        loop.exec();
}

} // namespace

class CrashReporterDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    EXPECT_EQ(reporter->headerLabel()->indent(), 32 + 20);

    const auto labels = reporter->mainFrame()->findChildren<ZorvanLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels.first()->text().startsWith(
        QStringLiteral("<p>") + QString(applicationTitle())
        + QStringLiteral(" has encountered a problem and needs to close.</p>")));
    EXPECT_TRUE(labels.first()->text().endsWith(
        QStringLiteral("<p>If possible, please describe below the steps required to reproduce "
                       "the crash:</p>")));

    auto *description = reporter->findChild<QPlainTextEdit *>();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->height(), 100);
    EXPECT_TRUE(description->toPlainText().isEmpty());

    QPushButton *send = button(reporter.get(), QStringLiteral("&Send Error Report"));
    QPushButton *dontSend = button(reporter.get(), QStringLiteral("&Don't Send"));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(dontSend, nullptr);
    EXPECT_EQ(send->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(dontSend->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
    // Both buttons sit at the right, Send first.
    EXPECT_LT(send->x(), dontSend->x());
    EXPECT_GT(send->x(), reporter->mainFrame()->width() / 3);
}

TEST_F(CrashReporterDialog, DontSendClosesWithoutMailing)
{
    button(reporter.get(), QStringLiteral("&Don't Send"))->click();
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_EQ(reporter->result(), 0);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump));
}

TEST_F(CrashReporterDialog, EscapeClosesWithoutMailing)
{
    QTest::keyClick(reporter.get(), Qt::Key_Escape);
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_EQ(reporter->result(), 0);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dump));
}

TEST_F(CrashReporterDialog, WindowCloseClosesWithoutMailing)
{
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
    EXPECT_TRUE(mails.first().content.contains(
        "\r\n\r\nDescription\r\n-----------\r\nOpened a project.\r\n\r\nCrash Info\r\n----------\r\nID: crash\r\n"))
        << mails.first().content.constData();
    EXPECT_TRUE(mails.first().content.contains("Dump file '" + dump.toUtf8() + "' is kept: its analysis gave no stack\r\n"));
    EXPECT_TRUE(QFileInfo::exists(dump));
}

TEST_F(CrashReporterDialog, NoButtonIsDrawnAsTheDefault)
{
    for (QPushButton *candidate : reporter->findChildren<QPushButton *>()) {
        EXPECT_FALSE(candidate->isDefault()) << qPrintable(candidate->text());
        EXPECT_FALSE(candidate->autoDefault()) << qPrintable(candidate->text());
    }
}

// Tab leaves the description for the buttons; Ctrl+Tab writes a tab.
TEST_F(CrashReporterDialog, TabMovesOnAndControlTabWritesATab)
{
    reporter->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(reporter.get()));
    auto *description = reporter->findChild<QPlainTextEdit *>();
    description->setFocus();
    ASSERT_TRUE(description->hasFocus());
    QTest::keyClick(description, Qt::Key_A);
    QTest::keyClick(description, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(description, Qt::Key_B);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("a\tb"));
    QTest::keyClick(description, Qt::Key_Tab);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("a\tb"));
    EXPECT_EQ(QApplication::focusWidget(), button(reporter.get(), QStringLiteral("&Send Error Report")));
}

TEST_F(CrashReporterDialog, RestartEndsWithResultOne)
{
    reporter->restartClicked();
    EXPECT_EQ(reporter->result(), 1);
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
}
