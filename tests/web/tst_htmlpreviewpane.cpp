/*
 * Types into a real editor that the preview pane follows and watches the pane's update timer and
 * its htmlShown signal, to tell when a refresh comes and when it must not. Edits reach the pane
 * through setSourceEditor; the timer then decides when the text is shown, and a hidden pane lets
 * the timer run out without showing. The last two tests cover the pane as the outline window's
 * preview, through an installed factory, and a link in the simple text browser arriving at the
 * host window.
 */
#include "webhostwindow.h"
#include "webtestsupport.h"

#include "editor/codeedit.h"
#include "editor/codeeditcore.h"
#include "editortools/outlinepreview.h"
#include "web/htmlpreviewpane.h"
#include "web/simpletextbrowser.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace webtest;

namespace {

TEST(HTMLPreviewPane, TypingRefreshesOnceHalfASecondAfterTheLastEdit)
{
    CodeEdit edit;
    HTMLPreviewPane pane;
    pane.show();
    pane.setSourceEditor(&edit);
    QSignalSpy shown(&pane, &HTMLPreviewPane::htmlShown);
    QElapsedTimer sinceLastEdit;
    bool first = true;
    for (const char *text : { "<p>", "a", "</p>" }) {
        // No events run between the edits, so the timer cannot fire
        // however long they take; each edit puts the refresh back to half
        // a second from itself, also once the half second before it is over.
        edit.core().typeText(QString::fromLatin1(text));
        sinceLastEdit.start();
        EXPECT_TRUE(pane.updateTimer()->isActive());
        EXPECT_EQ(pane.updateTimer()->interval(), 500);
        if (!first)
            EXPECT_GT(pane.updateTimer()->remainingTime(), 0) << "each edit postpones the refresh";
        first = false;
        // Sleeping blocks the thread without turning the event loop, so the time runs out while
        // the timeout stays undelivered. The next edit must then restart a timer that is already
        // due.
        while (pane.updateTimer()->remainingTime() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(shown.count(), 0);
    }
    ASSERT_TRUE(shown.wait(120000));
    // Ten milliseconds below the interval leave room for a timer that fires slightly early.
    EXPECT_GE(sinceLastEdit.elapsed(), 490);
    EXPECT_EQ(pane.html(), edit.text());
    EXPECT_TRUE(pane.html().contains(QStringLiteral("<p>a</p>")));
    // Nothing is left to fire: the refresh came once.
    EXPECT_FALSE(pane.updateTimer()->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 1);
}

TEST(HTMLPreviewPane, HiddenPaneIsNotRefreshed)
{
    CodeEdit edit;
    HTMLPreviewPane pane;
    pane.setSourceEditor(&edit);
    QSignalSpy shown(&pane, &HTMLPreviewPane::htmlShown);
    QSignalSpy fired(pane.updateTimer(), &QTimer::timeout);
    edit.core().typeText(QStringLiteral("<b>x</b>"));
    // Waiting for the timeout itself gives the zero below its meaning: the refresh was due and was
    // passed over, not merely still pending.
    ASSERT_TRUE(fired.wait(120000));
    EXPECT_EQ(shown.count(), 0);
}

TEST(HTMLPreviewPane, WithoutEditorBothSlotsDoNothing)
{
    HTMLPreviewPane pane;
    pane.show();
    QSignalSpy shown(&pane, &HTMLPreviewPane::htmlShown);
    pane.editingFinished();
    EXPECT_FALSE(pane.updateTimer()->isActive());
    pane.delayedUpdateHtml();
    EXPECT_EQ(shown.count(), 0);
    {
        // The end of this block destroys the editor while the pane still follows it.
        CodeEdit gone;
        pane.setSourceEditor(&gone);
    }
    EXPECT_EQ(pane.sourceEditor(), nullptr) << "a deleted editor is let go";
}

TEST(HTMLPreviewPane, ServesTheOutlineWindowsPreview)
{
    HTMLPreviewPane::installOutlinePreview();
    QWidget parent;
    std::unique_ptr<OutlinePreview> preview = OutlinePreview::create(&parent);
    // The factory is shared by the whole process, so it is taken out again before later tests run;
    // the preview already made stays usable.
    OutlinePreview::setFactory({});
    ASSERT_NE(qobject_cast<HTMLPreviewPane *>(preview->widget()), nullptr);
    preview->setHtml(QStringLiteral("<h1>t</h1>"));
    EXPECT_EQ(preview->html(), QStringLiteral("<h1>t</h1>"));
}

TEST(SimpleTextBrowser, LinksGoToTheExternalBrowser)
{
    WebHostWindow window;
    SimpleTextBrowser browser;
    browser.setHtml(QStringLiteral("<a href=\"https://example.com/x\">x</a>"));
    EXPECT_TRUE(browser.linksEnabled());
    emit browser.anchorClicked(QUrl(QStringLiteral("https://example.com/x")));
    EXPECT_EQ(window.browsed, QStringList({ "https://example.com/x" }));
    EXPECT_TRUE(browser.toPlainText().contains('x')) << "the viewer itself stays";
}

} // namespace
