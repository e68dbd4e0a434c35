/*
 * Checks two paged dialogs, a step-by-step wizard and a dialog with page buttons, together with
 * the widget stack and a settings dialog built from property groups. Small structs build a dialog
 * with its pages already added, and the tests then move between pages by calls, clicks or keys and
 * look at the current page and the buttons. Pages are created under pageParent() and belong to the
 * dialog, so the pointers kept beside it are for looking only. In the page dialog, leaving a page
 * or closing runs that page's check() first, and initialise() runs on the page that comes up.
 */
#include "gui/pagedialog.h"
#include "gui/qt3/q3widgetstack.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanwizard.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A wizard with three pages. Titles count from one and the array from zero, so pages[2] is "Step
// 3".
struct Wizard3
{
    Wizard3()
    {
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QLabel(QStringLiteral("page %1").arg(i), wizard.pageParent());
            wizard.addPage(pages[i], QStringLiteral("Step %1").arg(i + 1));
        }
    }
    ZorvanWizard wizard;
    QWidget *pages[3] = {};
};

// A page whose check() result the test sets through passes, and which counts how often it was
// initialised.
class CheckedPage : public QLabel, public WidgetInitializer
{
public:
    using QLabel::QLabel;
    void initialise() override { ++initialiseCount; }
    bool check() override { return passes; }
    bool passes = true;
    int initialiseCount = 0;
};

} // namespace

// Enter goes forward, finishes on the last page, and never cancels.
struct EnterRow
{
    const char *name;
    bool finishEnabled;
    bool closesAccepted;
};

class WizardEnter : public ::testing::TestWithParam<EnterRow>
{
};

TEST_P(WizardEnter, OnTheLastPage)
{
    Wizard3 w;
    w.wizard.show();
    // The first Return goes forward from page 0 to page 1; next() then reaches the last page,
    // where the two rows differ.
    QTest::keyClick(&w.wizard, Qt::Key_Return);
    EXPECT_EQ(w.wizard.currentPage(), w.pages[1]);
    w.wizard.next();
    ASSERT_EQ(w.wizard.currentPage(), w.pages[2]);
    w.wizard.setFinishEnabled(w.pages[2], GetParam().finishEnabled);
    // Qt makes a focused auto-default button of a dialog the default one, and Return would then
    // press Cancel. The wizard has to prevent that even while Cancel has the focus.
    w.wizard.cancelButton()->setFocus();
    EXPECT_FALSE(w.wizard.cancelButton()->isDefault());
    QTest::keyClick(&w.wizard, Qt::Key_Return);
    EXPECT_EQ(w.wizard.isVisible(), !GetParam().closesAccepted);
    if (GetParam().closesAccepted)
        EXPECT_EQ(w.wizard.result(), QDialog::Accepted);
}

// The row name becomes part of the test name, so it may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, WizardEnter,
                         ::testing::Values(EnterRow { "Finishes", true, true },
                                           EnterRow { "FinishDisabledDoesNothing", false, false }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Wizard, NextSkipsAPageThatIsNotAppropriateAndBackReturns)
{
    Wizard3 w;
    w.wizard.setAppropriate(w.pages[1], false);
    w.wizard.show();
    EXPECT_EQ(w.wizard.currentPage(), w.pages[0]);
    w.wizard.next();
    EXPECT_EQ(w.wizard.currentPage(), w.pages[2]);
    // Going back passes over page 1 as well and lands on the first page, where there is nothing
    // further back.
    w.wizard.back();
    EXPECT_EQ(w.wizard.currentPage(), w.pages[0]);
    EXPECT_FALSE(w.wizard.backButton()->isEnabled());
}

TEST(Wizard, HiddenWithLastPageNotAppropriateSecondToLastShowsFinish)
{
    Wizard3 w;
    w.wizard.setAppropriate(w.pages[2], false);
    // The choice of button depends on whether the wizard is visible: before show() this page
    // offers Finish, and the same call after show() offers Next.
    w.wizard.showPage(w.pages[1]);
    EXPECT_TRUE(w.wizard.nextButton()->isHidden());
    EXPECT_FALSE(w.wizard.finishButton()->isHidden());
    w.wizard.show();
    w.wizard.showPage(w.pages[1]);
    EXPECT_TRUE(w.wizard.nextButton()->isVisible());
    EXPECT_FALSE(w.wizard.finishButton()->isVisible());
}

TEST(Wizard, SelectedCarriesTheTitle)
{
    Wizard3 w;
    QSignalSpy selected(&w.wizard, &ZorvanWizard::selected);
    w.wizard.showPage(w.pages[2]);
    w.wizard.showPage(nullptr);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected[0][0].toString(), "Step 3");
    // Showing no page still sends the signal, with a null title, which is stricter than an empty
    // one.
    EXPECT_TRUE(selected[1][0].toString().isNull());
}

TEST(Wizard, InsertOutOfRangeAppends)
{
    Wizard3 w;
    auto *extra = new QLabel(w.wizard.pageParent());
    // Both 99 and -1 are outside the range and append, so the new pages get the indexes 3 and 4.
    w.wizard.insertPage(extra, "Extra", 99);
    EXPECT_EQ(w.wizard.page(3), extra);
    auto *another = new QLabel(w.wizard.pageParent());
    w.wizard.insertPage(another, "Another", -1);
    EXPECT_EQ(w.wizard.page(4), another);
    EXPECT_EQ(w.wizard.page(5), nullptr);
}

TEST(Wizard, DeletingTheVisiblePageShowsThePreviousOne)
{
    Wizard3 w;
    w.wizard.show();
    w.wizard.showPage(w.pages[2]);
    // Deleting the page directly, without removePage(), must still take it out of the wizard.
    // pages[2] dangles from here on.
    delete w.pages[2];
    QApplication::processEvents();
    EXPECT_EQ(w.wizard.pageCount(), 2);
    EXPECT_EQ(w.wizard.currentPage(), w.pages[1]);
}

TEST(Wizard, RemovingTheLastPageClearsTheCurrentOne)
{
    ZorvanWizard wizard;
    // next() and back() must do nothing when there are no pages, both before the first page is
    // added and after the last is removed.
    wizard.next();
    auto *only = new QLabel(wizard.pageParent());
    wizard.addPage(only, "Only");
    wizard.show();
    ASSERT_EQ(wizard.currentPage(), only);
    wizard.removePage(only);
    EXPECT_EQ(wizard.currentPage(), nullptr);
    EXPECT_EQ(wizard.pageCount(), 0);
    wizard.next();
    wizard.back();
    EXPECT_EQ(wizard.currentPage(), nullptr);
}

TEST(Wizard, EarlyFinishShowsBothButtons)
{
    Wizard3 w;
    // Finish is enabled on a page that is not the last, so it appears beside Next and does not
    // replace it.
    w.wizard.setFinishEnabled(w.pages[0], true);
    w.wizard.show();
    EXPECT_TRUE(w.wizard.nextButton()->isVisible());
    EXPECT_TRUE(w.wizard.finishButton()->isVisible());
}

TEST(Q3WidgetStack, IdsRaiseAndChildRemovalReachesFilters)
{
    Q3WidgetStack stack;
    auto *a = new QLabel(&stack);
    auto *b = new QLabel(&stack);
    EXPECT_EQ(stack.addWidget(a, 7), 7);
    stack.raiseWidget(7);
    EXPECT_EQ(stack.visibleWidget(), a);
    // b was never added with an id; raising it makes the stack take it in and give it one.
    stack.raiseWidget(b);
    EXPECT_EQ(stack.visibleWidget(), b);
    EXPECT_NE(stack.id(b), -1);
    struct Filter : QObject
    {
        int removed = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison adds 1 for a removed child and 0 otherwise. Returning false passes
            // the event on to the stack, which still has to forget the widget.
            removed += event->type() == QEvent::ChildRemoved;
            return false;
        }
    } filter;
    stack.installEventFilter(&filter);
    delete a;
    EXPECT_EQ(filter.removed, 1);
    EXPECT_EQ(stack.widget(7), nullptr);
}

namespace {

struct PageDialog2
{
    PageDialog2()
    {
        first = new CheckedPage(QStringLiteral("first"), dialog.pageParent());
        second = new CheckedPage(QStringLiteral("second"), dialog.pageParent());
        dialog.addPage("First", first);
        dialog.addPage("Second", second);
        // Chosen before the dialog is shown, and yet the page must be initialised exactly once by
        // the time it is visible.
        dialog.setCurrentPage("First");
    }
    PageDialog dialog;
    CheckedPage *first;
    CheckedPage *second;
};

} // namespace

TEST(PageDialog, FailingCheckKeepsThePageAndTheDialogOpen)
{
    PageDialog2 p;
    p.dialog.show();
    EXPECT_EQ(p.first->initialiseCount, 1);
    p.first->passes = false;
    p.dialog.pageButton("Second")->click();
    // The click has already checked the button by itself, so a refused change has to uncheck it
    // again.
    EXPECT_FALSE(p.dialog.pageButton("Second")->isChecked());
    EXPECT_EQ(p.dialog.currentPage(), p.first);
    EXPECT_EQ(p.second->initialiseCount, 0);
    // OK, clicked or pressed with Return, is refused too.
    QPushButton *ok = p.dialog.button(0);
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(p.dialog.isVisible());
    QTest::keyClick(&p.dialog, Qt::Key_Return);
    EXPECT_TRUE(p.dialog.isVisible());
    // Escape and closing the window go through the same check as OK, so neither is a way past a
    // failing page.
    QTest::keyClick(&p.dialog, Qt::Key_Escape);
    EXPECT_TRUE(p.dialog.isVisible());
    p.dialog.close();
    EXPECT_TRUE(p.dialog.isVisible());
    p.first->passes = true;
    p.dialog.pageButton("Second")->click();
    EXPECT_EQ(p.dialog.currentPage(), p.second);
    EXPECT_EQ(p.second->initialiseCount, 1);
    // Created after the refused attempts, so it counts the one acceptance that succeeds.
    QSignalSpy accepted(&p.dialog, &QDialog::accepted);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(p.dialog.isVisible());
    EXPECT_EQ(p.dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(accepted.count(), 1);
}

// Pages made on the stack but never raised stay out of sight, before the
// first show and after it.
TEST(PageDialog, OnlyTheCurrentPageIsVisible)
{
    PageDialog2 p;
    p.dialog.show();
    EXPECT_TRUE(p.first->isVisible());
    EXPECT_FALSE(p.second->isVisible());
    p.dialog.pageButton("Second")->click();
    EXPECT_FALSE(p.first->isVisible());
    EXPECT_TRUE(p.second->isVisible());
}

TEST(PageDialog, ClickingTheActiveButtonKeepsItChecked)
{
    PageDialog2 p;
    p.dialog.show();
    // A checkable button would toggle off on this click, leaving no button checked for the page on
    // view.
    p.dialog.pageButton("First")->click();
    EXPECT_TRUE(p.dialog.pageButton("First")->isChecked());
    EXPECT_EQ(p.dialog.currentPageName(), "First");
}

TEST(PageDialog, UnknownNameWithAFailingPageTouchesNoButton)
{
    PageDialog2 p;
    p.first->passes = false;
    p.dialog.setCurrentPage("Nowhere");
    EXPECT_TRUE(p.dialog.pageButton("First")->isChecked());
    EXPECT_EQ(p.dialog.currentPage(), p.first);
}

struct GroupCase
{
    const char *name;
    QStringList groups;
    QStringList pages;
};

class SimpleProperties : public ::testing::TestWithParam<GroupCase>
{
protected:
    EnvironmentSettings settings;
};

TEST_P(SimpleProperties, PagesFollowTheGroups)
{
    // The dialog gets raw pointers to the values, and the values to their classes. Declared in
    // this order, the dialog goes first, then the values, then the classes. The unique_ptrs keep
    // the addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<PropertyClass>> classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> owned;
    QList<PropertyValue *> values;
    int i = 0;
    for (const QString &group : GetParam().groups) {
        classes.push_back(std::make_unique<PropertyClass>(
                QStringLiteral("Test/Simple/%1").arg(i++), QString(), group, QString(), QString(),
                QString(), PropertyClass::Text));
        owned.push_back(std::make_unique<EnvironmentPropertyValue>(classes.back().get(), 1));
        values << owned.back().get();
    }
    SimplePropertiesDialog dialog("Settings", nullptr, values);
    QStringList pages;
    for (const QString &name : GetParam().pages) {
        // This finds missing pages, and the page count below finds surplus ones.
        if (dialog.pageButton(name))
            pages << name;
    }
    EXPECT_EQ(pages, GetParam().pages);
    EXPECT_EQ(dialog.pageCount(), GetParam().pages.size());
    EXPECT_EQ(dialog.pageButtonFrame()->isHidden(), GetParam().pages.size() == 1);
    EXPECT_NE(dialog.pageParent()->findChild<QWidget *>("All"), nullptr);
}

// A group gets its own page when that page would differ from "All". Two values in "Colours" give
// just "All"; "Colours" with an ungrouped value gives "All" and "Colours", and the ungrouped value
// has no page of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, SimpleProperties,
    ::testing::Values(GroupCase{"one_group_only_all", {"Colours", "Colours"}, {"All"}},
                      GroupCase{"two_groups", {"Colours", "Fonts"}, {"All", "Colours", "Fonts"}},
                      GroupCase{"group_and_ungrouped", {"Colours", ""}, {"All", "Colours"}},
                      GroupCase{"ungrouped_only", {"", ""}, {"All"}}),
    [](const auto &info) { return std::string(info.param.name); });
