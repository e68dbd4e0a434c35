// The main window installs itself behind the seams the base widgets declare:
// the window dialogs belong to, where links go, the strips' picture size.
#include "gui/messageboxanswerprovider.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvantoolbutton.h"
#include "mainwindow/zorvanwindow.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers every box with the given action.
class ScriptedAnswer : public MessageBoxAnswerProvider
{
public:
    // Registers itself as the provider shared by all message boxes for as long as it lives. The
    // destructor puts back null rather than an earlier provider, so two of these must not overlap.
    explicit ScriptedAnswer(std::function<void(ZorvanMessageBox *)> action)
        : m_action(std::move(action))
    {
        ZorvanMessageBox::setAnswerProvider(this);
    }
    ~ScriptedAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override { m_action(box); }

private:
    std::function<void(ZorvanMessageBox *)> m_action;
};

// Keeps the links it is given instead of opening a browser, so a test can compare them.
class RecordingWindow : public ZorvanWindow
{
public:
    void externalBrowserShowURL(const QString &link) override { links << link; }
    QStringList links;
};

} // namespace

TEST(ZorvanMessageBox, LinksGoToTheMainWindowAndUpdatesComeBack)
{
    RecordingWindow window;
    ASSERT_EQ(mainWindow, &window);
    // Updates are switched off first so that the test can tell the box turns them on while it is
    // up and restores the off state afterwards.
    window.setUpdatesEnabled(false);
    // Runs inside popup(), while the box is open. Following the link must leave the box visible;
    // the click on button 0 is what ends it, and popup() then returns 1.
    ScriptedAnswer follow([&window](ZorvanMessageBox *b) {
        EXPECT_TRUE(window.updatesEnabled());
        emit b->messageLabel()->linkActivated("https://www.morvec.example/help");
        EXPECT_TRUE(b->isVisible());
        b->button(0)->click();
    });
    EXPECT_EQ(ZorvanMessageBox::popup(1, nullptr, "", "Info",
                                      "See <a href=\"https://www.morvec.example/help\">help</a>", 1),
              1);
    EXPECT_EQ(window.links, QStringList({ "https://www.morvec.example/help" }));
    EXPECT_FALSE(window.updatesEnabled());
}

TEST(ZorvanToolButton, InAStripFollowsTheMainWindowsPictureSize)
{
    // Held by pointer so that the window can be destroyed halfway through while the strip and its
    // buttons live on.
    auto window = std::make_unique<ZorvanWindow>();
    WidgetStrip strip;
    QWidget other;
    auto *inStrip = new ZorvanToolButton(&strip);
    // Following is settled at construction: this button starts outside a strip, so moving it in
    // later does not tie it to the window, and it stays at 16 while inStrip goes to 32.
    auto *movedLater = new ZorvanToolButton(&other);
    movedLater->setIconSize(QSize(16, 16));
    movedLater->setParent(&strip);
    EXPECT_EQ(inStrip->iconSize(), QSize(16, 16));

    window->setUsesBigPixmaps(true);
    EXPECT_TRUE(window->usesBigPixmaps());
    EXPECT_EQ(inStrip->iconSize(), QSize(32, 32));
    EXPECT_EQ(movedLater->iconSize(), QSize(16, 16));
    auto *madeWhenBig = new ZorvanToolButton(&strip);
    EXPECT_EQ(madeWhenBig->iconSize(), QSize(32, 32));
    window->setUsesBigPixmaps(false);
    EXPECT_EQ(inStrip->iconSize(), QSize(16, 16));

    // With no main window there is nothing to follow. A button made now keeps its size even when a
    // later window switches to big pictures.
    window.reset();
    auto *withoutWindow = new ZorvanToolButton(&strip);
    const QSize before = withoutWindow->iconSize();
    ZorvanWindow another;
    another.setUsesBigPixmaps(true);
    EXPECT_EQ(withoutWindow->iconSize(), before);
}

