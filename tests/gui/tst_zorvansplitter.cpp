/*
 * Drives a splitter inside small dialogs and checks the pane sizes it keeps as text in a property,
 * then checks a scoped wait cursor. Tests seed or read that text through the fixture, while the
 * splitter reaches the same text by its own key, built from the dialog's object name and the
 * splitter's name. The splitter takes the text in when it is shown or loadState() is called, and
 * writes it on saveState() or destruction, so two tests end the dialog's scope before they read.
 */
#include "gui/busycursor.h"
#include "gui/zorvansplitter.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class Splitter : public ::testing::Test
{
protected:
    QString stored(const QString &name)
    {
        // The value object is given the address of cls, so cls must outlive it; the temporary
        // below ends first.
        PropertyClass cls(name, {}, {}, {}, {}, {}, PropertyClass::Text);
        return EnvironmentPropertyValue(&cls, 1).value();
    }
    void store(const QString &name, const QString &text)
    {
        PropertyClass cls(name, {}, {}, {}, {}, {}, PropertyClass::Text);
        EnvironmentPropertyValue(&cls, 1).setValue(text);
    }
    // A dialog with a frame between it and the splitter, which holds two panes.
    ZorvanSplitter *makeSplitter(QDialog &dialog, const char *name)
    {
        // The key contains this name and not the widget in between. The dialog owns the whole
        // chain, so the returned pointer dies with it.
        dialog.setObjectName(QStringLiteral("options"));
        auto *between = new QWidget(&dialog);
        auto *splitter = new ZorvanSplitter(between, name);
        new QLabel(QStringLiteral("left"), splitter);
        new QLabel(QStringLiteral("right"), splitter);
        return splitter;
    }

    // Outlasts the dialogs in a test body, whose splitters may still write their sizes while being
    // destroyed.
    EnvironmentSettings settings;
};

} // namespace

TEST_F(Splitter, KeysNameTheDialogAndTheSplitter)
{
    QDialog dialog;
    ZorvanSplitter *splitter = makeSplitter(dialog, "panes");
    EXPECT_EQ(splitter->stateName(), "Environment/options/Splitters/panes");
    splitter->setKeyed(true);
    EXPECT_EQ(splitter->stateName(QStringLiteral("Debug")),
              "Environment/options/Splitters/panes/Debug");
}

TEST_F(Splitter, FractionsSizeTheFirstShow)
{
    QDialog dialog;
    ZorvanSplitter *splitter = makeSplitter(dialog, "fractions");
    splitter->setDefaultFractions({0.25f, 0.75f});
    splitter->setHandleWidth(0);
    // 399 * 0.25 = 99.75 gives 100 and 399 * 0.75 = 299.25 gives 300: both parts round up, so
    // their sum passes the width by one.
    splitter->resize(399, 50);
    EXPECT_EQ(splitter->sizesFromFractions(), QList<int>({100, 300}));
    splitter->loadState();
    EXPECT_EQ(splitter->sizes().value(0), 100);
}

TEST_F(Splitter, StoredTextSkipsEmptyPartsAndIsWrittenOnDestruction)
{
    store(QStringLiteral("Environment/options/Splitters/stored"), QStringLiteral("100,,300"));
    {
        QDialog dialog;
        ZorvanSplitter *splitter = makeSplitter(dialog, "stored");
        // Without a handle, 100 + 300 fills the width of 400 exactly and no size needs scaling.
        splitter->setHandleWidth(0);
        splitter->resize(400, 50);
        dialog.show();
        splitter->show();
        EXPECT_EQ(splitter->sizes(), QList<int>({100, 300}));
        splitter->setSizes({150, 250});
    }
    EXPECT_EQ(stored(QStringLiteral("Environment/options/Splitters/stored")), "150,250");
}

TEST_F(Splitter, NeverLaidOutKeepsTheStoredSizes)
{
    const QString name = QStringLiteral("Environment/options/Splitters/unshown");
    store(name, QStringLiteral("120,280"));
    {
        QDialog dialog;
        makeSplitter(dialog, "unshown");
    }
    // A splitter that was never shown has no real sizes, so its destruction must leave the text
    // alone.
    EXPECT_EQ(stored(name), "120,280");
}

TEST_F(Splitter, TextWithoutPositiveSizeCountsAsEmpty)
{
    store(QStringLiteral("Environment/options/Splitters/zeros"), QStringLiteral("0,0"));
    QDialog dialog;
    ZorvanSplitter *splitter = makeSplitter(dialog, "zeros");
    splitter->setDefaultFractions({0.5f, 0.5f});
    splitter->setHandleWidth(0);
    splitter->resize(299, 50);
    splitter->loadState();
    // The zeros are passed over for the fractions: 299 * 0.5 = 149.5, rounded up to 150.
    EXPECT_EQ(splitter->sizes().value(0), 150);
}

TEST_F(Splitter, KeyedStatesAreSeparate)
{
    QDialog dialog;
    ZorvanSplitter *splitter = makeSplitter(dialog, "keyed");
    splitter->setKeyed(true);
    splitter->setHandleWidth(0);
    splitter->resize(400, 50);
    dialog.show();
    splitter->show();
    splitter->setSizes({100, 300});
    splitter->saveState(QStringLiteral("one"));
    splitter->setSizes({300, 100});
    splitter->saveState(QStringLiteral("two"));
    splitter->loadState(QStringLiteral("one"));
    EXPECT_EQ(splitter->sizes(), QList<int>({100, 300}));
    EXPECT_EQ(stored(QStringLiteral("Environment/options/Splitters/keyed/two")), "300,100");
}

TEST_F(Splitter, HidingTheLastPaneHidesTheSplitterOnce)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    ZorvanSplitter *splitter = makeSplitter(dialog, "hiding");
    layout->addWidget(splitter->parentWidget());
    dialog.show();
    splitter->show();
    QSignalSpy hidden(splitter, &ZorvanSplitter::allWidgetsHidden);
    splitter->widget(0)->hide();
    QApplication::processEvents();
    EXPECT_EQ(hidden.count(), 0);
    splitter->widget(1)->hide();
    QApplication::processEvents();
    // A second pass would expose a repeated signal, caused by the splitter hiding itself.
    QApplication::processEvents();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(splitter->isVisibleTo(&dialog));
}

TEST(BusyCursor, NestedScopesRestoreOnlyAtTheOuterEnd)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor inner;
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
