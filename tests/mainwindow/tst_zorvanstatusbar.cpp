/*
 * Checks where the main window's messages end up: in the status bar or in a box, and which of them
 * is kept for copying. The bar holds two texts that can differ: currentMessage() is what it
 * displays, while message() is what it keeps, and kind() goes with the kept one. Each test builds
 * its own host window with the options that steer this, and changes them through their text
 * values.
 */
#include "testhostwindow.h"

#include "common/scriptedanswers.h"
#include "mainwindow/zorvanstatusbar.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace {

struct StatusHost : TestHostWindow
{
    StatusHost()
    {
        errorsOption = addOption(&EnvironmentSettings::errorsOnStatusBar,
            QStringLiteral("Environment/Errors On Status Bar"), PropertyClass::Integer,
            QStringLiteral("1"));
        // Far longer than a test runs, so a note that follows an error falls within the quiet time
        // unless a test sets another value.
        quietOption = addOption(&EnvironmentSettings::statusQuietTime,
            QStringLiteral("Environment/Status Quiet Time"), PropertyClass::Integer,
            QStringLiteral("3600"));
        resize(400, 300);
    }
    EnvironmentPropertyValue *errorsOption;
    EnvironmentPropertyValue *quietOption;
};

// The bar is used when it is visible and the option is "1"; if either is missing, a box appears.
struct DisplayErrorRow
{
    const char *name;
    bool barShown;
    const char *option;
    bool expectBox;
};

class DisplayError : public testing::TestWithParam<DisplayErrorRow>
{
};

} // namespace

TEST_P(DisplayError, GoesToTheStatusBarOrABox)
{
    const DisplayErrorRow row = GetParam();
    StatusHost window;
    window.errorsOption->setValue(QString::fromLatin1(row.option));
    // A child counts as visible only while its window is shown, so the window comes first and the
    // row then decides about the bar.
    window.show();
    window.zorvanStatusBar()->setVisible(row.barShown);
    // Must exist before the error is raised, because it answers the box that would otherwise wait
    // for a user.
    ScriptedAnswers answers("OK");

    // The tag tells the two ways apart: the box keeps the text as written, while the bar's single
    // line puts a blank in place of the tag.
    window.displayError(QStringLiteral("a<p>b"));

    if (row.expectBox) {
        ASSERT_EQ(answers.headings, QStringList { "Error reported" });
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages.first().contains("a<p>b"))
            << answers.messages.first().toStdString();
    } else {
        EXPECT_TRUE(answers.headings.isEmpty());
        EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), "a b");
        EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayError,
    testing::Values(DisplayErrorRow { "ShownAndWanted", true, "1", false },
        DisplayErrorRow { "ShownNotWanted", true, "0", true },
        DisplayErrorRow { "HiddenWanted", false, "1", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanStatusBar, NoteWithinTheQuietTimeKeepsTheError)
{
    StatusHost window;
    window.showError(QStringLiteral("broken"));
    // The note is displayed but does not displace the kept error, so the user can still copy the
    // error after it has gone from view.
    window.showNote(QStringLiteral("passing by"));

    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), "passing by");
    EXPECT_EQ(window.zorvanStatusBar()->message(), "broken");
    EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Error);
    window.copyStatusBarMessage();
    EXPECT_EQ(QApplication::clipboard()->text(), "broken");
}

TEST(ZorvanStatusBar, WithoutQuietTimeEveryNoteIsKept)
{
    StatusHost window;
    // With no quiet time even a note sent right after a warning takes its place as the kept
    // message.
    window.quietOption->setValue(QStringLiteral("0"));
    window.showWarning(QStringLiteral("careful"));
    window.showNote(QStringLiteral("fine"));

    EXPECT_EQ(window.zorvanStatusBar()->message(), "fine");
    EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Note);
}

TEST(ZorvanStatusBar, RepeatedTextIsCountedUnderItsNewKind)
{
    // The bar does not announce a text it already shows; the kind must
    // still follow the last message.
    StatusHost window;
    window.zorvanStatusBar()->find(QStringLiteral("3 matches"));
    window.zorvanStatusBar()->error(QStringLiteral("3 matches"));

    EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Error);
    EXPECT_EQ(window.zorvanStatusBar()->message(), "3 matches");
}

TEST(ZorvanStatusBar, EmptyMessageClearsWhatIsCopied)
{
    StatusHost window;
    window.showError(QStringLiteral("broken"));
    // A null text counts as a message too: it replaces the kept error, so the copy has nothing
    // left to take.
    window.showMessage(QString());
    window.copyStatusBarMessage();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST(ZorvanStatusBar, FrozenBarKeepsItsMessage)
{
    StatusHost window;
    window.showError(QStringLiteral("first"));
    window.zorvanStatusBar()->setFrozen(true);
    // Freezing affects the kept message too, not just the display, and even an error does not get
    // through.
    window.showError(QStringLiteral("second"));
    EXPECT_EQ(window.zorvanStatusBar()->message(), "first");
}

TEST(ZorvanStatusBar, TogglesTurnTheirOptionOver)
{
    StatusHost window;
    window.show();
    // The options are added after the window was built and shown, so the toggles must look them up
    // when they are called.
    EnvironmentPropertyValue *shown = window.addOption(&EnvironmentSettings::statusBarShown,
        QStringLiteral("Environment/Status Bar"), PropertyClass::Boolean, QStringLiteral("Yes"));
    EnvironmentPropertyValue *grip = window.addOption(&EnvironmentSettings::sizeGripShown,
        QStringLiteral("Environment/Size Grip"), PropertyClass::Boolean, QStringLiteral("No"));

    // The option's value and the visible bar must change together, or the next start would
    // disagree with what the user saw.
    window.toggleStatusBar();
    EXPECT_EQ(shown->value(), "No");
    EXPECT_FALSE(window.zorvanStatusBar()->isVisible());
    window.showStatusBar();
    EXPECT_EQ(shown->value(), "Yes");
    EXPECT_TRUE(window.zorvanStatusBar()->isVisible());
    window.toggleStatusBarSizeGrip();
    EXPECT_EQ(grip->value(), "Yes");
    // An option the host did not give is left alone.
    window.toggleRibbon();
}
