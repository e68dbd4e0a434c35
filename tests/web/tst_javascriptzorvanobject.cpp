#include "webhostwindow.h"
#include "webtestsupport.h"

#include "foundation/xml/macroexpander.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "web/javascriptzorvanobject.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace webtest;

namespace {

class ScriptObjectTest : public ::testing::Test
{
protected:
    ScriptObjectTest()
        : optionClass(QStringLiteral("Known"), QStringLiteral("Page"), QStringLiteral("Group"),
                      QStringLiteral("Known"), QString(), QStringLiteral("default"),
                      PropertyClass::Text)
        , option(&optionClass, 0)
    {
        settings.addPropertyValue(QStringLiteral("Page"), &option);
    }
    ~ScriptObjectTest() override
    {
        MacroExpander::instance()->systemMacros.clear();
        MacroExpander::instance()->globalMacros.clear();
    }

    EnvironmentSettings settings;
    PropertyClass optionClass;
    EnvironmentPropertyValue option;
    WebHostWindow window;
    JavaScriptZorvanObject object;
};

TEST_F(ScriptObjectTest, EnvironmentSettings)
{
    EXPECT_EQ(object.getEnvironmentSetting(QStringLiteral("Known")), QStringLiteral("default"));
    object.setEnvironmentSetting(QStringLiteral("Known"), QStringLiteral("set"));
    EXPECT_EQ(option.value(), QStringLiteral("set"));
    object.setEnvironmentSetting(QStringLiteral("Unknown"), QStringLiteral("x"));
    EXPECT_EQ(object.getEnvironmentSetting(QStringLiteral("Unknown")), QString());
    EXPECT_EQ(settings.option(QStringLiteral("Unknown")), nullptr);
}

TEST_F(ScriptObjectTest, UserSettingsAnnounceChanges)
{
    QSignalSpy changed(&settings, &EnvironmentSettings::userSettingChanged);
    object.setUserSetting(QStringLiteral("u"), QStringLiteral("1"));
    EXPECT_EQ(object.getUserSetting(QStringLiteral("u")), QStringLiteral("1"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first(), QVariantList({ QStringLiteral("u"), QStringLiteral("1") }));
    object.removeUserSetting(QStringLiteral("u"));
    EXPECT_EQ(object.getUserSetting(QStringLiteral("u")), QString());
}

TEST_F(ScriptObjectTest, SessionSettingsAnnounceOnlyChanges)
{
    QSignalSpy changed(&window, &ZorvanWindow::sessionSettingChanged);
    object.setSessionSetting(QStringLiteral("s"), QStringLiteral("a"));
    object.setSessionSetting(QStringLiteral("s"), QStringLiteral("a"));
    object.setSessionSetting(QStringLiteral("s"), QStringLiteral("b"));
    object.setSessionSetting(QStringLiteral("s2"), QStringLiteral("c"));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(object.getSessionSetting(QStringLiteral("s")), QStringLiteral("b"));
    object.removeSessionSetting(QStringLiteral("s"));
    EXPECT_EQ(object.getSessionSetting(QStringLiteral("s")), QString());
    EXPECT_EQ(object.getSessionSetting(QStringLiteral("s2")), QStringLiteral("c"));
}

struct MacroRow
{
    const char *name;
    std::function<QString(JavaScriptZorvanObject &)> run;
    const char *expected; // null: a null string
};

class MacroTest : public ScriptObjectTest, public ::testing::WithParamInterface<MacroRow>
{
};

TEST_P(MacroTest, Reads)
{
    MacroExpander::instance()->systemMacros.insert(QStringLiteral("Sys"), QStringLiteral("system"));
    MacroExpander::instance()->globalMacros.insert(QStringLiteral("Glob"), QStringLiteral("global"));
    const QString result = GetParam().run(object);
    if (!GetParam().expected)
        EXPECT_TRUE(result.isNull()) << result.toStdString();
    else
        EXPECT_EQ(result, QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
        Macros, MacroTest,
        ::testing::Values(
                MacroRow { "SystemMacro", [](auto &o) { return o.getSystemMacro("Sys"); }, "system" },
                MacroRow { "MissingSystemMacroIsNull", [](auto &o) { return o.getSystemMacro("None"); }, nullptr },
                MacroRow { "GlobalMacro", [](auto &o) { return o.getGlobalMacro("Glob"); }, "global" },
                MacroRow { "GlobalFallsBackToSystem", [](auto &o) { return o.getGlobalMacro("Sys"); }, "system" },
                MacroRow { "MissingGlobalMacroIsNull", [](auto &o) { return o.getGlobalMacro("None"); }, nullptr },
                MacroRow { "GlobalOverSystem",
                           [](auto &o) {
                               o.setGlobalMacro("Sys", "mine");
                               return o.getGlobalMacro("Sys");
                           },
                           "mine" },
                MacroRow { "EmptyValueRemovesTheGlobal",
                           [](auto &o) {
                               o.setGlobalMacro("Sys", "mine");
                               o.setGlobalMacro("Sys", "");
                               return o.getGlobalMacro("Sys");
                           },
                           "system" },
                MacroRow { "ReplaceExpandsBoth",
                           [](auto &o) { return o.replaceMacros("$(Glob)/$(Sys)"); }, "global/system" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptObjectTest, SolutionAttributesNeedASolution)
{
    ProjectSystem system;
    EXPECT_FALSE(object.setSolutionAttribute(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(object.getSolutionAttribute(QStringLiteral("a")), QString());

    system.setSolution(std::make_unique<ProjectElement>(ProjectElement::tagOfKind(ProjectElement::Solution)));
    ProjectElement *solution = system.solution();
    solution->modified = false;
    EXPECT_TRUE(object.setSolutionAttribute(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_TRUE(solution->modified);
    EXPECT_EQ(object.getSolutionAttribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(object.getSolutionAttribute(QStringLiteral("b")), QString());
}

TEST_F(ScriptObjectTest, OpeningSolutionsTurnsFailuresIntoFalse)
{
    EXPECT_TRUE(object.openSolution(QStringLiteral("/p/a.hzp"), false));
    EXPECT_FALSE(object.openSolution(QStringLiteral("/p/b.bad"), true));
    EXPECT_EQ(window.opened, QStringList({ QStringLiteral("/p/a.hzp keep") }));
}

struct ActiveProjectRow
{
    const char *name;
    const char *initial;
    const char *requested;
    bool result;
};

class ActiveProjectTest : public ScriptObjectTest,
                          public ::testing::WithParamInterface<ActiveProjectRow>
{
};

TEST_P(ActiveProjectTest, ActivatesByName)
{
    window.active = QString::fromUtf8(GetParam().initial);
    EXPECT_EQ(object.setActiveProject(QString::fromUtf8(GetParam().requested)), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
        Projects, ActiveProjectTest,
        ::testing::Values(ActiveProjectRow { "Other", "First", "Second", true },
                          ActiveProjectRow { "AlreadyActive", "Second", "Second", true },
                          ActiveProjectRow { "UnknownActivatesTheFirst", "Second", "Third", false },
                          ActiveProjectRow { "EmptyName", "Second", "", false },
                          ActiveProjectRow { "HostThrows", "First", "throws", false }),
        [](const auto &info) { return std::string(info.param.name); });

// Answers each box by its button, or by closing it, and notes what the user
// setting "after" held while the box was up.
class BoxAnswer : public MessageBoxAnswerProvider
{
public:
    explicit BoxAnswer(bool press) : m_press(press) { ZorvanMessageBox::setAnswerProvider(this); }
    ~BoxAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        headings << box->headerLabel()->text();
        afterWhileOpen << (environmentSettings ? environmentSettings->userSetting(QStringLiteral("after")) : QString());
        if (m_press)
            box->button(0)->click();
        else
            box->reject();
    }
    QStringList headings;
    QStringList afterWhileOpen;

private:
    bool m_press;
};

TEST_F(ScriptObjectTest, MessageBoxesAnswerTrueOnlyForTheirButton)
{
    {
        BoxAnswer pressed(true);
        EXPECT_TRUE(object.showWarningMessageBox(QStringLiteral("Heading"), QString()));
        EXPECT_TRUE(object.showErrorMessageBox(QStringLiteral("Error"), QStringLiteral("text")));
        EXPECT_EQ(pressed.headings.size(), 2);
    }
    BoxAnswer closed(false);
    EXPECT_FALSE(object.showWarningMessageBox(QStringLiteral("Heading"), QString()));
}

TEST_F(ScriptObjectTest, CloseWindowIsAnnounced)
{
    QSignalSpy requested(&object, &JavaScriptZorvanObject::closeWindowRequested);
    object.closeWindow(3);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().at(0).toInt(), 3);
}

// Through a real page: the shim's defaults, and a call that waits for the
// message box before it.
TEST_F(ScriptObjectTest, PageCallsWaitForAModalCall)
{
    Installation installation;
    BoxAnswer pressed(true);
    const QUrl url = installation.page(
            QStringLiteral("modal.html"),
            "<html><body><script>"
            "zorvan.showWarningMessageBox('Careful');"
            "zorvan.setUserSetting('after', 'done');"
            "zorvan.openSolution('/p/c.hzp').then(r => document.title = 'opened ' + r);"
            "</script></body></html>");
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, url));
    waitForTitle(&view, QStringLiteral("opened true"));
    EXPECT_EQ(view.title(), QStringLiteral("opened true"));
    EXPECT_EQ(pressed.headings, QStringList({ QStringLiteral("Careful") }));
    EXPECT_EQ(pressed.afterWhileOpen, QStringList({ QString() }));
    EXPECT_EQ(settings.userSetting(QStringLiteral("after")), QStringLiteral("done"));
    EXPECT_EQ(window.opened, QStringList({ QStringLiteral("/p/c.hzp clear") }));
}

// Keeps the boxes up until the test answers them.
class HeldBoxes : public MessageBoxAnswerProvider
{
public:
    HeldBoxes() { ZorvanMessageBox::setAnswerProvider(this); }
    ~HeldBoxes() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override { boxes << box; }
    QList<QPointer<ZorvanMessageBox>> boxes;
};

// A page's message box holds back its own view only: the IDE and other views
// go on, and boxes of two views are answered in any order.
TEST_F(ScriptObjectTest, AMessageBoxHoldsBackOnlyItsOwnView)
{
    Installation installation;
    HeldBoxes held;
    const QByteArray page = "<html><body><script>"
                            "function ask(h) {"
                            "  zorvan.showWarningMessageBox(h).then(r => document.title = h + ' ' + r);"
                            "}</script></body></html>";
    ZorvanWebView first;
    ZorvanWebView second;
    ASSERT_TRUE(loadAndWait(&first, installation.page(QStringLiteral("first.html"), page)));
    ASSERT_TRUE(loadAndWait(&second, installation.page(QStringLiteral("second.html"), page)));

    evaluate(&first, QStringLiteral("ask('first')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.boxes.size() == 1; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());

    evaluate(&second, QStringLiteral("ask('second')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.boxes.size() == 2; }));
    held.boxes[0]->button(0)->click();
    waitForTitle(&first, QStringLiteral("first true"));
    EXPECT_EQ(first.title(), QStringLiteral("first true"));
    EXPECT_TRUE(held.boxes[1]);
    EXPECT_TRUE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());

    held.boxes[1]->reject();
    waitForTitle(&second, QStringLiteral("second false"));
    EXPECT_EQ(second.title(), QStringLiteral("second false"));
    EXPECT_TRUE(second.isEnabled());
}

// A page that goes while its box is up gives its view back; the box stays
// for the user and its answer reaches nobody.
TEST_F(ScriptObjectTest, LeavingAPageWithItsBoxUpEnablesTheView)
{
    Installation installation;
    HeldBoxes held;
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("asking.html"),
                                                     "<html><body><script>"
                                                     "zorvan.showErrorMessageBox('Leaving');"
                                                     "</script></body></html>")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.boxes.size() == 1; }));
    EXPECT_FALSE(view.isEnabled());
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("next.html"), "<html></html>")));
    EXPECT_TRUE(view.isEnabled());
    ASSERT_TRUE(held.boxes[0]);
    held.boxes[0]->button(0)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isEnabled());
}

// The page, or the whole view, goes while the object's message box is up:
// the object stays until the box returns, then goes. (Calls from the page
// itself hold the engine until they return, so the host is the one that
// moves on here.)
struct LeaveRow
{
    const char *name;
    bool deleteView;
};

class LeaveDuringModalCall : public ScriptObjectTest, public ::testing::WithParamInterface<LeaveRow>
{
};

class LeavingAnswer : public MessageBoxAnswerProvider
{
public:
    explicit LeavingAnswer(std::function<void()> leave) : m_leave(std::move(leave))
    {
        ZorvanMessageBox::setAnswerProvider(this);
    }
    ~LeavingAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        m_leave();
        box->button(0)->click();
    }

private:
    std::function<void()> m_leave;
};

TEST_P(LeaveDuringModalCall, ObjectOutlivesItsMethod)
{
    Installation installation;
    auto view = std::make_unique<ZorvanWebView>();
    ASSERT_TRUE(loadAndWait(view.get(), installation.page(QStringLiteral("first.html"), "<html></html>")));
    QPointer<JavaScriptZorvanObject> object = view->zorvanObject();
    ASSERT_TRUE(object);
    const QUrl next = installation.page(QStringLiteral("next.html"), "<html></html>");
    bool aliveAfterLeaving = false;
    LeavingAnswer answer([&] {
        if (GetParam().deleteView)
            view.reset();
        else
            ASSERT_TRUE(loadAndWait(view.get(), next));
        aliveAfterLeaving = !object.isNull();
    });
    EXPECT_TRUE(object->showErrorMessageBox(QStringLiteral("Leaving"), QString()));
    EXPECT_TRUE(aliveAfterLeaving);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(object.isNull());
}

INSTANTIATE_TEST_SUITE_P(Leaving, LeaveDuringModalCall,
                         ::testing::Values(LeaveRow { "Navigation", false }, LeaveRow { "ViewDeleted", true }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptObjectTest, MethodsRecheckThePage)
{
    QTemporaryDir served;
    writeFile(served.filePath(QStringLiteral("page.html")), "<html><body>x</body></html>");
    LoopbackWebServer server(served.path());
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, server.url(QStringLiteral("page.html"))));
    settings.setUserSetting(QStringLiteral("secret"), QStringLiteral("s"));
    JavaScriptZorvanObject stray(&view);
    EXPECT_EQ(stray.getUserSetting(QStringLiteral("secret")), QString());
    stray.setUserSetting(QStringLiteral("secret"), QStringLiteral("changed"));
    EXPECT_EQ(settings.userSetting(QStringLiteral("secret")), QStringLiteral("s"));
    EXPECT_FALSE(stray.openSolution(QStringLiteral("/p/a.hzp"), true));
    EXPECT_TRUE(window.opened.isEmpty());
}

} // namespace
