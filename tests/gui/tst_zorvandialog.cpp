/*
 * Runs the dialog class through its button row, return values, titles, stored geometry and
 * extension panel. A modal exec() blocks, so execWith() queues an action that clicks, types or
 * closes once the event loop runs, and the tests then compare the value exec() returned. Buttons
 * come from integer words: the low byte is a code that picks text and result, and higher bits are
 * flags such as default and escape. Geometry tests read and write the same stored setting as the
 * dialog, which saves it on accept and reject and applies it when constructed.
 */
#include "foundation/productidentity.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/fontscale.h"
#include "gui/qt3/q3listbox.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanframe.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/guitexttable.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs exec() with the action queued to run inside its event loop.
int execWith(QDialog &dialog, std::function<void()> action)
{
    // The action must be queued first, since exec() returns only when the dialog ends; a zero
    // timer fires once its loop runs. With the dialog as context, the action is dropped if the
    // dialog is destroyed first. An action that leaves the dialog open would keep exec() waiting.
    QTimer::singleShot(0, &dialog, std::move(action));
    return dialog.exec();
}

QStringList buttonTexts(const ZorvanDialog &dialog)
{
    QStringList texts;
    for (int slot = 0; slot < dialog.buttonCount(); ++slot)
        texts << dialog.button(slot)->text();
    return texts;
}

QString expectedTitle()
{
    return QString::fromLatin1(applicationTitle()) + " V" + QString::fromLatin1(versionString());
}

} // namespace

struct ButtonRowCase
{
    const char *name;
    // 0x100 in a word marks the default button and 0x200 the escape button: 0x302 is code 2 with
    // both.
    int words[3];
    QStringList texts;
    int defaultIndex;
    int escapeIndex;
};

class ButtonRow : public ::testing::TestWithParam<ButtonRowCase> {};

TEST_P(ButtonRow, NormalisesTheCodeWords)
{
    const auto &c = GetParam();
    ZorvanDialog dialog;
    dialog.createButtons(c.words[0], c.words[1], c.words[2]);
    EXPECT_EQ(buttonTexts(dialog), c.texts);
    EXPECT_EQ(dialog.defaultButtonIndex(), c.defaultIndex);
    EXPECT_EQ(dialog.escapeButtonIndex(), c.escapeIndex);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(dialog.button(slot) != nullptr, slot < c.texts.size()) << slot;
    if (c.defaultIndex >= 0 && dialog.button(c.defaultIndex))
        EXPECT_TRUE(dialog.button(c.defaultIndex)->isDefault());
    EXPECT_EQ(dialog.button(0)->objectName(), "button1");
}

// A zero in first place, or before a nonzero word, throws away the whole row with its flags and
// leaves one OK without default or escape. Codes past 25, such as 0x1A = 26, keep their slot but
// turn into OK.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonRow,
    ::testing::Values(
        ButtonRowCase{"empty_row_is_one_ok", {0, 0, 0}, {"OK"}, -1, -1},
        ButtonRowCase{"gap_voids_the_row", {3, 0, 4}, {"OK"}, -1, -1},
        ButtonRowCase{"missing_first_voids_the_row", {0, 0x304, 0}, {"OK"}, -1, -1},
        ButtonRowCase{"ok_cancel_default_escape", {1, 0x302, 0}, {"OK", "Cancel"}, 1, 1},
        ButtonRowCase{"three_buttons", {0x103, 4, 0x202}, {"&Yes", "&No", "Cancel"}, 0, 2},
        ButtonRowCase{"codes_above_25_are_ok", {99, 0x1A, 0}, {"OK", "OK"}, -1, -1},
        ButtonRowCase{"last_codes", {24, 25, 23}, {"&Recover", "&Discard", "Go To"}, -1, -1}),
    [](const auto &info) { return std::string(info.param.name); });

struct ExecCase
{
    const char *name;
    int words[3];
    int clickSlot;
    int expected;
};

class ExecResult : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecResult, ClickEndsWithTheCodeOrTheAcceptResult)
{
    const auto &c = GetParam();
    ZorvanDialog dialog;
    dialog.createButtons(c.words[0], c.words[1], c.words[2]);
    QPushButton *button = dialog.button(c.clickSlot);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(execWith(dialog, [button] { button->click(); }), c.expected);
}

// Flags can override the code as the result: 0x2002 ends with accept, 1, instead of 2, and 0x4003
// with reject, 0, instead of 3. 0xA004 is 0x8000 + 0x2000 + 4, and its accept flag still ends the
// dialog. A code past 25 reports the code of OK, so 0xFF gives 1 and not 255.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecResult,
    ::testing::Values(ExecCase{"ok", {1, 0x302, 0}, 0, 1},
                      ExecCase{"cancel", {1, 0x302, 0}, 1, 2},
                      ExecCase{"accept_wins_over_code", {0x2002, 0, 0}, 0, 1},
                      ExecCase{"reject_wins_over_code", {0x4003, 0, 0}, 0, 0},
                      ExecCase{"unreported_accept", {0xA004, 0, 0}, 0, 1},
                      ExecCase{"above_25_reports_ok", {1, 0xFF, 0}, 1, 1},
                      ExecCase{"third_button", {3, 4, 2}, 2, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanDialog, UnreportedClickLeavesTheDialogOpen)
{
    ZorvanDialog dialog;
    dialog.createButtons(0x8003);
    const int result = execWith(dialog, [&dialog] {
        dialog.button(0)->click();
        EXPECT_TRUE(dialog.isVisible());
        // No button here has the code 77, so getting it back proves that the click did not end the
        // dialog. Without this call exec() would not return.
        dialog.done(77);
    });
    EXPECT_EQ(result, 77);
}

TEST(ZorvanDialog, ReturnPressesTheDefaultButton)
{
    ZorvanDialog dialog;
    dialog.createButtons(1, 0x302);
    // The key goes to the dialog, not to a button, and comes out as code 2 from the word 0x302.
    // The same dialog is then run a second time.
    EXPECT_EQ(execWith(dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Return); }), 2);
    // The base dialog leaves Escape to QDialog: a plain reject.
    EXPECT_EQ(execWith(dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }), 0);
}

// In a dialog without a default button, a focused button that is not
// auto-default answers Return itself (Quick Watch's Close).
TEST(ZorvanDialog, ReturnOnAFocusedButtonWithoutADefaultPressesIt)
{
    ZorvanDialog dialog;
    dialog.createButtons(int(ZorvanDialog::Close) | ZorvanDialog::NoAutoDefault);
    // Starts as true so that the test fails if the action never runs.
    bool openAfterReturn = true;
    const int result = execWith(dialog, [&dialog, &openAfterReturn] {
        dialog.button(0)->setFocus();
        QTest::keyClick(dialog.button(0), Qt::Key_Return);
        openAfterReturn = dialog.isVisible();
        // Closes by hand if Return did nothing, so the test fails instead of hanging.
        if (openAfterReturn)
            dialog.done(77);
    });
    EXPECT_FALSE(openAfterReturn);
    EXPECT_EQ(result, int(ZorvanDialog::Close));
}

// Return with the focus in a list of the dialog: the list reports it, and
// then the default button answers it, as with Qt's own item views, unless
// the list takes Return for a purpose of its own.
struct ListReturnCase
{
    const char *name;
    bool listBox; // else a list view
    bool takesReturn;
    Qt::Key key;
};

class ListReturn : public ::testing::TestWithParam<ListReturnCase> {};

TEST_P(ListReturn, PressesTheDefaultButtonUnlessTheListTakesIt)
{
    const ListReturnCase &c = GetParam();
    ZorvanDialog dialog;
    dialog.createButtons(int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton,
                         int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
    QWidget *list = nullptr;
    int reported = 0;
    if (c.listBox) {
        auto *box = new Q3ListBox(dialog.mainFrame());
        box->insertStringList({ QStringLiteral("first"), QStringLiteral("second") });
        box->setCurrentItem(1);
        box->setTakesReturn(c.takesReturn);
        QObject::connect(box, &Q3ListBox::returnPressed, [&reported] { ++reported; });
        list = box;
    } else {
        auto *view = new Q3ListView(dialog.mainFrame());
        view->addColumn(QStringLiteral("Name"));
        auto *first = new Q3ListViewItem(view, nullptr, QStringLiteral("first"));
        view->setCurrentItem(new Q3ListViewItem(view, first, QStringLiteral("second")));
        view->setTakesReturn(c.takesReturn);
        QObject::connect(view, &Q3ListView::returnPressed, [&reported] { ++reported; });
        list = view;
    }
    dialog.mainLayout()->addWidget(list);
    bool openAfterReturn = false;
    const int result = execWith(dialog, [&] {
        list->setFocus();
        QTest::keyClick(list, c.key);
        openAfterReturn = dialog.isVisible();
        if (openAfterReturn)
            dialog.done(77);
    });
    // The list reports the key once in either case; takesReturn only decides whether the key goes
    // on to the default button, which ends the dialog with Ok.
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(openAfterReturn, c.takesReturn);
    EXPECT_EQ(result, c.takesReturn ? 77 : int(ZorvanDialog::Ok));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListReturn,
    ::testing::Values(ListReturnCase{"ListViewReturn", false, false, Qt::Key_Return},
                      ListReturnCase{"ListViewEnter", false, false, Qt::Key_Enter},
                      ListReturnCase{"ListViewThatTakesReturn", false, true, Qt::Key_Return},
                      ListReturnCase{"ListBoxReturn", true, false, Qt::Key_Return},
                      ListReturnCase{"ListBoxThatTakesReturn", true, true, Qt::Key_Return}),
    [](const auto &info) { return std::string(info.param.name); });

struct CaptionCase
{
    const char *name;
    const char *objectName; // null: no name
    const char *caption;    // given to setCaption when objectName is null
    QString expectedSuffix;
};

class CaptionRule : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionRule, TitleIsProductAndCaption)
{
    const auto &c = GetParam();
    GuiTextTable table;
    // The entries must be in place before the dialog is built: a named dialog is expected to have
    // its title from them with no later call.
    table.install();
    table.setEntries({ { "find.caption", "Find" }, { "blank.caption", "" } });
    ZorvanDialog dialog(nullptr, c.objectName);
    if (!c.objectName)
        dialog.setCaption(QString::fromUtf8(c.caption));
    EXPECT_EQ(dialog.windowTitle(), expectedTitle() + c.expectedSuffix);
}

// The part of the name before a colon, plus ".caption", is the key: "find:flat" looks up
// "find.caption". An absent key and an empty text both leave out the " - " as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionRule,
    ::testing::Values(CaptionCase{"empty_caption", nullptr, "", ""},
                      CaptionCase{"caption_x", nullptr, "X", " - X"},
                      CaptionCase{"suffix_after_colon_ignored", "find:flat", nullptr, " - Find"},
                      CaptionCase{"plain_name", "find", nullptr, " - Find"},
                      CaptionCase{"present_but_empty", "blank", nullptr, ""},
                      CaptionCase{"absent_key", "unknown:x", nullptr, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanDialog, CaptionStartsWithTheApplicationTitle)
{
    ZorvanDialog dialog;
    dialog.setCaption("X");
    EXPECT_EQ(dialog.windowTitle(),
              QString::fromLatin1(applicationTitle()) + " V" + versionString() + " - X");
    EXPECT_TRUE(dialog.windowTitle().startsWith("Morvec Halvorin for ARM V"));
}

// Reads and writes the setting that the dialog uses: the fourth constructor argument "find" leads
// to "Environment/find/Geometry". gtest makes a new fixture, and so a new settings object, for
// each test.
class DialogGeometry : public ::testing::Test
{
protected:
    QString storedGeometry(const char *name)
    {
        PropertyClass cls(QStringLiteral("Environment/%1/Geometry").arg(name), {}, {}, {}, {}, {},
                          PropertyClass::Text);
        return EnvironmentPropertyValue(&cls, 1).toString();
    }
    void storeGeometry(const char *name, const QString &text)
    {
        PropertyClass cls(QStringLiteral("Environment/%1/Geometry").arg(name), {}, {}, {}, {}, {},
                          PropertyClass::Text);
        EnvironmentPropertyValue(&cls, 1).setValue(text);
    }
    QRect desktop() const { return QGuiApplication::primaryScreen()->virtualGeometry(); }

    EnvironmentSettings settings;
};

TEST_F(DialogGeometry, WrittenOnAcceptAndReadBack)
{
    const QRect wanted(desktop().left() + 40, desktop().top() + 30, 320, 240);
    {
        ZorvanDialog dialog(nullptr, "find", false, "find", QSize(300, 200));
        dialog.setGeometry(wanted);
        dialog.show();
        dialog.accept();
    }
    // The text holds left, top, width and height. On a desktop that starts at (0, 0) it reads
    // "40,30,320,240".
    EXPECT_EQ(storedGeometry("find"), QStringLiteral("%1,%2,320,240")
                                              .arg(wanted.left())
                                              .arg(wanted.top()));
    ZorvanDialog again(nullptr, "find", false, "find", QSize(300, 200));
    // The stored rectangle wins over the default size of 300 by 200 and is used as it is, without
    // scaling.
    EXPECT_EQ(again.geometry(), wanted);
}

TEST_F(DialogGeometry, RejectStoresTooButUnnamedDialogsStoreNothing)
{
    {
        ZorvanDialog dialog(nullptr, nullptr, false, "rejected", QSize(300, 200));
        dialog.show();
        dialog.reject();
    }
    EXPECT_FALSE(storedGeometry("rejected").isEmpty());
    // The spy starts after the first dialog has stored its geometry, so it counts only what the
    // second one writes. Neither dialog has an object name: the geometry name alone makes the
    // first one store.
    QSignalSpy changes(&settings, &EnvironmentSettings::settingChanged);
    {
        ZorvanDialog dialog(nullptr, nullptr, false, nullptr, QSize(300, 200));
        dialog.show();
        dialog.accept();
    }
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DialogGeometry, DefaultSizeIsCentredOnTheDesktop)
{
    ZorvanDialog dialog(nullptr, nullptr, false, "fresh", QSize(300, 200));
    const QRect d = desktop();
    // The size given is the size at the reference font.
    const QSize size = scaledToFont(QSize(300, 200), &dialog);
    // Half of the free space goes to each side: with 1000 pixels and a width of 300 the left
    // offset is 350.
    EXPECT_EQ(dialog.geometry(), QRect(d.left() + (d.width() - size.width()) / 2,
                                       d.top() + (d.height() - size.height()) / 2, size.width(),
                                       size.height()));
}

TEST_F(DialogGeometry, OutsideTheDesktopKeepsOnlyTheSize)
{
    storeGeometry("far", QStringLiteral("%1,%2,310,210")
                                 .arg(desktop().right() + 5000)
                                 .arg(desktop().bottom() + 5000));
    ZorvanDialog far(nullptr, nullptr, false, "far");
    EXPECT_EQ(far.size(), QSize(310, 210));
    EXPECT_TRUE(desktop().intersects(QRect(far.pos(), QSize(1, 1))) || far.pos() == QPoint(0, 0));

    // QRect::right() is the last column inside, so right() - 99 leaves 100 columns. On a desktop
    // from 0 to 1919 the dialog starts at 1820, and its stored width of 300 is cut to 100 while
    // the height stays.
    storeGeometry("edge", QStringLiteral("%1,%2,300,200")
                                  .arg(desktop().right() - 99)
                                  .arg(desktop().top()));
    ZorvanDialog edge(nullptr, nullptr, false, "edge");
    EXPECT_EQ(edge.geometry(), QRect(desktop().right() - 99, desktop().top(), 100, 200));
}

TEST(ZorvanDialog, BusyCursorPausesWhileTheDialogLives)
{
    // Override cursors form a stack for the whole application. The dialog takes the cursor away
    // while it lives and puts it back when destroyed; the test must then remove its own, or later
    // tests would inherit it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ZorvanDialog dialog;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}

TEST(ZorvanDialog, ExtensionStartsConcealedAndFixesRememberedSizes)
{
    ZorvanDialog dialog;
    DisclosurePanel *extension = dialog.extension();
    EXPECT_EQ(dialog.extension(), extension);
    EXPECT_TRUE(extension->header()->isConcealed());
    EXPECT_TRUE(extension->contentFrame()->isHidden());
    dialog.resize(300, 200); // recorded for the concealed state
    dialog.show();
    // Events are handled before the state changes, so that the size counts for the state in which
    // it was set.
    QCoreApplication::processEvents();
    extension->reveal(); // nothing recorded for the revealed state yet
    EXPECT_FALSE(extension->contentFrame()->isHidden());
    dialog.resize(300, 400);
    QCoreApplication::processEvents();
    extension->conceal();
    // Concealing brings back the size recorded while concealed, not 300 by 400, and equal minimum
    // and maximum sizes keep the user from changing it.
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
    EXPECT_EQ(dialog.maximumSize(), QSize(300, 200));
}
