/*
 * Checks that the clipboard ring keeps its buttons, its stored texts and its current entry in
 * step. Texts go in through addClipboardItem, which skips some, appends the rest to the items
 * option and drops the oldest beyond the size option. Both options sit on a real settings file in
 * a temporary folder, so a test can write it, reopen it and see what a new run would show. Editors
 * reach the same window through the ClipboardRing interface.
 */
#include "editortools/clipboardringwindow.h"
#include "editortools/clipboardtoolbutton.h"

#include "editor/clipboardring.h"
#include "common/qtprinters.h"
#include "foundation/path.h"
#include "foundation/xml/settingsfile.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/namedobjectregistry.h"
#include "settings/propertyclass.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The ring's two options over a real settings file.
class ClipboardRingTest : public ::testing::Test
{
protected:
    ClipboardRingTest()
    {
        openStores();
        settings.clipboardRingItems = &items;
        settings.clipboardRingSize = &size;
    }
    // The settings outlive both options during destruction, so their pointers are cleared first.
    ~ClipboardRingTest() override
    {
        settings.clipboardRingItems = nullptr;
        settings.clipboardRingSize = nullptr;
    }

    // Also used for a restart: the new file replaces the old store, so the settings have to be
    // pointed at it again. The cached values are dropped, as otherwise the options could go on
    // answering from memory and hide what was really written.
    void openStores()
    {
        store = std::make_unique<SettingsFile>(Path(folder.filePath(QStringLiteral("environment.xml"))));
        store->reload();
        settings.setStores(store.get(), store.get());
        settings.forgetCachedValues();
        items.forgetCachedValue();
        size.forgetCachedValue();
    }
    // Writes the file and reads it again as a new run would.
    void restart()
    {
        // A failed assertion leaves only this function; the calling test carries on.
        ASSERT_TRUE(store->write());
        openStores();
    }

    // Sorts by vertical position, so the window must have been shown and laid out before this
    // gives a meaningful order.
    QStringList shown(const ClipboardRingWindow &window) const
    {
        // Top to bottom is the layout's order.
        QList<ClipboardToolButton *> buttons = window.buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList texts;
        for (ClipboardToolButton *button : buttons)
            texts << button->itemText();
        return texts;
    }
    // Looks the entry up by its text without the shortcut ampersand; text returns a copy, so the
    // menu itself is unchanged. The callers trigger the result unchecked.
    static QAction *action(ClipboardToolButton *button, const QString &text)
    {
        for (QAction *each : button->menu()->actions()) {
            if (each->text().remove(QLatin1Char('&')) == text)
                return each;
        }
        return nullptr;
    }

    // Declared before the store, so the folder is removed only after the settings file object is
    // gone.
    QTemporaryDir folder;
    std::unique_ptr<SettingsFile> store;
    EnvironmentSettings settings;
    PropertyClass itemsClass { QStringLiteral("Environment/Clipboard Ring/Items"), QStringLiteral("(Internal)"),
                               QString(), QString(), QString(), QString(), PropertyClass::Text };
    PropertyClass sizeClass { QStringLiteral("Environment/Clipboard Ring/Size"), QStringLiteral("(Internal)"),
                              QString(), QString(), QString(), QStringLiteral("20"), PropertyClass::Integer };
    // Each value takes the address of its property class, so the classes have to be declared
    // first.
    EnvironmentPropertyValue items { &itemsClass, 0 };
    EnvironmentPropertyValue size { &sizeClass, 0 };
};

struct AddCase
{
    const char *name;
    QStringList added;
    QStringList stored;
};

class ClipboardRingAddTest : public ClipboardRingTest, public ::testing::WithParamInterface<AddCase>
{
};

} // namespace

TEST_P(ClipboardRingAddTest, OnlyTheCurrentEntryAndLoneLineBreaksAreSkipped)
{
    ClipboardRingWindow window;
    for (const QString &text : GetParam().added)
        window.addClipboardItem(text);
    EXPECT_EQ(items.toStringList(), GetParam().stored);
    EXPECT_EQ(window.buttons().size(), GetParam().stored.size());
    // The newest stored text is the current one, and the current text is empty when nothing was
    // kept.
    EXPECT_EQ(window.currentText(), GetParam().stored.isEmpty() ? QString() : GetParam().stored.last());
}

// A text is compared with the current entry alone, so T1 is stored again once T2 has come between,
// but not twice in a row. A single "\n" or "\r" is skipped while "\r\n" is kept. Semicolons and
// backslashes must come back unchanged from the stored list.
INSTANTIATE_TEST_SUITE_P(
        Texts, ClipboardRingAddTest,
        ::testing::Values(AddCase{ "repeat_after_another", { "T1", "T2", "T1" }, { "T1", "T2", "T1" } },
                          AddCase{ "same_twice", { "T1", "T1" }, { "T1" } },
                          AddCase{ "lone_breaks", { "\n", "\r", "" }, {} },
                          AddCase{ "crlf_kept", { "\r\n" }, { "\r\n" } },
                          AddCase{ "separators_escaped", { "a;b", "c\\d" }, { "a;b", "c\\d" } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClipboardRingTest, KeepsTheLimitAfterAppendingNewestOnTop)
{
    // Set before any text is added: with room for two, T1 and T2 are dropped as T3 and T4 arrive.
    size.setValue(QStringLiteral("2"));
    ClipboardRingWindow window;
    for (const char *text : { "T1", "T2", "T3", "T4" })
        window.addClipboardItem(QString::fromLatin1(text));
    EXPECT_EQ(items.toStringList(), QStringList({ "T3", "T4" }));
    window.resize(300, 400);
    window.show();
    // Lets the layout place the buttons, since shown reads their positions.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(window), QStringList({ "T4", "T3" }));
}

TEST_F(ClipboardRingTest, DeleteRemovesTheStoredTextSoARestartShowsTheRest)
{
    {
        ClipboardRingWindow window;
        for (const char *text : { "T1", "T2", "T3" })
            window.addClipboardItem(QString::fromLatin1(text));
        ClipboardToolButton *second = window.buttons().at(1);
        action(second, "Delete")->trigger();
        QCoreApplication::processEvents();
        // Qt holds back deferred deletions until control returns to an event loop, and none is
        // running here, so they are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.buttons().size(), 2);
        EXPECT_EQ(window.allTexts(), QStringList({ "T1", "T3" }));
        // The first window is still open here; it goes at the end of the scope, before the second
        // one is created from the reopened file.
        restart();
    }
    ClipboardRingWindow again;
    EXPECT_EQ(items.toStringList(), QStringList({ "T1", "T3" }));
    EXPECT_EQ(again.allTexts(), QStringList({ "T1", "T3" }));
    EXPECT_EQ(again.currentText(), "T3");
}

TEST_F(ClipboardRingTest, ButtonShowsAtMostThreeLines)
{
    ClipboardRingWindow window;
    window.addClipboardItem("one");
    const int spacing = QFontMetrics(window.buttons().last()->font()).lineSpacing();
    // The height is the number of shown lines times the line spacing, plus 4.
    EXPECT_EQ(window.buttons().last()->height(), spacing + 4);
    window.addClipboardItem("a\nb\n\nc\nd\ne");
    // Blank lines are passed over, so a, b and c are shown and d and e are cut off.
    EXPECT_EQ(window.buttons().last()->height(), 3 * spacing + 4);
    EXPECT_EQ(ClipboardToolButton::shownLines("a\nb\n\nc\nd\ne"), QStringList({ "a", "b", "c" }));
    window.addClipboardItem("\n\n");
    // Two line breaks are more than a lone one, so the text is accepted, but it has no line to
    // show and just the 4 remains.
    EXPECT_EQ(window.buttons().last()->height(), 4);
}

TEST_F(ClipboardRingTest, ClearEmptiesButtonsAndStoreAndTheRingStartsAfresh)
{
    ClipboardRingWindow window;
    window.addClipboardItem("T1");
    window.addClipboardItem("T2");
    window.clearRing();
    EXPECT_TRUE(window.buttons().isEmpty());
    EXPECT_TRUE(items.toStringList().isEmpty());
    EXPECT_TRUE(window.currentText().isEmpty());
    // The text can be added again at once, because clearing also forgot the current entry.
    window.addClipboardItem("T1");
    EXPECT_EQ(items.toStringList(), QStringList({ "T1" }));
    EXPECT_EQ(window.currentText(), "T1");
}

TEST_F(ClipboardRingTest, CheckingIsExclusiveAndTheEditorsStepBackThroughTheRing)
{
    ClipboardRingWindow window;
    for (const char *text : { "T1", "T2", "T3" })
        window.addClipboardItem(QString::fromLatin1(text));
    ClipboardRing *ring = ClipboardRing::installed();
    ASSERT_EQ(ring, &window);
    EXPECT_EQ(NamedObjectRegistry::lookupObject("ClipboardRingWindow"), &window);
    EXPECT_EQ(ring->currentText(), "T3");
    // Each step goes to the next older entry and makes it current; from the oldest, T1, it wraps
    // to the newest, T3.
    EXPECT_EQ(ring->stepToPrevious(), "T2");
    EXPECT_EQ(ring->stepToPrevious(), "T1");
    EXPECT_EQ(ring->stepToPrevious(), "T3");
    int checked = 0;
    for (ClipboardToolButton *button : window.buttons())
        checked += button->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    // Stepping moves the check mark only, and the order of the ring stays as it was.
    EXPECT_EQ(ring->allTexts(), QStringList({ "T1", "T2", "T3" }));
}

TEST_F(ClipboardRingTest, PasteEmitsTheButtonsText)
{
    ClipboardRingWindow window;
    window.addClipboardItem("T1");
    window.addClipboardItem("T2");
    QSignalSpy pasted(&window, &ClipboardRingWindow::pasteText);
    // The first button is the oldest entry, not the current one, so "T1" shows that a button
    // pastes its own text.
    action(window.buttons().first(), "Paste")->trigger();
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted[0][0].toString(), "T1");
}
