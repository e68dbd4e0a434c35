#include "layoutwidgets.h"
#include "testhostwindow.h"
#include "common/testsupport.h"

#include "mainwindow/deferredwindow.h"
#include "mainwindow/windowgroup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A window with a group as its centre, holding a window in front and a
// stand-in behind it whose maker counts its calls.
struct DeferredHost : TestHostWindow
{
    DeferredHost()
    {
        group = new WindowGroup(this, "Group");
        setCentralWidget(group);
        resize(600, 400);
        front = new TestDockWindow(QStringLiteral("Front"), {}, this);
        group->addWidget(front, WindowGroup::Current);
        standIn = new DeferredWindow(QStringLiteral("Later"), [this] {
            ++makes;
            made = new TestDockWindow(QStringLiteral("Made Later"), {}, this);
            return made.data();
        }, this, "LaterStandIn");
        group->addWidget(standIn, WindowGroup::Shown);
    }
    QString buttonText(QWidget *member) const
    {
        QAbstractButton *button = group->buttons().value(member);
        return button ? button->text() : QString();
    }
    WindowGroup *group;
    TestDockWindow *front;
    DeferredWindow *standIn;
    QPointer<TestDockWindow> made;
    int makes = 0;
};

// How the user (or the host) first brings the window forward.
enum class Bring { GroupButton, FocusWindow, MadeByHostThenShown };

struct BringRow
{
    const char *name;
    Bring bring;
};

class DeferredWindowBrought : public testing::TestWithParam<BringRow>
{
};

} // namespace

TEST(DeferredWindow, WaitsBehindItsTitleUntilShown)
{
    DeferredHost window;
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.front->isVisible(); }));
    QApplication::processEvents();

    // The group names it with the host's title, and nothing is made.
    EXPECT_EQ(window.makes, 0);
    EXPECT_EQ(window.standIn->madeWidget(), nullptr);
    EXPECT_EQ(captions(window.group->shownWindows()), QStringList({ "Front", "Later" }));
    EXPECT_EQ(window.buttonText(window.standIn), QStringLiteral("Later"));
    EXPECT_EQ(window.group->currentWindow(), window.front);
}

TEST_P(DeferredWindowBrought, ShowsTheMadeWindowFillingItsPlace)
{
    const BringRow row = GetParam();
    DeferredHost window;
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.front->isVisible(); }));

    switch (row.bring) {
    case Bring::GroupButton:
        window.group->buttons().value(window.standIn)->click();
        break;
    case Bring::FocusWindow:
        window.focusWindow(window.standIn);
        break;
    case Bring::MadeByHostThenShown: {
        // Made while hidden, then brought forward through the made window
        // itself, as a window that shows its own results does.
        QWidget *made = window.standIn->widget();
        ASSERT_NE(made, nullptr);
        EXPECT_FALSE(made->isVisible());
        window.focusWindow(made);
        break;
    }
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.made && window.made->isVisible(); }));
    QApplication::processEvents();

    EXPECT_EQ(window.makes, 1);
    EXPECT_EQ(window.group->currentWindow(), window.standIn);
    EXPECT_EQ(WindowGroup::of(window.made), window.group);
    EXPECT_EQ(DeferredWindow::holding(window.made), window.standIn);
    EXPECT_FALSE(window.front->isVisible());
    // It fills the stand-in, and the group's button and title name it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.made->size() == window.standIn->size(); }));
    EXPECT_GT(window.made->height(), 100);
    EXPECT_EQ(window.buttonText(window.standIn), QStringLiteral("Made Later"));
    EXPECT_EQ(window.group->titleButton()->text(), QStringLiteral("Made Later"));

    // Hidden and shown again, the same window comes back; a later caption
    // reaches the button.
    window.group->setWidgetState(window.front, WindowGroup::Current);
    window.focusWindow(window.made);
    window.made->setWindowTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(window.makes, 1);
    EXPECT_TRUE(window.made->isVisible());
    EXPECT_EQ(window.buttonText(window.standIn), QStringLiteral("Renamed"));
}

INSTANTIATE_TEST_SUITE_P(Rows, DeferredWindowBrought,
    testing::Values(BringRow { "ByTheGroupButton", Bring::GroupButton },
        BringRow { "ByFocusWindow", Bring::FocusWindow },
        BringRow { "MadeByTheHostThenShown", Bring::MadeByHostThenShown }),
    [](const auto &info) { return std::string(info.param.name); });
