/*
 * Checks the object that gives a web page access to the IDE: settings, macros, solutions, message
 * boxes, packages, histories, spawned programs, build log, files, choosers and the debugger. Most
 * tests call the object directly and look at what reached the fixture's settings or its
 * WebHostWindow; a few load a real page, to check order, blocking and lifetime across the script
 * boundary. Much of the state is process-wide (macro tables, the answer provider, the main build
 * log, the dialog runner), so a test that sets some of it puts it back before its own locals go.
 * Asynchronous results need the event loop to turn while they are awaited.
 */
#include "webhostwindow.h"
#include "webtestsupport.h"

#include "common/keptfile.h"
#include "common/scratchfilesystem.h"

#include "editortools/historymanager.h"
#include "gui/filedialog.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "simdebugger.h"
#include "web/zorvanwebviewdialog.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/macroexpander.h"
#include "packages/packagesystem.h"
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

#include "foundation/productidentity.h"

#include <QApplication>
#include <QFuture>
#include <QJsonDocument>
#include <csignal>
#include <sys/resource.h>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace webtest;

namespace {

// Supplies what the object works on: settings with one option, "Known", whose default is
// "default", and a host window. Members are built in the order declared, so optionClass must stay
// ahead of option, which takes its address, and object stays last so that settings and window
// exist for its whole life.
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
    // The expander is one instance for the whole process; entries left in its tables would be seen
    // by the next test.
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
    // Setting an unknown name does not create an option: the read gives an empty string and the
    // settings still have no such entry.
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
    // The signal carries the name and the new value, so a listener need not read the setting back.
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
    // The four calls give three signals: "s" becoming "a", "s" becoming "b" and "s2" becoming "c".
    // The second call repeats the value already held and is silent.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(object.getSessionSetting(QStringLiteral("s")), QStringLiteral("b"));
    object.removeSessionSetting(QStringLiteral("s"));
    EXPECT_EQ(object.getSessionSetting(QStringLiteral("s")), QString());
    EXPECT_EQ(object.getSessionSetting(QStringLiteral("s2")), QStringLiteral("c"));
}

// One case: run is called on the fixture's object after the system macro Sys ("system") and the
// global macro Glob ("global") are in place.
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
    // Comparing strings with == treats null and empty alike, so a null result needs a check of its
    // own.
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
                               // An empty value takes the global entry out instead of storing an
                               // empty text, so the read below falls through to the system macro
                               // and gives "system" again.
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
    // The project system exists here but holds no solution, so setting reports false and reading
    // gives an empty string.
    EXPECT_FALSE(object.setSolutionAttribute(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(object.getSolutionAttribute(QStringLiteral("a")), QString());

    system.setSolution(std::make_unique<ProjectElement>(ProjectElement::tagOfKind(ProjectElement::Solution)));
    ProjectElement *solution = system.solution();
    // Cleared first, so that a set flag further down can come from setSolutionAttribute alone.
    solution->modified = false;
    EXPECT_TRUE(object.setSolutionAttribute(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_TRUE(solution->modified);
    EXPECT_EQ(object.getSolutionAttribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(object.getSolutionAttribute(QStringLiteral("b")), QString());
}

TEST_F(ScriptObjectTest, OpeningSolutionsTurnsFailuresIntoFalse)
{
    EXPECT_TRUE(object.openSolution(QStringLiteral("/p/a.hzp"), false));
    // The host window throws for a path ending in ".bad" before noting it. The object turns the
    // exception into false, and the list of opened paths keeps its single entry.
    EXPECT_FALSE(object.openSolution(QStringLiteral("/p/b.bad"), true));
    EXPECT_EQ(window.opened, QStringList({ QStringLiteral("/p/a.hzp keep") }));
}

// One activation: the host starts with initial active, and result is what setActiveProject
// answers. For "Third" the host falls back to its first project, so "First" becomes active and the
// answer is false even though a project was activated. An empty name goes the same way, and a host
// that throws also gives false.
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
    // Clears the provider instead of restoring an earlier one, so two answerers must not overlap:
    // the end of one would leave the other without boxes.
    ~BoxAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        headings << box->headerLabel()->text();
        // The page test sets "after" in the call right behind its message box. An empty entry here
        // therefore shows that the later call was still held back while the box was open.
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
        // The block ends this answerer before the next one registers itself.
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
    // The title is set from the answer to the last of the three calls, so waiting for it covers
    // the other two as well. The script leaves out the box's text and the second argument of
    // openSolution to bring the defaults into play.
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
    // The page gave no second argument, yet the host was asked to clear the build log: that is the
    // default.
    EXPECT_EQ(window.opened, QStringList({ QStringLiteral("/p/c.hzp clear") }));
}

// Keeps the boxes up until the test answers them.
class HeldBoxes : public MessageBoxAnswerProvider
{
public:
    HeldBoxes() { ZorvanMessageBox::setAnswerProvider(this); }
    ~HeldBoxes() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    // Returns with the box still open, unlike BoxAnswer.
    void answer(ZorvanMessageBox *box) override { boxes << box; }
    // Guarded pointers, so a test can ask whether a box still exists before it uses it.
    QList<QPointer<ZorvanMessageBox>> boxes;
};

// A page's message box holds back its own view only: the IDE and other views
// go on, and boxes of two views are answered in any order.
TEST_F(ScriptObjectTest, AMessageBoxHoldsBackOnlyItsOwnView)
{
    Installation installation;
    HeldBoxes held;
    // The title is made of the heading and the answer, so "first true" in a view shows that the
    // answer to its own box came back to it and not to the other.
    const QByteArray page = "<html><body><script>"
                            "function ask(h) {"
                            "  zorvan.showWarningMessageBox(h).then(r => document.title = h + ' ' + r);"
                            "}</script></body></html>";
    ZorvanWebView first;
    ZorvanWebView second;
    ASSERT_TRUE(loadAndWait(&first, installation.page(QStringLiteral("first.html"), page)));
    ASSERT_TRUE(loadAndWait(&second, installation.page(QStringLiteral("second.html"), page)));

    evaluate(&first, QStringLiteral("ask('first')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.boxes.size() == 1; }, 120000));
    // No modal widget is up; it is the asking view that is disabled. A modal box would have
    // blocked the second view too.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());

    evaluate(&second, QStringLiteral("ask('second')"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.boxes.size() == 2; }, 120000));
    // The older box is answered while the newer one is still up. If each box ran a nested event
    // loop inside its call, the first call could not return before the second.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.boxes.size() == 1; }, 120000));
    EXPECT_FALSE(view.isEnabled());
    // The box is still unanswered when the next page loads, so the view must be enabled by the
    // leaving and not by an answer.
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("next.html"), "<html></html>")));
    EXPECT_TRUE(view.isEnabled());
    ASSERT_TRUE(held.boxes[0]);
    held.boxes[0]->button(0)->click();
    // Carries out pending deletions now, so the check after it also covers whatever the answered
    // box leaves to be deleted later.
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
    // True destroys the whole view while the box is up; false only loads another page into it.
    bool deleteView;
};

class LeaveDuringModalCall : public ScriptObjectTest, public ::testing::WithParamInterface<LeaveRow>
{
};

// Runs the given step while the box is up and then presses the box's first button, so that the
// call which opened the box returns into an object whose page has already gone.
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
        // Noted at this point and checked after the call, because only here is the page already
        // gone while the object's method is still running.
        aliveAfterLeaving = !object.isNull();
    });
    // The method must come back with the button's answer although its page or view went in the
    // meantime; an object deleted at once would be gone underneath its own running method.
    EXPECT_TRUE(object->showErrorMessageBox(QStringLiteral("Leaving"), QString()));
    EXPECT_TRUE(aliveAfterLeaving);
    // The object's deletion is posted rather than done on the spot, and no event loop turns here
    // to deliver it. Sending the event by hand shows that the object does go once its method has
    // returned.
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
    // Made by hand for a view that shows a page from a web server instead of one of the
    // installation's. The methods check the page themselves and do not rely on the object being
    // withheld: the read gives an empty string, the write leaves "s" in place and openSolution
    // answers false without reaching the host.
    JavaScriptZorvanObject stray(&view);
    EXPECT_EQ(stray.getUserSetting(QStringLiteral("secret")), QString());
    stray.setUserSetting(QStringLiteral("secret"), QStringLiteral("changed"));
    EXPECT_EQ(settings.userSetting(QStringLiteral("secret")), QStringLiteral("s"));
    EXPECT_FALSE(stray.openSolution(QStringLiteral("/p/a.hzp"), true));
    EXPECT_TRUE(window.opened.isEmpty());
}

// Installed: "b" (Beta 1.0, offered 2.0), "a" (alpha 1.0, offered 1.5),
// "n" (Newer 3.0, offered 2.0), "cpu" (Chip 1.0); offered only: "lib".
class PackageMethods : public ScriptObjectTest
{
protected:
    // Two members bear the name packages: the fixture's is a temporary folder, and system.packages
    // is the package list. The folder must be declared before system, which is built from its
    // path.
    PackageMethods() : system(packages.path())
    {
        read(QStringLiteral("<packages>"
                            "<package name=\"b\" title=\"Beta\" version=\"1.0\" type=\"library\"/>"
                            "<package name=\"a\" title=\"alpha\" version=\"1.0\" type=\"library\"/>"
                            "<package name=\"n\" title=\"Newer\" version=\"3.0\" type=\"library\"/>"
                            "<package name=\"cpu\" title=\"Chip\" version=\"1.0\" type=\"cpu\" description=\"A chip\""
                            " cpu_manufacturer=\"Maker\" cpu_name=\"M4\" cpu_family=\"Cortex-M\"/>"
                            "</packages>"),
             true);
        read(QStringLiteral("<packages>"
                            "<package name=\"b\" version=\"2.0\"/><package name=\"a\" version=\"1.5\"/>"
                            "<package name=\"n\" version=\"2.0\"/><package name=\"cpu\" version=\"1.0\"/>"
                            "<package name=\"lib\" title=\"Lib\" version=\"1.0\" type=\"library\"/>"
                            "</packages>"),
             false);
    }
    // Reads a package list either as installed or as on offer. Both readings meet by name, so "b"
    // ends up with 1.0 installed and 2.0 on offer. This is a void function of its own because
    // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow.
    void read(const QString &text, bool installed)
    {
        QDomDocument document;
        ASSERT_TRUE(DomDocumentBuilder::build(document, text));
        system.packages.readPackages(document, installed, false, false, nullptr);
    }
    // Picks one named value out of the maps, in list order. A map without the name gives an empty
    // string, so the result stays as long as the list.
    static QStringList field(const QVariantList &list, const char *name)
    {
        QStringList values;
        for (const QVariant &item : list)
            values << item.toMap().value(QLatin1String(name)).toString();
        return values;
    }

    QTemporaryDir packages;
    PackageSystem system;
};

struct UpdateRow
{
    const char *name;
    // Zero and negative numbers both mean no limit.
    int maximumItems;
    QStringList titles;
};

class PackageUpdates : public PackageMethods, public ::testing::WithParamInterface<UpdateRow>
{
};

TEST_P(PackageUpdates, ListsNewerOffersByTitle)
{
    const QVariantList updates = object.getPackageUpdates(GetParam().maximumItems);
    // Only "a" and "b" have a newer offer; the offer for "n" is older and the one for "cpu" is
    // equal. Titles are ordered ignoring case, as plain character order would put "Beta" before
    // "alpha". The limit applies after sorting: with 1 the list holds "alpha", although "b" was
    // read first.
    EXPECT_EQ(field(updates, "title"), GetParam().titles);
    ASSERT_FALSE(updates.isEmpty());
    // Versions come out with a two-digit minor part: the offered 1.5 reads as "1.05" and the
    // installed 1.0 as "1.00".
    EXPECT_EQ(updates.first().toMap(),
              QVariantMap({ { "name", "a" }, { "title", "alpha" },
                            { "version_available", "1.05" }, { "version_installed", "1.00" } }));
}

INSTANTIATE_TEST_SUITE_P(Limits, PackageUpdates,
                         ::testing::Values(UpdateRow { "Zero", 0, { "alpha", "Beta" } },
                                           UpdateRow { "Negative", -1, { "alpha", "Beta" } },
                                           UpdateRow { "One", 1, { "alpha" } }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackageMethods, DetailsFollowTypeAndInstallation)
{
    // The four are "b", "a", "n" and "cpu"; "lib" is on offer but not installed, so it does not
    // count.
    EXPECT_EQ(object.getNumberOfPackagesInstalled(), 4u);
    // Compared as JSON text, which shows both maps in readable form when they differ. The chip's
    // own fields appear because its type is "cpu", and no update is named because the offer equals
    // the installed 1.0.
    EXPECT_EQ(QJsonDocument::fromVariant(object.getPackageDetails(QStringLiteral("cpu"))).toJson(QJsonDocument::Compact).toStdString(),
              QJsonDocument::fromVariant(QVariantMap({ { "name", "cpu" }, { "title", "Chip" }, { "description", "A chip" },
                            { "type", "cpu" }, { "cpu_manufacturer", "Maker" }, { "cpu_name", "M4" },
                            { "cpu_family", "Cortex-M" }, { "version_installed", "1.00" } })).toJson(QJsonDocument::Compact).toStdString());
    // A package that is not installed has no version_installed entry at all, while a description
    // that was not given is present as an empty text.
    EXPECT_EQ(object.getPackageDetails(QStringLiteral("lib")),
              QVariantMap({ { "name", "lib" }, { "title", "Lib" }, { "description", "" },
                            { "type", "library" } }));
    const QVariantMap newer = object.getPackageDetails(QStringLiteral("n"));
    EXPECT_EQ(newer.value("version_installed"), "3.00");
    EXPECT_FALSE(newer.contains("update_version_available")) << "an older offer is no update";
    EXPECT_EQ(object.getPackageDetails(QStringLiteral("b")).value("update_version_available"), "2.00");
    // Names are matched with their case: "B" finds nothing although "b" is installed.
    EXPECT_TRUE(object.getPackageDetails(QStringLiteral("B")).isEmpty());
}

TEST_F(PackageMethods, FilesComeFromTheDocumentationRows)
{
    // Builds one table row as HTML with the address and title escaped, so the reader has to undo
    // it: "a&b.pdf" goes in as "a&amp;b.pdf" and must come back with the plain ampersand.
    const auto row = [](const QString &address, const QString &title) {
        return QStringLiteral("<tr><td><p><a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">")
                + title.toHtmlEscaped() + QStringLiteral("</a></p></td></tr>");
    };
    system.packages.find("b")->documentationLinks = {
        { "Manuals", row("file:///opt/docs/a&b.pdf", "A & B") + row("https://example.com/", "Site") },
        { "Examples", row("file:///opt/ex/one.hzp", "One") } };
    system.packages.find("a")->documentationLinks = {
        { "Manuals", row("file:///opt/alpha.htm", "Alpha") + "<tr><td><p><a href=\"file:///broken" } };
    system.packages.find("lib")->documentationLinks = { { "Manuals", row("file:///opt/lib.htm", "Lib") } };

    // No limit and no group. Package "alpha" comes before "Beta", and within "b" the Examples row
    // precedes the two Manuals rows.
    const QVariantList all = object.getPackageFiles(0, QString());
    EXPECT_EQ(field(all, "title"), QStringList({ "Alpha", "One", "A & B", "Site" }))
            << "title order, then group order; a broken row ends its group; offered only is left out";
    // File addresses are turned into plain paths. The web site has no local path, so its url is
    // empty, but its row is still listed.
    EXPECT_EQ(field(all, "url"), QStringList({ "/opt/alpha.htm", "/opt/ex/one.hzp", "/opt/docs/a&b.pdf", "" }));
    EXPECT_EQ(field(all, "package"), QStringList({ "a", "b", "b", "b" }));
    // Manuals alone would give three rows, "Alpha", "A & B" and "Site"; the limit of 2 cuts the
    // last.
    EXPECT_EQ(field(object.getPackageFiles(2, QStringLiteral("Manuals")), "title"),
              QStringList({ "Alpha", "A & B" }));
    EXPECT_TRUE(object.getPackageFiles(0, QStringLiteral("Nobody")).isEmpty());
}

TEST_F(PackageMethods, InstallationsReachThePage)
{
    // Made while the package system already exists, unlike the fixture's object, which the base
    // class builds before it.
    JavaScriptZorvanObject later;
    QSignalSpy changed(&later, &JavaScriptZorvanObject::installedPackagesChanged);
    // The signals are emitted by hand and no package is changed; the test is about the
    // announcement passed on to the page, once for an installation and once for a removal.
    emit system.packageInstalled(system.packages.find("lib"));
    emit system.packageRemoved(system.packages.find("a"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ScriptObjectTest, RecentFilesAreTitledByFileName)
{
    // The history is reached through its name, so it is enough that a manager with that name
    // exists while the object is asked. None is made for solutions, hence the empty list at the
    // end.
    HistoryManager files { QString::fromLatin1(fileHistoryName) };
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[path, age] : { std::pair { "/w/old.c", 3 }, std::pair { "/w/src/new.c", 0 } }) {
        // The stored title must not show up: the entry for "/w/src/new.c" is expected to be titled
        // "new.c", taken from its path.
        Bookmark entry { QString::fromLatin1(path), -1, -1, QStringLiteral("stored title") };
        entry.setLastVisited(now.addDays(-age));
        files.storeEntry(entry);
    }
    const QVariantList newest = object.getRecentFiles(1);
    ASSERT_EQ(newest.size(), 1);
    const QVariantMap entry = newest.first().toMap();
    EXPECT_EQ(entry.value("url"), "/w/src/new.c");
    EXPECT_EQ(entry.value("title"), "new.c");
    EXPECT_EQ(entry.value("coarse_date"), "Today");
    EXPECT_EQ(entry.value("date").toDateTime(), now);
    // Zero means no limit here as well, so both entries come back.
    EXPECT_EQ(object.getRecentFiles(0).size(), 2);
    EXPECT_TRUE(object.getRecentSolutions(0).isEmpty()) << "no solution store";
}

TEST_F(ScriptObjectTest, AdaptersWithLocalAddressesAreLeftOutWhenAsked)
{
    // The second-lowest bit of an adapter address's first byte marks it as locally assigned. It is
    // set in 0x02 and clear in 0x00, so the first adapter is dropped when unique addresses are
    // asked for and the second stays.
    NetworkAdapter local { { 0x02, 0x42, 0xac, 0x11, 0x00, 0x02 }, "veth" };
    NetworkAdapter global { { 0x00, 0x1b, 0x21, 0x0a, 0xbc, 0xde }, "eth0" };
    JavaScriptZorvanObject::setAdapterLister([&] { return QList<NetworkAdapter> { local, global }; });
    const QVariantList unique = object.getMACAddresses(true);
    const QVariantList every = object.getMACAddresses(false);
    // The lister refers to the two local adapters, so it must be taken out before they go; the
    // results are already held in the lists.
    JavaScriptZorvanObject::setAdapterLister({});
    EXPECT_EQ(unique, QVariantList({ QVariantMap({ { "address", "00-1B-21-0A-BC-DE" }, { "name", "eth0" } }) }));
    ASSERT_EQ(every.size(), 2);
    EXPECT_EQ(every.first().toMap().value("address"), "02-42-AC-11-00-02");
}

TEST_F(ScriptObjectTest, ProductFacts)
{
    EXPECT_EQ(object.getZorvanName(), QString::fromUtf8(productTitle()));
    // The number is the low byte of the target's id, which bounds it to 0 through 255.
    EXPECT_EQ(object.getZorvanTargetNumber(), targetId() & 0xff);
    EXPECT_LE(object.getZorvanTargetNumber(), 255);
    targetDeviceName = QStringLiteral("STM32F407");
    EXPECT_EQ(object.getCurrentDeviceName(), QStringLiteral("STM32F407"));
    // The device name is a global, so it is emptied again for the tests that follow.
    targetDeviceName.clear();
    EXPECT_EQ(object.getReleaseUpdateURL(), QString());
    EXPECT_EQ(object.getReleaseUpdateVersion(), QString());
}

// The result a spawned program resolves with.
QVariantMap awaited(QFuture<QVariant> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 120000));
    // Reading the result of an unfinished future would block until it finishes, so after a
    // time-out an empty map is returned and the caller's comparison fails instead of hanging.
    return future.isFinished() ? future.result().toMap() : QVariantMap();
}

// One program run and the map it resolves to. A program that exits gives "status" with both output
// streams, whatever its exit code. One that is stopped or crashes gives "error" in place of the
// status, still with the streams, and one that cannot be started gives "error" alone.
struct SpawnRow
{
    const char *name;
    const char *program;
    QStringList arguments;
    // In milliseconds: -1 sets no limit, and 0 times the program out straight away.
    int timeout;
    QVariantMap environment;
    bool inherit;
    QVariantMap expected;
};

class Spawn : public ScriptObjectTest, public ::testing::WithParamInterface<SpawnRow>
{
};

TEST_P(Spawn, Resolves)
{
    const SpawnRow &row = GetParam();
    EXPECT_EQ(awaited(object.spawn(QString::fromLatin1(row.program), row.arguments, QString(),
                                   row.timeout, row.environment, row.inherit, QString())),
              row.expected);
}

// In "Crash" the shell sends the signal to itself, as $$ is its own process number. In
// "NoEndOfInput" the program's input is left open, so cat does not end by itself and the 200 ms
// limit is what stops it.
INSTANTIATE_TEST_SUITE_P(
        Programs, Spawn,
        ::testing::Values(
                SpawnRow { "ExitCode", "sh", { "-c", "echo hi; echo oops >&2; exit 3" }, -1, {}, true,
                           { { "status", 3 }, { "stdout", "hi\n" }, { "stderr", "oops\n" } } },
                SpawnRow { "Missing", "/nonexistent", {}, -1, {}, true, { { "error", "failed to start" } } },
                SpawnRow { "TimeoutZero", "sleep", { "5" }, 0, {}, true,
                           { { "error", "timeout" }, { "stdout", "" }, { "stderr", "" } } },
                SpawnRow { "Crash", "sh", { "-c", "kill -SEGV $$" }, -1, {}, true,
                           { { "error", "fault" }, { "stdout", "" }, { "stderr", "" } } },
                SpawnRow { "OnlyGivenEnvironment", "/usr/bin/env", {}, -1, { { "A", "1" } }, false,
                           { { "status", 0 }, { "stdout", "A=1\n" }, { "stderr", "" } } },
                SpawnRow { "NoEndOfInput", "cat", {}, 200, {}, true,
                           { { "error", "timeout" }, { "stdout", "" }, { "stderr", "" } } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptObjectTest, TimedOutProgramIsGoneWhenTheResultComes)
{
    // exec replaces the shell by sleep under the same process number, so the number printed first
    // is that of the program still running when the 500 ms are over.
    const QVariantMap result = awaited(object.spawn(
            "sh", { "-c", "echo $$; exec sleep 30" }, QString(), 500, {}, true, QString()));
    EXPECT_EQ(result.value("error"), "timeout");
    // Text that is no number gives 0, which the next check stops: kill with 0 would address the
    // test's own process group.
    const pid_t pid = pid_t(result.value("stdout").toString().trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "the program was killed and reaped";
}

TEST_F(ScriptObjectTest, SpawnDecodesWithTheNamedCodec)
{
    // The octal escapes make printf write the bytes 0xC3 0xA9, the UTF-8 form of U+00E9. Decoded
    // with a single-byte codec they would come out as two characters.
    const QVariantMap result = awaited(object.spawn("printf", { "\\303\\251" }, QString(), -1, {},
                                                    true, QStringLiteral("UTF-8")));
    EXPECT_EQ(result.value("stdout").toString(), QString(QChar(0xe9)));
}

TEST_F(ScriptObjectTest, BuildLogLinesGroupsAndFinishedResults)
{
    BuildLog log(nullptr, "build-log");
    // The object writes to whatever log this global points at. It is a local here, so the pointer
    // is cleared at the end of the test, before the log goes.
    mainBuildLog = &log;
    object.endBuildLogGroup();
    EXPECT_EQ(log.groupItem(), nullptr) << "no group: nothing ends";
    object.beginBuildLogGroup(QStringLiteral("Page"));
    BuildLogItem *group = log.groupItem();
    ASSERT_NE(group, nullptr);
    // One item per line, the empty one included: "a\n\nb" makes three, and the two warning lines
    // below bring the group to five.
    object.outputBuildLogMessage(QStringLiteral("a\n\nb"));
    EXPECT_EQ(group->childCount(), 3);
    object.outputBuildLogWarning(QStringLiteral("w1\nw2"));
    ASSERT_EQ(group->childCount(), 5);
    int completed = 0;
    for (Q3ListViewItem *child = group->firstChild(); child; child = child->nextSibling()) {
        auto *item = static_cast<BuildLogItem *>(child);
        // The two warnings are told from the three message lines by their first letter, and the
        // counter makes sure that the loop really met both.
        if (item->text(0).startsWith('w')) {
            EXPECT_EQ(item->statusText(), QStringLiteral("Completed"));
            ++completed;
        }
    }
    EXPECT_EQ(completed, 2);
    object.endBuildLogGroup();
    EXPECT_EQ(log.groupItem(), nullptr);
    EXPECT_TRUE(group->isCompleted());
    // Empties the list that group belongs to, so group must not be used from here on.
    object.clearBuildLog();
    EXPECT_EQ(log.listView()->childCount(), 0);
    mainBuildLog = nullptr;
}

class FileMethods : public ScriptObjectTest
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(FileMethods, ReadsTextModeWithTheGivenCodec)
{
    // Reading is in text mode: the carriage returns disappear and "one\r\ntwo\r\n" becomes
    // "one\ntwo\n".
    writeFile(path("crlf.txt"), "one\r\ntwo\r\n");
    // The single byte 0xE9 is é in ISO-8859-1 but incomplete as UTF-8, so the right text shows
    // that the named codec was used.
    writeFile(path("latin.txt"), "caf\xe9");
    EXPECT_EQ(object.readFileToString(path("crlf.txt"), "UTF-8"), QStringLiteral("one\ntwo\n"));
    EXPECT_EQ(object.readFileToString(path("latin.txt"), "ISO-8859-1"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(object.readFileToString(path("missing.txt"), "UTF-8"), QString());
    EXPECT_EQ(object.readFileToString(QStringLiteral("crlf.txt"), "UTF-8"), QString())
            << "relative paths are refused";
}

TEST_F(FileMethods, ShortWriteKeepsTheOldText)
{
    writeFile(path("keep.txt"), "old text");
    EXPECT_TRUE(object.writeStringToFile(path("new.txt"), QStringLiteral("caf\u00e9"), "UTF-8"));
    QFile written(path("new.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("caf\xc3\xa9"));

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and that is the case wanted here.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights. The 100000 characters written below run far past 4096 bytes.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The answer is kept and checked after the limit is lifted, so that nothing else the test
    // writes falls under it.
    const bool result = object.writeStringToFile(path("keep.txt"), QString(100000, 'x'), "UTF-8");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result);
    QFile kept(path("keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old text"));
}

// A page writing a file the user keeps behind a link, with mode 0640 and a
// group of its own: the link, the mode and the group stay; onto a full disk
// the old text stays, the page gets false and the build log says why.
TEST_F(FileMethods, WritesKeepTheUsersFileAndAFullDiskIsToldInTheBuildLog)
{
    testsupport::ScratchFileSystem disk(dir.path());
    testsupport::KeptFile kept(disk.filePath(QStringLiteral("page.txt")), "old text");
    // The path handed over is the link, not the file behind it; keptWith then checks the new text
    // together with what must survive the write.
    EXPECT_TRUE(object.writeStringToFile(kept.link(), QStringLiteral("new text"), "UTF-8"));
    EXPECT_TRUE(kept.keptWith("new text"));

    BuildLog log(nullptr, "build-log");
    mainBuildLog = &log;
    ASSERT_TRUE(disk.fill());
    // The disk is already full, so replacing the file has to fail without touching the text
    // written a moment ago.
    const bool result = object.writeStringToFile(kept.link(), QString(100000, 'x'), "UTF-8");
    // Space is given back before the checks, and the log pointer is cleared while the log still
    // exists for reading its lines.
    disk.empty();
    mainBuildLog = nullptr;
    EXPECT_FALSE(result);
    EXPECT_EQ(kept.bytes(), "new text");
    QStringList lines;
    for (Q3ListViewItem *row = log.listView()->firstChild(); row; row = row->nextSibling())
        lines.append(row->text(0));
    // The system's wording depends on how the scratch file system is set up: a mounted one runs
    // out of space, otherwise the write meets a file size limit.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    // The whole log is compared, so the failure must be told in exactly one line, and it names the
    // link the page asked for.
    EXPECT_EQ(lines, QStringList { QStringLiteral("Cannot write %1: %2.").arg(kept.link(), reason) });
}

TEST_F(FileMethods, DirectoryListsEveryEntryIgnoringCase)
{
    for (const char *name : { "a.c", "B.h", "c.txt", ".hidden" })
        writeFile(path(name), "x");
    // Patterns may be separated by a semicolon or, as in the next call, by a space. The order
    // ignores case: "a.c" precedes "B.h", which plain character order would turn round.
    EXPECT_EQ(object.getDirectoryList(dir.path(), QStringLiteral("*.c;*.h")),
              QStringList({ "a.c", "B.h" }));
    EXPECT_EQ(object.getDirectoryList(dir.path(), QStringLiteral("*.txt *.c")),
              QStringList({ "a.c", "c.txt" }));
    // Without a pattern nothing is filtered: the two dot entries and the hidden file are listed as
    // well.
    EXPECT_EQ(object.getDirectoryList(dir.path(), QString()),
              QStringList({ ".", "..", ".hidden", "a.c", "B.h", "c.txt" }));
}

TEST_F(FileMethods, FoldersAndFiles)
{
    const QString deep = path("x/y/z");
    // Creates the missing parents x and x/y along with z. fileExists then answers true for a
    // folder too.
    EXPECT_TRUE(object.makeDirectory(deep));
    EXPECT_TRUE(object.fileExists(deep));
    EXPECT_FALSE(object.removeDirectory(path("x"))) << "not empty";
    writeFile(deep + QStringLiteral("/f"), "x");
    QFile::setPermissions(deep + QStringLiteral("/f"), QFileDevice::ReadOwner);
    EXPECT_TRUE(object.removeFile(deep + QStringLiteral("/f"))) << "read-only files go too";
    // Works now because the file has gone; removeDirectory takes empty folders only, and x, which
    // still holds y, needs the call that removes contents.
    EXPECT_TRUE(object.removeDirectory(deep));
    EXPECT_TRUE(object.removeDirectoryAndContents(path("x")));
    EXPECT_FALSE(object.fileExists(path("x")));
    // This names the real root of the machine running the test, so the refusal has to come before
    // anything is deleted.
    EXPECT_FALSE(object.removeDirectoryAndContents(QStringLiteral("/")));
}

struct XmlRow
{
    const char *name;
    const char *xml;
    // Spaces per nesting level. With 0 the elements still go on lines of their own, just without
    // leading spaces.
    int indent;
    const char *expected;
};

class FormatXml : public ScriptObjectTest, public ::testing::WithParamInterface<XmlRow>
{
};

TEST_P(FormatXml, Writes)
{
    EXPECT_EQ(object.formatXMLString(QString::fromUtf8(GetParam().xml), GetParam().indent, QString()),
              QString::fromUtf8(GetParam().expected));
}

// Text that does not parse gives an empty string, not a partly formatted one.
INSTANTIATE_TEST_SUITE_P(Texts, FormatXml,
                         ::testing::Values(XmlRow { "Malformed", "<a><b></a>", 2, "" },
                                           XmlRow { "Indented", "<a><b/></a>", 2, "<a>\n  <b/>\n</a>\n" },
                                           XmlRow { "NoIndent", "<a><b/></a>", 0, "<a>\n<b/>\n</a>\n" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptObjectTest, ChooserOverThePagesDialogAndCancelKeepsTheFolder)
{
    QList<FileDialogRequest> requests;
    FileDialogAnswer answer;
    // Stands in for the file dialogs: it records the request and returns whatever answer holds at
    // that moment, so changing answer between calls plays another user. It refers to locals and is
    // therefore taken out before the test ends.
    setFileDialogRunner([&](const FileDialogRequest &request) {
        requests << request;
        return answer;
    });
    Installation installation;
    ZorvanWebViewDialog dialog { installation.page(QStringLiteral("html/d.html"), "<html>d</html>") };
    // The dialog's constructor has already asked for its page. The watch still sees the load
    // because no event loop turns between the two lines.
    LoadWatch load(dialog.webView()->page());
    ASSERT_TRUE(load.wait());
    JavaScriptZorvanObject inDialog(dialog.webView());
    answer.accepted = true;
    answer.files = { QStringLiteral("/work/src/main.c") };
    EXPECT_EQ(inDialog.browseExistingFileName("Open", QString(), "C (*.c);;All (*)"),
              QStringLiteral("/work/src/main.c"));
    EXPECT_EQ(inDialog.lastDirectory(), QStringLiteral("/work/src"));
    // A fresh answer is not accepted, which plays a cancelled dialog.
    answer = FileDialogAnswer();
    EXPECT_EQ(inDialog.browseExistingDirectory("Folder", QString()), QString());
    EXPECT_EQ(inDialog.lastDirectory(), QStringLiteral("/work/src")) << "cancel keeps it";
    EXPECT_EQ(object.browseSaveFileName("Save", QStringLiteral("/tmp"), QString()), QString());
    setFileDialogRunner({});

    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].owner, &dialog);
    // The filter text is split at ";;" into separate entries.
    EXPECT_EQ(requests[0].filters, QStringList({ "C (*.c)", "All (*)" }));
    EXPECT_TRUE(requests[1].directory);
    // The folder chooser was given no folder, so it starts in the one left by the file chosen
    // before.
    EXPECT_EQ(requests[1].folder, QStringLiteral("/work/src"));
    EXPECT_EQ(requests[2].owner, &window) << "outside a dialog: the main window";
    EXPECT_TRUE(requests[2].save);
}

struct DebuggerRow
{
    const char *name;
    const char *expression;
    // A structure arrives as a map from member names to values. An unknown name or an address that
    // cannot be read gives an invalid variant.
    QVariant expected;
};

class DebuggerExpression : public ScriptObjectTest, public ::testing::WithParamInterface<DebuggerRow>
{
};

TEST_P(DebuggerExpression, Evaluates)
{
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    window.debugger = &debugger;
    const QVariant value = object.evaluateDebuggerExpression(QString::fromLatin1(GetParam().expression));
    // The debugger is a local that goes before the fixture's window does, so the window must let
    // go of it first.
    window.debugger = nullptr;
    EXPECT_EQ(value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
        Sim, DebuggerExpression,
        ::testing::Values(DebuggerRow { "Structure", "pt", QVariantMap({ { "x", 1 }, { "y", 2 } }) },
                          DebuggerRow { "UnknownName", "nowhere", QVariant() },
                          DebuggerRow { "SecuredAddress", "*(int *)0x50000000", QVariant() }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptObjectTest, EngineFaultsGiveNoValue)
{
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    // Makes the engine's evaluation fail with a memory fault. "pt" has a value in the same fixture
    // otherwise, so the invalid result comes from the fault.
    debugger.fail(QStringLiteral("evaluateInto"), SimDebugger::Failure::MemoryAccess,
                  QStringLiteral("bus fault"));
    window.debugger = &debugger;
    EXPECT_FALSE(object.evaluateDebuggerExpression(QStringLiteral("pt")).isValid());
    // Of the three calls one gets through: the text "4096" converts to a number and is located,
    // "pc" does not convert and is dropped, and 8 arrives when the window no longer has a
    // debugger.
    object.debugLocateToPC(QVariant(QStringLiteral("4096")));
    object.debugLocateToPC(QVariant(QStringLiteral("pc")));
    window.debugger = nullptr;
    object.debugLocateToPC(QVariant(8));
    EXPECT_EQ(window.located, QList<uint>({ 4096u })) << "numbers only, and only while debugging";
}

} // namespace
