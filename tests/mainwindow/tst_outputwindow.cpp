/*
 * Checks the window that hosts output pages and the text log that some of those pages use. The
 * earlier tests add pages under names, raise them by index or name, and read back the selector,
 * the page actions and the chosen view. The later ones append text to a log and look at its lines,
 * columns and sideways position. Appended text and layout settle in the event loop, so several
 * tests run it before they read a result.
 */
#include "common/testsupport.h"
#include "foundation/xml/settingsfile.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"
#include "project/outputlog.h"
#include "mainwindow/outputwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(OutputWindow, PagesAreFoundByNameWithOrWithoutMarks)
{
    OutputWindow window;
    auto *log = new BuildLog(&window, "build-log");
    auto *transcript = new QLabel("text", &window);
    QAction clear("Clear", &window);
    // The ampersand marks a mnemonic. The selector shows the name without it, while page() and
    // showViewByName() still accept the marked form.
    window.addView("&Build Log", log);
    window.addView("&Transcript", transcript, { &clear });
    EXPECT_EQ(window.pageSelector()->itemText(0), "Build Log");
    EXPECT_EQ(window.pageSelector()->itemText(1), "Transcript");
    EXPECT_EQ(window.page("&Transcript"), transcript);

    window.showViewByName("&Transcript");
    EXPECT_EQ(window.currentPage(), transcript);
    EXPECT_EQ(window.currentPageName(), "Transcript");
    EXPECT_TRUE(window.pageActionsControl()->isEnabled());
    ASSERT_EQ(window.pageActionsMenu()->actions().size(), 1);
    EXPECT_EQ(window.pageActionsMenu()->actions().first(), &clear);

    // A page without actions empties the menu and disables its control.
    window.raiseWidget(0);
    EXPECT_EQ(window.currentPage(), log);
    EXPECT_TRUE(window.pageActionsMenu()->actions().isEmpty());
    EXPECT_FALSE(window.pageActionsControl()->isEnabled());
}

TEST(OutputWindow, ViewChoiceReachesTheNextBuildLogAndIsStored)
{
    QTemporaryDir dir;
    EnvironmentSettings settings;
    SettingsFile store(Path(dir.filePath("settings.xml")));
    settings.setStores(&store, &store);
    PropertyClass viewClass("Environment/Output/View", "(Internal)", "(Internal)", "(Internal)",
        "(Internal)", "Results", PropertyClass::Text);
    EnvironmentPropertyValue view(&viewClass, 1);
    settings.outputView = &view;

    OutputWindow window;
    auto *text = new QLabel("plain", &window);
    auto *log = new BuildLog(&window, "build-log");
    window.addView("Plain", text);
    window.addView("Build", log);
    // The plain label is in front here, so the choice is stored as "Output" at once while the
    // build log stays at view 0. Raising the log's page below applies the stored choice and moves
    // it to view 1.
    window.showView(OutputWindow::TranscriptView);
    EXPECT_EQ(view.value(), "Output");
    EXPECT_EQ(log->view(), 0);
    window.raiseWidget(1);
    EXPECT_EQ(log->view(), 1);
    EXPECT_EQ(log->currentWidget(), log->outputLog());

    window.showView(OutputWindow::ResultsView);
    EXPECT_EQ(view.value(), "Results");
    // Starts from the results view so that the call has something to change: it must both bring
    // the transcript forward and store the choice again.
    window.showOutputText();
    EXPECT_EQ(log->currentWidget(), log->outputLog());
    EXPECT_EQ(view.value(), "Output");
    // The value is declared after the settings and is destroyed before them, so the pointer is
    // cleared while both still exist.
    settings.outputView = nullptr;
}

TEST(OutputWindow, ClearAllOnlyClearsBuildLogs)
{
    OutputWindow window;
    auto *log = new BuildLog(&window, "build-log");
    auto *text = new OutputLog(&window);
    text->append("keep me\n");
    window.addView("Text", text);
    window.addView("Build", log);
    log->addMessage("gone");
    // The text page is in front, so nothing is cleared: the text stays and the build log keeps its
    // one message. Only the second call, made with the build log raised, brings the count to 0.
    window.clearAll();
    EXPECT_EQ(text->text(), "keep me");
    EXPECT_EQ(log->messageCount(), 1);
    window.raiseWidget(1);
    window.clearAll();
    EXPECT_EQ(log->messageCount(), 0);
}

// Cleared (as the IDE window clears it for a solution), given a message
// and shown with its build log's results in front, the Output window loads
// no font for the transcript hidden behind them, and its hints (which the
// dock opens at) are what they are once the transcript has been shown.
TEST(OutputWindow, HiddenTranscriptLoadsNoFontAndLeavesTheHintsAsTheyAre)
{
    OutputWindow window;
    auto *log = new BuildLog(&window, "build-log");
    window.addView("&Build", log);
    log->clear();
    log->addMessage("Build complete");
    window.resize(700, 200);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.isVisible() && log->listView()->isVisible(); }));
    QCoreApplication::processEvents();
    // Both hints are taken before the transcript has ever been shown, to be compared once it has
    // been shown and hidden again.
    const QSize hint = window.sizeHint();
    const QSize least = window.minimumSizeHint();
    // Qt sets this attribute when a widget is given a font of its own, so it tells whether the
    // transcript has loaded one.
    EXPECT_FALSE(log->outputLog()->testAttribute(Qt::WA_SetFont));

    window.showView(OutputWindow::TranscriptView);
    ASSERT_TRUE(testsupport::waitUntil([&] { return log->outputLog()->isVisible(); }));
    EXPECT_TRUE(log->outputLog()->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(log->outputLog()->lineText(0), "Build complete");
    EXPECT_GT(log->outputLog()->visibleLines(), 1);
    window.showView(OutputWindow::ResultsView);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sizeHint(), hint);
    EXPECT_EQ(window.minimumSizeHint(), least);
}

TEST(OutputLog, LinesReachTheDocumentWhenTheEventLoopRuns)
{
    OutputLog log;
    log.append("first\n");
    log.append("second\nthird", QColor(Qt::red));
    // Appended text waits for the event loop. Until then the document has just its one empty line,
    // which is why the count is 1 and not 0.
    EXPECT_EQ(log.lineCount(), 1);
    EXPECT_TRUE(log.lineText(0).isEmpty());
    QCoreApplication::processEvents();
    // Two appends give three lines: "first" ends with a line break, and "second\nthird" adds two
    // more.
    EXPECT_EQ(log.lineCount(), 3);
    EXPECT_EQ(log.text(), "first\nsecond\nthird");
    log.append("fourth\n");
    // No event loop runs between the append and the clear, so "fourth" has not reached the
    // document yet, and the text must still come out empty.
    log.clearLog();
    EXPECT_EQ(log.text(), "");
}

namespace {

// A window whose transcript page filled while another page showed and the
// window was small: the transcript followed the end of its long lines.
struct TranscriptFilledWhileHidden
{
    // Must stay the first member: the initializers of both pages take it as their parent.
    OutputWindow window;
    OutputLog *log = new OutputLog(&window, "transcript");
    QLabel *other = new QLabel("results", &window);

    TranscriptFilledWhileHidden()
    {
        log->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
        window.addView("Transcript", log);
        window.addView("Results", other);
        window.resize(160, 120);
        window.show();
        window.raiseWidget(1);
        for (int line = 0; line < 12; ++line)
            log->append(QStringLiteral("gcc -c -O2 -Wall src/module%1.c -o obj/module%1.o\n")
                                .arg(line));
        QCoreApplication::processEvents();
        window.resize(900, 300);
    }
};

} // namespace

TEST(OutputLog, ATranscriptThatBecomesVisibleStartsAtColumnZero)
{
    TranscriptFilledWhileHidden fixture;
    fixture.window.raiseWidget(0);
    ASSERT_TRUE(fixture.log->isVisible());
    EXPECT_EQ(fixture.log->leftColumn(), 0);
    // The widened window has room for the longest line, so no column needs to be scrolled out of
    // sight.
    EXPECT_GE(fixture.log->visibleColumns(), fixture.log->widest());

    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(fixture.window.grab().save(dir + "/outputwindow-transcript.png"));
}

TEST(OutputLog, ASidewaysScrollOfThePersonIsKeptWhenShownAgain)
{
    TranscriptFilledWhileHidden fixture;
    // Made narrow again, because at 900 pixels the lines fit and there would be nothing to scroll.
    fixture.window.resize(160, 120);
    fixture.window.raiseWidget(0);
    QCoreApplication::processEvents();
    QScrollBar *bar = fixture.log->horizontalBar();
    ASSERT_TRUE(bar->isVisible());
    // triggerAction() emits actionTriggered as a person's use of the bar does, which setValue()
    // would not. Going to the minimum first makes the page step start from column 0.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int scrolled = fixture.log->leftColumn();
    ASSERT_GT(scrolled, 0);

    fixture.window.raiseWidget(1);
    fixture.window.raiseWidget(0);
    EXPECT_EQ(fixture.log->leftColumn(), scrolled);
}
