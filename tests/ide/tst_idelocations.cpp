#include "testidewindow.h"

#include "debugviews/sourcebrowserwindow.h"
#include "editor/codeedit.h"
#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "mainwindow/zorvanstatusbar.h"

#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records where links and web pages went instead of opening them.
class LocationWindow : public TestIdeWindow
{
public:
    QStringList links;
    QStringList pages;
    // The origin is dropped here, so a case can tell a link from a page but not where the click
    // came from.
    void linkClicked(const QString &link, LinkOrigin) override { links << link; }
    void focusURL(const QString &url, LinkOrigin) override { pages << url; }
};

class Locations : public ::testing::Test
{
protected:
    QString lines(int count)
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "    line " + QByteArray::number(i) + "\n";
        return QString::fromUtf8(text);
    }
    QString writeLines(const QString &name, int count = 20)
    {
        return window.writeFile(name, lines(count).toUtf8());
    }

    // Declared before the window, so the settings are made first and outlive it.
    IdeTestSettings settings;
    LocationWindow window;
};

struct LocationCase
{
    const char *name;
    // "%1" is the window's temporary folder.
    const char *location;
    // Counted from 1; 0 means the bookmark names no line, which turns an HTML file from text into
    // a link.
    int line;
    // Counted from 1; 0 is expected to land at the start of the line, not one before it.
    int column;
    int severity;
    // "editor", "link", "page" or "status".
    const char *outcome;
    int caretLine; // 0-based, for "editor"
    int caretColumn;
    int statusKind; // for "status"
    // Defaults to the title the test gives its bookmark; a case overrides it where the window is
    // expected to add to that title.
    const char *statusText = "the message";
};

class LocateBookmark : public Locations, public ::testing::WithParamInterface<LocationCase>
{
};

TEST_P(LocateBookmark, GoesWhereItsKindSays)
{
    const LocationCase &c = GetParam();
    writeLines(QStringLiteral("page.html"));
    writeLines(QStringLiteral("x.c"));
    writeLines(QStringLiteral("main.o"));
    // A location without "%1", such as "/x.c", comes out of arg() unchanged, with no more than a
    // warning from Qt.
    const QString location = QString::fromUtf8(c.location).arg(window.files.path());
    Bookmark mark(location, c.line, c.column, QStringLiteral("the message"), c.severity);
    window.locateBookmark(mark);
    const QString outcome = QString::fromLatin1(c.outcome);
    // The three counts are checked in every case, so a location that goes to two places fails, and
    // a "status" case needs all of them to be 0.
    EXPECT_EQ(window.openCodeEditors().size(), outcome == QLatin1String("editor") ? 1 : 0);
    EXPECT_EQ(window.links.size(), outcome == QLatin1String("link") ? 1 : 0);
    EXPECT_EQ(window.pages.size(), outcome == QLatin1String("page") ? 1 : 0);
    if (outcome == QLatin1String("editor")) {
        CodeEdit *edit = window.openCodeEditors().first();
        EXPECT_EQ(edit->caret().line, c.caretLine);
        EXPECT_EQ(edit->caret().column, c.caretColumn);
    } else if (outcome == QLatin1String("status")) {
        EXPECT_EQ(window.zorvanStatusBar()->currentMessage().toStdString(), c.statusText);
        EXPECT_EQ(window.zorvanStatusBar()->kind(), c.statusKind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LocateBookmark,
    ::testing::Values(
        LocationCase{"SourceLine", "%1/x.c", 5, 3, 0, "editor", 4, 2, 0},
        LocationCase{"LineStartForColumnZero", "%1/x.c", 5, 0, 0, "editor", 4, 0, 0},
        LocationCase{"FileScheme", "file://%1/x.c", 7, 1, 0, "editor", 6, 0, 0},
        LocationCase{"HtmlLineZeroIsALink", "%1/page.html", 0, 0, 0, "link", 0, 0, 0},
        LocationCase{"HtmlWithALineIsText", "%1/page.html", 12, 1, 0, "editor", 11, 0, 0},
        LocationCase{"SolutionIsALink", "%1/s.HVPROJECT", 0, 0, 0, "link", 0, 0, 0},
        LocationCase{"WebPage", "https://example.com/a.c", 3, 0, 0, "page", 0, 0, 0},
        LocationCase{"ObjectFileError", "%1/main.o", 3, 0, 4, "status", 0, 0, ZorvanStatusBar::Error},
        LocationCase{"ObjectFileWarning", "%1/main.o", 3, 0, 3, "status", 0, 0, ZorvanStatusBar::Warning},
        LocationCase{"ObjectFileFind", "%1/main.o", 3, 0, 1, "status", 0, 0, ZorvanStatusBar::FindResult},
        LocationCase{"MissingAbsoluteFileIsLocal", "/x.c", 3, 0, 0, "status", 0, 0, ZorvanStatusBar::Note},
        // A message names a file that is not there, nor in the solution.
        LocationCase{"MissingFileScheme", "file:///x.c", 3, 0, 2, "status", 0, 0, ZorvanStatusBar::Note,
                     "the message: cannot find x.c in / or among the solution's files"}),
    [](const auto &info) { return std::string(info.param.name); });

struct DiagnosticCase
{
    const char *name;
    int severity;
    bool shown;
};

class LocateDiagnostic : public Locations, public ::testing::WithParamInterface<DiagnosticCase>
{
};

TEST_P(LocateDiagnostic, OnlyNotesWarningsAndErrorsShowTheirDiagnostic)
{
    const QString file = writeLines(QStringLiteral("x.c"));
    Bookmark mark(Path(file), 4, 2, QStringLiteral("unused variable"), GetParam().severity);
    window.locateBookmark(mark);
    ASSERT_EQ(window.openCodeEditors().size(), 1);
    CodeEdit *edit = window.openCodeEditors().first();
    EXPECT_EQ(edit->caret().line, 3);
    EXPECT_EQ(edit->caretDiagnostics().size(), GetParam().shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Severities, LocateDiagnostic,
                         ::testing::Values(DiagnosticCase{"None", 0, false},
                                           DiagnosticCase{"FindResult", 1, false},
                                           DiagnosticCase{"Note", 2, true},
                                           DiagnosticCase{"Warning", 3, true},
                                           DiagnosticCase{"Fatal", 5, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Locations, LocateTextEditorLineZeroOnlyOpens)
{
    const QString file = writeLines(QStringLiteral("x.c"));
    CodeEdit *edit = window.locateTextEditor(Path(file), 4, 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->caret().line, 0);
    EXPECT_EQ(window.locateTextEditor(Path(file), 0, 5), edit);
    EXPECT_EQ(edit->caret().line, 4);
    EXPECT_EQ(edit->caret().column, 0);
}

TEST_F(Locations, WaypointsWithNoneSaySo)
{
    window.waypointBack();
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), QStringLiteral("No previous waypoints"));
    window.waypointForward();
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), QStringLiteral("No more waypoints"));
}

TEST_F(Locations, SnapJumpBackReturnsToTheSnappedCaret)
{
    const QString first = writeLines(QStringLiteral("a.c"));
    const QString second = writeLines(QStringLiteral("b.c"));
    CodeEdit *a = window.locateTextEditor(Path(first), 0, 3);
    ASSERT_NE(a, nullptr);
    window.setTrackedFocusWidget(a);
    CodeEdit *b = window.goToBookmarkWithSnapback(Bookmark(Path(second), 9, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->caret().line, 8);
    window.setTrackedFocusWidget(b);
    a->setCaret({15, 0});
    window.waypointBack();
    EXPECT_EQ(a->caret().line, 2);
    EXPECT_EQ(window.waypointWindow()->selected().location(), Path(first).toString());
    window.waypointForward();
    EXPECT_EQ(b->caret().line, 8);
    window.waypointForward();
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), QStringLiteral("No more waypoints"));
    // Stepping records nothing new.
    EXPECT_EQ(window.waypointHistory()->entries().size(), 2);
}

// The source browser's go-to keeps where it started as a waypoint.
TEST_F(Locations, SourceBrowserGoToKeepsASnapbackWaypoint)
{
    const QString first = writeLines(QStringLiteral("a.c"));
    const QString second = writeLines(QStringLiteral("b.c"));
    CodeEdit *a = window.locateTextEditor(Path(first), 0, 4);
    ASSERT_NE(a, nullptr);
    window.setTrackedFocusWidget(a);
    SourceBrowserWindow browser;
    browser.goToCursor(SBLocation { second, 4, 11 }, QStringLiteral("Definition"));
    CodeEdit *b = dynamic_cast<CodeEdit *>(window.findEditor(Path(second)));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->caret().line, 11);
    EXPECT_EQ(b->caret().column, 4);
    window.setTrackedFocusWidget(b);
    a->setCaret({15, 0});
    window.waypointBack();
    EXPECT_EQ(a->caret().line, 3);
    EXPECT_EQ(window.waypointWindow()->selected().location(), Path(first).toString());
}

TEST_F(Locations, NewSnapPointDropsTheWaypointsAfterIt)
{
    const QString first = writeLines(QStringLiteral("a.c"));
    const QString second = writeLines(QStringLiteral("b.c"));
    CodeEdit *a = window.locateTextEditor(Path(first), 0, 3);
    window.setTrackedFocusWidget(a);
    window.goToBookmarkWithSnapback(Bookmark(Path(second), 9, 1));
    window.setTrackedFocusWidget(a);
    window.waypointBack();
    a->setCaret({5, 0});
    window.waypointSnapPoint();
    ASSERT_EQ(window.waypointHistory()->entries().size(), 1);
    EXPECT_EQ(window.waypointHistory()->entries().first().line(), 6);
    EXPECT_TRUE(window.waypointHistory()->entries().first().isPinned());
    window.waypointForward();
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), QStringLiteral("No more waypoints"));
}

// A result list with the two locate slots.
class ResultList : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    // The class derives from nothing but QObject, so the window has to reach these slots through
    // the meta-object; renaming one would break the call without a compile error.
    void locateNext() { calls << QStringLiteral("next"); }
    void locatePrevious() { calls << QStringLiteral("previous"); }
};

TEST_F(Locations, LocateNextAndPreviousGoToTheCurrentLocator)
{
    // With no locator set yet this must do nothing, and it must not be made up for later: the list
    // ends with two calls, not three.
    window.locateNext();
    ResultList list;
    window.setCurrentLocator(&list);
    window.locateNext();
    window.locatePrevious();
    EXPECT_EQ(list.calls, QStringList({"next", "previous"}));
}

} // namespace

#include "tst_idelocations.moc"
