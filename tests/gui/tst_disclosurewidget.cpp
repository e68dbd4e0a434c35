/*
 * Tests a title line that shows or hides a set of widgets, along with the panel built on it and a
 * strip that stacks rows of widgets. A mnemonic, a mouse press or a direct call changes one
 * concealed state, and the listed widgets, button picture, tool tip, trailing text and linked
 * option are checked against it. Spies are created after the setup, so they count only the changes
 * under test. Widgets start out concealed.
 */
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/images/imagecatalogue.h"
#include "gui/titlelabel.h"
#include "gui/widgetstrip.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(DisclosureWidget, MnemonicOfTheTitleToggles)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *disclosure = new DisclosureWidget("&Options", &window);
    auto *content = new QLabel("content", &window);
    layout->addWidget(disclosure);
    layout->addWidget(content);
    disclosure->addDisclosedWidget(content);
    window.show();
    window.activateWindow();
    // Shortcuts work only in the active window, so the test waits for activation before sending
    // Alt+O.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QSignalSpy revealed(disclosure, &DisclosureWidget::revealed);
    QSignalSpy concealed(disclosure, &DisclosureWidget::concealed);
    EXPECT_TRUE(disclosure->isConcealed());
    // The key goes to the window, not to the title, so it takes effect only through the registered
    // mnemonic.
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(disclosure->isConcealed());
    EXPECT_TRUE(content->isVisible());
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(disclosure->isConcealed());
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_EQ(concealed.count(), 1);

    // A new title brings its own key; the old one no longer toggles.
    disclosure->setText("&More");
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(disclosure->isConcealed());
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(disclosure->isConcealed());
}

TEST(DisclosureWidget, ButtonShowsTheCataloguePictureOfTheNextStep)
{
    // The icon is asked for at the picture's own logical size; another size would bring in scaling
    // and the pixels would differ.
    const auto sameImage = [](const QIcon &icon, const QPixmap *picture) {
        return icon.pixmap(picture->deviceIndependentSize().toSize()).toImage()
                == picture->toImage();
    };
    DisclosureWidget disclosure("Details", nullptr);
    QToolButton *button = disclosure.toggleButton();
    EXPECT_EQ(button->iconSize(), expandPixmap()->size());
    // The picture shows what a press will do next: expand while concealed, collapse while
    // revealed.
    EXPECT_TRUE(sameImage(button->icon(), expandPixmap()));
    disclosure.toggle();
    EXPECT_TRUE(sameImage(button->icon(), collapsePixmap()));
    disclosure.toggle();
    EXPECT_TRUE(sameImage(button->icon(), expandPixmap()));
    EXPECT_GE(disclosure.minimumHeight(), 22);
}

TEST(DisclosureWidget, PressAnywhereOnTheLineToggles)
{
    DisclosureWidget disclosure("Details", nullptr);
    disclosure.resize(300, 30);
    disclosure.show();
    // One press lands on the title label and the next on the widget's own edge, and both must
    // toggle the same state.
    QTest::mouseClick(disclosure.titleLabel(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_FALSE(disclosure.isConcealed());
    QTest::mouseClick(&disclosure, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(disclosure.isConcealed());
}

TEST(DisclosureWidget, WidgetsAreListedOnceAndFollowTheState)
{
    QWidget parent;
    DisclosureWidget disclosure("Details", &parent);
    // Declared after its parent, so it is destroyed first and takes itself out of the parent's
    // children; the parent then does not delete a stack object.
    QLabel first("a", &parent);
    parent.show();
    disclosure.addDisclosedWidget(&first);
    // A repeated widget and a null one are both ignored, so the list keeps a single entry.
    disclosure.addDisclosedWidget(&first);
    disclosure.addDisclosedWidget(nullptr);
    EXPECT_EQ(disclosure.disclosedWidgets().size(), 1);
    EXPECT_TRUE(first.isHidden()); // added while concealed

    disclosure.setRevealTooltip("Show details");
    disclosure.setConcealTooltip("Hide details");
    // The tip, like the picture, describes the next step: the reveal text while concealed and the
    // conceal text while revealed.
    EXPECT_EQ(disclosure.toggleButton()->toolTip(), "Show details");
    disclosure.reveal();
    EXPECT_EQ(disclosure.toggleButton()->toolTip(), "Hide details");
    QLabel second("b", &parent);
    second.hide();
    disclosure.addDisclosedWidget(&second);
    EXPECT_FALSE(second.isHidden()); // added while revealed

    // The trailing summary shows only while concealed.
    EXPECT_FALSE(disclosure.titleLabel()->m_showTrailingText);
    // Created after the first reveal(), so the single signal counted comes from the repeated call.
    QSignalSpy revealed(&disclosure, &DisclosureWidget::revealed);
    disclosure.reveal();
    EXPECT_EQ(revealed.count(), 1); // revealing again still reports
    disclosure.setConcealed(true);
    EXPECT_TRUE(disclosure.titleLabel()->m_showTrailingText);
}

TEST(DisclosureWidget, LinkedOptionFollowsTheState)
{
    EnvironmentSettings settings;
    PropertyClass cls("Environment/Panel/Open", "(Internal)", "(Internal)", "(Internal)",
                      "(Internal)", "No", PropertyClass::Boolean);
    // Declared before the widget that links to it, so the option outlives that link.
    EnvironmentPropertyValue option(&cls, 1);
    DisclosureWidget disclosure("Details", nullptr);
    disclosure.setLinkedOption(&option);
    disclosure.reveal();
    // Revealing writes "Yes" into the option and concealing writes "No", with no separate save
    // step.
    EXPECT_EQ(option.toString(), "Yes");
    disclosure.conceal();
    EXPECT_EQ(option.toString(), "No");
}

TEST(DisclosurePanel, StartsConcealedAndRevealsItsContent)
{
    DisclosurePanel panel("Extension");
    panel.show();
    // isHidden() reports the frame's own flag, whereas isVisible() would also depend on its
    // parents.
    EXPECT_TRUE(panel.contentFrame()->isHidden());
    EXPECT_TRUE(panel.header()->isConcealed());
    QSignalSpy revealed(panel.header(), &DisclosureWidget::revealed);
    panel.reveal();
    EXPECT_FALSE(panel.contentFrame()->isHidden());
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_EQ(panel.header()->toggleButton()->objectName(), "disclosure-no-background");
}

TEST(WidgetStrip, NewRowGoesBelowAndKeepsEarlierWidgets)
{
    WidgetStrip strip;
    auto *first = new QLabel("first", &strip);
    strip.currentRow()->addWidget(first);
    strip.addSeparator();
    // Kept before newRow(), because currentRow() gives a different layout afterwards.
    QBoxLayout *firstRow = strip.currentRow();
    strip.newRow();
    auto *second = new QLabel("second", &strip);
    strip.currentRow()->addWidget(second);
    EXPECT_NE(strip.currentRow(), firstRow);
    // The label and the separator make two entries; starting a new row moves neither of them.
    EXPECT_EQ(firstRow->count(), 2);
    EXPECT_EQ(firstRow->indexOf(first), 0);
    EXPECT_EQ(strip.currentRow()->indexOf(second), 0);
    // Showing the strip makes the layouts run, so the geometries below are real.
    strip.show();
    // bottom() is the last pixel row inside the label, so this allows the two labels to share one
    // pixel row at most.
    EXPECT_LT(first->geometry().bottom(), second->geometry().top() + 1);
    EXPECT_EQ(strip.frameStyle(), 0);
}
