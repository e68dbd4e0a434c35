/*
 * Checks how an action's text template, badge, tips, keys and checked state reach the menus, strip
 * buttons and shortcuts that show or fire it. Where only texts or icons matter, the action is
 * built with no parent; where shortcuts or menu bar buttons are needed it hangs on a host window,
 * which can also build it from a table of texts keyed by its name. The badge list and the
 * alternate accelerator are reached through static functions, so they are shared by the actions of
 * the process and depend on objects leaving them when they die. Shortcuts are fired by emitting
 * their signal, so no test relies on keyboard focus.
 */
#include "testhostwindow.h"

#include "gui/actionlists.h"
#include "gui/images/imagecatalogue.h"
#include "gui/images/picturestore.h"
#include "gui/qt3/q3accel.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"

#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Stands between a template and its badge: "&Build%1" with the badge "F7" is stored as "&Build%1",
// this character, then "F7".
const QString Mark(QChar(0x21E5));

// Compares addresses, not names, because several tests here build actions that share the name
// "build".
bool isBadged(QAction *action)
{
    for (const BadgedActionEntry &entry : ActionLists::badgedActions())
        if (entry.action == action)
            return true;
    return false;
}

} // namespace

TEST(ZorvanAction, FillNameJoinsWithOneBlank)
{
    // The blank comes from fillName, not from the template, so an empty name leaves no trailing
    // blank. A template without %1 has no place for the name and drops it.
    EXPECT_EQ(ZorvanAction::fillName("&Build%1", ""), "&Build");
    EXPECT_EQ(ZorvanAction::fillName("&Build%1", "App"), "&Build App");
    EXPECT_EQ(ZorvanAction::fillName("&Build", "App"), "&Build");
}

TEST(ZorvanAction, MenuTextWithNameShowsAmpersands)
{
    ZorvanAction action("Build", QIcon(), "&Build%1", QKeySequence(), nullptr, "build");
    EXPECT_EQ(action.menuText(), "&Build");
    // A single '&' in the name would be taken as a mnemonic and vanish from the menu, so it is
    // doubled: "R&D" goes in as "R&&D". The template's own '&' stays single and remains the
    // mnemonic.
    action.setMenuTextWithName("R&D");
    EXPECT_EQ(action.menuText(), "&Build R&&D");
    // The qualified calls read what the QAction base holds, since that is what Qt's own widgets
    // draw. The filled-in name reaches the menu text but not the icon text.
    EXPECT_EQ(action.QAction::text(), "&Build R&&D"); // what menus show
    EXPECT_EQ(action.QAction::iconText(), "Build");   // what buttons show
}

TEST(ZorvanAction, SecondBadgeReplacesTheFirst)
{
    ZorvanAction action("Build", QIcon(), "&Build%1", QKeySequence(), nullptr, "build");
    action.setBadge("Ctrl+B");
    action.setBadge("F7");
    // The badge goes behind the %1, so a name can still be filled in afterwards. Setting a badge
    // must first cut the old one off, or the text would end in both "Ctrl+B" and "F7".
    EXPECT_EQ(action.menuTextTemplate(), "&Build%1" + Mark + "F7");
    action.setBadge("");
    EXPECT_EQ(action.menuTextTemplate(), "&Build%1");
    // Clearing the badge removes its text but not the action's entry in the list.
    EXPECT_TRUE(isBadged(&action));
}

TEST(ZorvanAction, EnableAndKeys)
{
    ZorvanAction action("Build", QIcon(), "&Build", QKeySequence(), nullptr, "build");
    QSignalSpy changes(&action, &ZorvanAction::enableChanged);
    // A new action is already enabled, so this changes nothing and must not be announced.
    action.setEnabled(true);
    EXPECT_EQ(changes.count(), 0);
    action.setEnabled(false);
    EXPECT_EQ(changes.count(), 1);
    // A key set while the action is disabled must be stored without enabling it.
    action.setAccel(QKeySequence("F7"));
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(action.accel(), QKeySequence("F7"));
}

// One row of texts and what they should lead to. Table keys are the action's name, a dot and the
// property. Trailing fields left out of a row become null strings, which here mean that the result
// is expected to be empty.
struct ZorvanactionTextCase
{
    const char *name;
    QMap<QString, QString> table;
    QString toolTip, statusTip, key, alternate;
};

class LoadTexts : public testing::TestWithParam<ZorvanactionTextCase>
{
};

TEST_P(LoadTexts, AppliesTheTable)
{
    const ZorvanactionTextCase &row = GetParam();
    // The table must be in the window before the action is made, because the action's texts are
    // looked up under its name at that point.
    TestHostWindow window(row.table);
    ZorvanAction *action = window.addNamedAction("act");
    EXPECT_EQ(action->toolTip(), row.toolTip);
    EXPECT_EQ(action->statusTip(), row.statusTip);
    // Comparing as QKeySequence lets an empty cell stand for no key at all.
    EXPECT_EQ(action->accel(), QKeySequence(row.key));
    EXPECT_EQ(action->alternateAccel(), QKeySequence(row.alternate));
}

// A status text alone leaves the tool tip empty, while a tip alone becomes the status tip and the
// tool tip falls back to the text "Go". "Meta+K" is dropped as the main key but accepted as the
// alternate one. The row names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadTexts,
    testing::Values(
        ZorvanactionTextCase { "StatusWithoutTip", { { "act.text", "Go" }, { "act.status", "S" } }, "", "S" },
        ZorvanactionTextCase { "TipWithoutStatus", { { "act.text", "Go" }, { "act.tip", "T" } }, "Go", "T" },
        ZorvanactionTextCase { "MetaKeyIgnoredAlternateApplied",
                   { { "act.key", "Meta+K" }, { "act.alt", "Meta+K" } }, "", "", "", "Meta+K" },
        ZorvanactionTextCase { "PlainKey", { { "act.key", "Ctrl+K" } }, "", "", "Ctrl+K" },
        ZorvanactionTextCase { "NoKeys", {}, "", "" }),
    [](const testing::TestParamInfo<ZorvanactionTextCase> &info) { return info.param.name; });

TEST(ZorvanAction, StatusWithoutTipLeavesNoToolTip)
{
    // A tool tip set to an empty text: the action's own tip is then empty,
    // and a strip button shows none.
    TestHostWindow window({ { "act.text", "Go" }, { "act.status", "S" } });
    ZorvanAction *action = window.addNamedAction("act");
    WidgetStrip strip;
    // The icon is set before the button exists, so this is the case of a button with a picture;
    // its text must still be "Go".
    action->setIconSet(QIcon(QPixmap(16, 16)));
    action->addTo(&strip);
    ASSERT_EQ(action->toolButtons().size(), 1);
    EXPECT_TRUE(action->toolButtons().first()->toolTip().isEmpty());
    EXPECT_EQ(action->toolButtons().first()->text(), "Go");
}

TEST(ZorvanAction, NoKeysGiveEmptyTexts)
{
    TestHostWindow window;
    ZorvanAction *action = window.addNamedAction("nothing");
    // Without table entries the texts stay empty instead of showing the name or the lookup key.
    EXPECT_TRUE(action->text().isEmpty());
    EXPECT_TRUE(action->menuTextTemplate().isEmpty());
    EXPECT_TRUE(action->badge().isEmpty());
    EXPECT_TRUE(action->accel().isEmpty());
    // The action is listed even though it has no badge text.
    EXPECT_TRUE(isBadged(action));
}

TEST(ZorvanAction, StripButtonsFollowTheAction)
{
    TestHostWindow window;
    // The last argument makes the action checkable, which setOn and the button's checked state
    // below need.
    ZorvanAction action("Run", QIcon(), "&Run", QKeySequence(), &window, "run", true);
    WidgetStrip strip;
    EXPECT_TRUE(action.addTo(&strip)); // no icon: text beside the icon
    ASSERT_EQ(action.toolButtons().size(), 1);
    QToolButton *button = action.toolButtons().first();
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button->text(), "Run");
    action.setOn(true);
    EXPECT_TRUE(button->isChecked());
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isChecked()); // shown on only while enabled
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // The button was made before this icon, so the change has to be passed on to buttons that
    // already exist.
    action.setIconSet(ZorvanAction::iconFromPixmap(picture));
    EXPECT_FALSE(button->icon().isNull());
    // A button may be deleted by someone other than the action. The action must then forget it, or
    // its list would keep a dangling pointer.
    delete button;
    EXPECT_TRUE(action.toolButtons().isEmpty());
}

TEST(ZorvanAction, IconFromSmallPixmapHasThreeSizes)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    const QIcon icon = ZorvanAction::iconFromPixmap(picture);
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(22, 22)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    const QImage framed = icon.pixmap(QSize(22, 22)).toImage();
    // In the 22-pixel size the picture starts at (4, 4) on a transparent ground. Centring it would
    // give (22 - 16) / 2 = 3, so these two pixels pin the offset exactly.
    EXPECT_EQ(framed.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(framed.pixelColor(4, 4), QColor(Qt::blue));
}

// A catalogue picture on a big tool button is its own 32-pixel drawing, not
// the 16-pixel one blown up pixel by pixel.
TEST(ZorvanAction, BigIconOfACataloguePictureIsDrawnLarge)
{
    // The copy shares its data with the catalogue's pixmap, and largeVariant must still recognise
    // it.
    const QPixmap picture = *buildingPixmap();
    ASSERT_EQ(picture.size(), QSize(16, 16));
    const QPixmap *large = PictureStore::largeVariant(picture);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->size(), QSize(32, 32));
    // QImage comparison also looks at the format, so both sides are brought to ARGB32 before their
    // pixels are compared.
    const QImage shown = ZorvanAction::iconFromPixmap(picture).pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              large->toImage().convertToFormat(QImage::Format_ARGB32));
    const QImage blownUp = picture.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(shown.convertToFormat(QImage::Format_ARGB32), blownUp);
    // The right size is not enough: a pixmap from outside the catalogue has no large drawing.
    QPixmap foreign(16, 16);
    foreign.fill(Qt::green);
    EXPECT_EQ(PictureStore::largeVariant(foreign), nullptr);
}

TEST(ZorvanAction, MenuBarGetsAButton)
{
    TestHostWindow window;
    ZorvanAction action("Go", QIcon(), "&Go", QKeySequence(), &window, "go");
    QSignalSpy activated(&action, &Q3Action::activated);
    EXPECT_TRUE(action.addTo(window.menuBar()));
    ASSERT_EQ(action.toolButtons().size(), 1);
    action.toolButtons().first()->click();
    EXPECT_EQ(activated.count(), 1);
    action.setEnabled(false);
    // A direct call must respect the disabled state as well, so the count stays at the one click.
    action.activate();
    EXPECT_EQ(activated.count(), 1);
}

TEST(ZorvanAction, AlternateKeySetTwiceLeavesOneItemAndFires)
{
    TestHostWindow window;
    ZorvanAction action("Go", QIcon(), "&Go", QKeySequence(), &window, "go");
    QSignalSpy activated(&action, &Q3Action::activated);
    action.setAlternateAccel(QKeySequence("Ctrl+Alt+G"));
    action.setAlternateAccel(QKeySequence("Ctrl+Alt+H"));
    auto *accel = qobject_cast<Q3Accel *>(ZorvanAction::alternateAccelerator());
    ASSERT_TRUE(accel);
    // The second key must replace the first inside the accelerator. Two items would let the old
    // key go on firing the action.
    EXPECT_EQ(accel->count(), 1);
    // Shortcuts no longer in force may still be children of the window, so the enabled one is
    // looked for and its key checked afterwards.
    QShortcut *live = nullptr;
    for (QShortcut *shortcut : window.findChildren<QShortcut *>())
        if (shortcut->isEnabled())
            live = shortcut;
    ASSERT_TRUE(live);
    EXPECT_EQ(live->key(), QKeySequence("Ctrl+Alt+H"));
    // Emitting the signal stands in for the key press, which would need an active window.
    emit live->activated();
    EXPECT_EQ(activated.count(), 1);
}

TEST(ZorvanAction, AlternateAcceleratorIsRemadeAfterItsParentWent)
{
    ZorvanAction survivor("Go", QIcon(), "&Go", QKeySequence(), nullptr, "go");
    {
        TestHostWindow window;
        // Declared after the window, so it is destroyed first and leaves the window's children. In
        // the other order the window would try to delete an object on the stack.
        ZorvanAction first("A", QIcon(), "&A", QKeySequence(), &window, "a");
        first.setAlternateAccel(QKeySequence("Ctrl+Alt+A"));
        EXPECT_TRUE(ZorvanAction::alternateAccelerator());
    }
    // The accelerator went with the window, and the static function must report that as null, not
    // return the old address.
    EXPECT_FALSE(ZorvanAction::alternateAccelerator());
    TestHostWindow window;
    survivor.setParent(&window);
    survivor.setAlternateAccel(QKeySequence("Ctrl+Alt+B")); // used to crash
    EXPECT_TRUE(ZorvanAction::alternateAccelerator());
    // The window is declared later and so dies before the survivor. Without this line it would
    // delete the survivor, which lives on the stack.
    survivor.setParent(nullptr);
}

// A checkable action toggles once on every way in: its alternate key and a
// direct activation toggle it, its own checkable button toggles it through
// the button, and a menu's choice through the menu entry.
TEST(ZorvanAction, ToggleActionTogglesOnceOnEveryWayIn)
{
    TestHostWindow window;
    ZorvanAction action("Wrap", QIcon(), "&Wrap", QKeySequence(), &window, "wrap", true);
    QSignalSpy toggled(&action, &Q3Action::toggled);
    QSignalSpy activated(&action, &Q3Action::activated);

    // Two activations turn the state on and off again, and each must emit both signals once, which
    // gives two of each.
    action.activate();
    EXPECT_TRUE(action.isOn());
    action.activate();
    EXPECT_FALSE(action.isOn());
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(activated.count(), 2);

    action.setAlternateAccel(QKeySequence("Ctrl+Alt+W"));
    QShortcut *live = nullptr;
    for (QShortcut *shortcut : window.findChildren<QShortcut *>())
        if (shortcut->isEnabled() && shortcut->key() == QKeySequence("Ctrl+Alt+W"))
            live = shortcut;
    ASSERT_TRUE(live);
    emit live->activated();
    EXPECT_TRUE(action.isOn());

    EXPECT_TRUE(action.addTo(window.menuBar()));
    ASSERT_EQ(action.toolButtons().size(), 1);
    QToolButton *button = action.toolButtons().first();
    ASSERT_TRUE(button->isCheckable());
    // The action is on at this point. If the click turned over both the button and the action
    // separately, the two would cancel out and the action would still be on.
    button->click();
    EXPECT_FALSE(action.isOn());
    EXPECT_FALSE(button->isChecked());

    action.setEnabled(false);
    action.activate();
    EXPECT_FALSE(action.isOn());
}

// A command's tip, when none is set, is its text without the mnemonic marks:
// each '&' goes unless another follows it.
struct ZorvanactionTipCase
{
    const char *name;
    const char *text;
    const char *tip;
};

class MnemonicTip : public testing::TestWithParam<ZorvanactionTipCase>
{
};

TEST_P(MnemonicTip, TheTipIsTheTextWithoutItsMarks)
{
    // The rows hold UTF-8 bytes, so a Latin-1 conversion would spoil "Überprüfen".
    const QString text = QString::fromUtf8(GetParam().text);
    ZorvanAction action(text, QIcon(), text, QKeySequence(), nullptr, "tipped");
    EXPECT_EQ(action.toolTip(), QString::fromUtf8(GetParam().tip));
    // The tip is not fixed at construction: as long as none is set, it follows a later text.
    action.setText(QStringLiteral("&Other"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Other"));
}

// The rule looks one character ahead and does not work in pairs. In "&&&x" the first two marks are
// each followed by another and stay, and the third is followed by x and goes, which leaves "&&x".
// In "Fish && Chips" the first stays and the second goes.
INSTANTIATE_TEST_SUITE_P(
    Texts, MnemonicTip,
    testing::Values(ZorvanactionTipCase { "Plain", "Build", "Build" },
                    ZorvanactionTipCase { "Marked", "&Build", "Build" },
                    ZorvanactionTipCase { "MarkInside", "Save A&ll", "Save All" },
                    ZorvanactionTipCase { "Doubled", "Fish && Chips", "Fish & Chips" },
                    ZorvanactionTipCase { "MarkedAndDoubled", "&Save && Exit", "Save & Exit" },
                    ZorvanactionTipCase { "Tripled", "&&&x", "&&x" },
                    ZorvanactionTipCase { "MarkAtTheEnd", "Go&", "Go" },
                    ZorvanactionTipCase { "NotLatin", "&Überprüfen", "Überprüfen" }),
    [](const auto &info) { return std::string(info.param.name); });
