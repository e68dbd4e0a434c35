/*
 * Drives a real editor with key, mouse, wheel, input method and drop events and checks its text,
 * caret, selection and rendered pixels. The fixture gives its tests a fresh 600 by 400 editor on
 * the same options, and puts back the static options, macro state and margin switch afterwards.
 * Its helpers change an option and apply it, render the editor to an image, and turn a buffer
 * position into a widget point for mouse events. The static language settings are not reset by the
 * fixture, so a test that fills them has to clear them itself.
 */
#include "editor/codeedit.h"
#include "editor/codeeditparser.h"
#include "editor/editorcolorscheme.h"
#include "editor/keyboardmacro.h"
#include "gui/zorvanpopupmenu.h"
#include "testparsers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using Pos = CodeEditBufferPosition;

// The options every test starts from: a pinned fixed font, margins and
// numbers on, no scroll margins, text drag and drop on.
CodeEditOptions testOptions()
{
    CodeEditOptions o;
    // The option holds a font as the text QFont::toString() writes, not as a QFont.
    o.editorFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10).toString();
    o.editorFontPitch = QStringLiteral("Fixed Pitch");
    o.showMargin = true;
    o.lineNumbering = 2;
    o.textDragAndDrop = true;
    o.insertCaretStyle = CodeEditOptions::VerticalCaret;
    return o;
}

// Drops into itself while its drag runs, as a real drag does.
class DroppingEdit : public CodeEdit
{
public:
    // In widget coordinates; a test sets it before the mouse press that starts the drag.
    QPoint dropAt;
    Qt::DropAction action = Qt::MoveAction;

protected:
    // Replaces the blocking drag with a single drop at dropAt, so the whole move is over when the
    // mouse press that started it returns.
    Qt::DropAction execTextDrag(QMimeData *data) override
    {
        QDropEvent drop(QPointF(dropAt), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton,
                        Qt::NoModifier);
        // The event offers both move and copy; this settles which one the drop handler sees, and
        // the same action is returned to the code that started the drag.
        drop.setDropAction(action);
        // The application only hands a drop to a widget during a drag of
        // its own; the handler takes it directly.
        dropEvent(&drop);
        // The data is owned here, as a real drag would own it. It may go only after dropEvent(),
        // because the event holds a plain pointer to it.
        delete data;
        return action;
    }
};

class CodeEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The options are static, so they are in place before the editor is constructed.
        CodeEdit::environmentOptions() = testOptions();
        edit = std::make_unique<DroppingEdit>();
        edit->resize(600, 400);
        edit->settingChanged();
    }
    void TearDown() override
    {
        // The editor goes first, so it never sees the shared state below being reset.
        edit.reset();
        CodeEdit::environmentOptions() = CodeEditOptions();
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
        CodeEditCore::setMarginsEnabled(false);
    }
    void setLines(int count, const QString &prefix = QStringLiteral("line "))
    {
        QStringList l;
        for (int i = 0; i < count; ++i)
            l << prefix + QString::number(i);
        edit->setText(l.join(QLatin1Char('\n')));
    }
    // Changes the shared options in place, keeping those the test does not touch, then tells the
    // editor under test about it.
    void apply(const std::function<void(CodeEditOptions &)> &change)
    {
        change(CodeEdit::environmentOptions());
        edit->settingChanged();
    }
    QImage render()
    {
        QImage image(edit->size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it is filled to make each pixel comparison
        // repeatable.
        image.fill(Qt::black);
        edit->render(&image);
        return image;
    }
    // The widget point over a buffer position, in the middle of its cell.
    QPoint pointOf(Pos p)
    {
        const int x = edit->gutterWidth() + edit->columnX(edit->core().displayPosition(p));
        return {x + edit->charWidth() / 2 - edit->charWidth() / 2 + 1,
                (p.line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2};
    }
    std::unique_ptr<DroppingEdit> edit;
};

// ---------------------------------------------------------------------------
// Keys

TEST_F(CodeEditTest, CtrlUpAndDownScrollTheTextTheOtherWayRound)
{
    setLines(100);
    edit->setTopLine(10);
    edit->setCaret({12, 0});
    QTest::keyClick(edit.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(edit->topLine(), 9);
    QTest::keyClick(edit.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(edit->topLine(), 10);
}

// A repeat count reaches the key-mapped command that follows it, and goes
// with that command.
TEST_F(CodeEditTest, RepeatCountRunsTheNextKeyCommandThatManyTimes)
{
    // Forty characters leave room for 32 steps to the right without reaching the end of the line.
    edit->setText(QString(40, QLatin1Char('x')));
    edit->setCaret({0, 0});
    edit->setArgument3();
    QTest::keyClick(edit.get(), Qt::Key_2);
    EXPECT_EQ(edit->text(), QString(40, QLatin1Char('x'))); // the digit extended the count
    // The count was 3 and the digit 2 extended it: 3 * 10 + 2 = 32.
    EXPECT_EQ(edit->core().argument(), 32);
    QTest::keyClick(edit.get(), Qt::Key_Right);
    EXPECT_EQ(edit->caret(), Pos(0, 32));
    EXPECT_EQ(edit->core().argument(), 0);
    // The count was used up by the first Right, so this one moves a single column, from 32 to 33.
    QTest::keyClick(edit.get(), Qt::Key_Right);
    EXPECT_EQ(edit->caret(), Pos(0, 33));

    // A command that takes no count still ends it.
    edit->setArgument4();
    QTest::keyClick(edit.get(), Qt::Key_Home);
    EXPECT_EQ(edit->core().argument(), 0);
    // Home left the caret at column 0; a count of 4 still in force would take it to column 4
    // instead of 1.
    QTest::keyClick(edit.get(), Qt::Key_Right);
    EXPECT_EQ(edit->caret(), Pos(0, 1));
}

TEST_F(CodeEditTest, CtrlShiftSpaceTypesAMiddleDot)
{
    edit->setText(QString());
    QTest::keyClick(edit.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QString(QChar(0x00B7)));
}

// One key press: the text that arrives with it, and whether the editor should type that text or
// leave the event for others.
struct PassedKeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *text;
    bool typed;
};

class KeyPassing : public CodeEditTest, public ::testing::WithParamInterface<PassedKeyCase>
{
};

TEST_P(KeyPassing, UnboundCtrlOrAltKeysGoOnAndAltGrTypes)
{
    const PassedKeyCase &c = GetParam();
    edit->setText(QString());
    // The event is built by hand because the test needs to read its accepted flag afterwards,
    // which QTest::keyClick() does not give back. An event left unaccepted is what lets a shortcut
    // elsewhere act on it.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
    QApplication::sendEvent(edit.get(), &press);
    EXPECT_EQ(press.isAccepted(), c.typed);
    EXPECT_EQ(edit->text(), c.typed ? QString::fromUtf8(c.text) : QString());
}

// AltGr can arrive as Ctrl and Alt together, so that pair with a printable character has to type,
// while Ctrl or Alt alone must not.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPassing,
    ::testing::Values(PassedKeyCase{"CtrlLetter", Qt::Key_Q, Qt::ControlModifier, "\x11", false},
                      PassedKeyCase{"AltLetter", Qt::Key_F, Qt::AltModifier, "f", false},
                      PassedKeyCase{"AltGrCharacter", Qt::Key_At,
                                    Qt::ControlModifier | Qt::AltModifier, "@", true},
                      PassedKeyCase{"PlainLetter", Qt::Key_A, Qt::NoModifier, "a", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeEditTest, TabSizeStaysBetweenItsLimits)
{
    // Thirty steps are more than the whole range from 2 to 16, so each loop runs into its limit.
    // Setting the size directly has a lower floor: 0 becomes 1.
    for (int i = 0; i < 30; ++i)
        edit->increaseTabSize();
    EXPECT_EQ(edit->tabSize(), 16);
    for (int i = 0; i < 30; ++i)
        edit->decreaseTabSize();
    EXPECT_EQ(edit->tabSize(), 2);
    edit->setTabSize(0);
    EXPECT_EQ(edit->tabSize(), 1);
}

TEST_F(CodeEditTest, RecordedKeysPlayBackOnAnotherEditor)
{
    const QString text = QStringLiteral("xyz\nuvw");
    edit->setText(text);
    edit->setCaret({0, 2});
    keyboardMacroState = KeyboardMacroRecording;
    QTest::keyClick(edit.get(), Qt::Key_A);
    QTest::keyClick(edit.get(), Qt::Key_Left);
    QTest::keyClick(edit.get(), Qt::Key_Down);
    keyboardMacroState = KeyboardMacroIdle;
    ASSERT_EQ(keyboardMacroSteps.size(), 3);
    EXPECT_EQ(keyboardMacroSteps.at(0).code, 132);
    // A typed character carries its text in the step; the caret moves carry none.
    EXPECT_EQ(keyboardMacroSteps.at(0).text, QStringLiteral("a"));
    EXPECT_EQ(keyboardMacroSteps.at(1).code, 48);
    EXPECT_TRUE(keyboardMacroSteps.at(1).text.isEmpty());
    EXPECT_EQ(keyboardMacroSteps.at(2).code, 62);

    // A step of a command this editor lacks is skipped.
    keyboardMacroSteps.insert(1, {116, QString()});
    CodeEdit second;
    second.resize(600, 400);
    second.setText(text);
    second.setCaret({0, 2});
    second.playKeyboardMacro();
    EXPECT_EQ(second.text(), edit->text());
    EXPECT_EQ(second.caret(), edit->caret());
}

TEST_F(CodeEditTest, AsciiBufferMarksOtherCharacters)
{
    edit->setText(QStringLiteral("a\u00e9b\nc"));
    int length = 0;
    char *buffer = edit->toAsciiBuffer(&length);
    ASSERT_NE(buffer, nullptr);
    // "a?b", a break, "c" and a break make six characters: the last line gets a break too, and the
    // closing null is not counted.
    EXPECT_EQ(length, 6);
    EXPECT_STREQ(buffer, "a?b\nc\n");
    // The buffer belongs to the caller and is released with free(), not delete[].
    std::free(buffer);
}

// ---------------------------------------------------------------------------
// Rendering

struct GutterCase
{
    const char *name;
    int lines;
    int digits;
};

class GutterDigits : public CodeEditTest, public ::testing::WithParamInterface<GutterCase>
{
};

TEST_P(GutterDigits, WidensWithTheLineCountAndStaysOutOfTheIcons)
{
    const GutterCase &c = GetParam();
    setLines(c.lines, QStringLiteral("x"));
    // The expected width is the icon column, one digit width for each digit of the line count, and
    // 5 pixels. The tolerance of one pixel per digit allows for rounding in the measured width.
    const int digit = QFontMetrics(QFont(edit->font().family(), 9))
                          .horizontalAdvance(QLatin1Char('0'));
    EXPECT_NEAR(edit->gutterWidth(), CodeEdit::iconColumnWidth + c.digits * digit + 5, c.digits);
    // The last line's number is drawn right of the icon column.
    edit->setTopLine(c.lines - 1);
    // The last line is scrolled to the top row, so its number, the widest, is drawn in the rows of
    // pixels tested below.
    edit->setCaret({c.lines - 1, 0});
    const QImage image = render();
    const QRgb button = edit->palette().color(QPalette::Button).rgb();
    // Numbers end 5 pixels before the margin's edge, and the widest starts
    // where the icon column ends: not one pixel of the icon column is drawn.
    for (int x = 0; x < CodeEdit::iconColumnWidth; ++x) {
        // An assertion rather than an expectation, so a failure reports the first wrong pixel and
        // stops instead of listing hundreds.
        for (int y = 0; y < edit->lineHeight(); ++y)
            ASSERT_EQ(image.pixel(x, y), button) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Render, GutterDigits,
                         ::testing::Values(GutterCase{"NineHundredNinetyNine", 999, 3},
                                           GutterCase{"OneThousand", 1000, 4},
                                           GutterCase{"HundredThousand", 100000, 6}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeEditTest, WithoutTheMarginBookmarkedLinesAreFilled)
{
    apply([](CodeEditOptions &o) { o.showMargin = false; });
    setLines(5);
    EXPECT_EQ(edit->gutterWidth(), 0);
    CodeEditLine *line = edit->buffer().getLine(1);
    // The bookmark is added to the flags the line already has.
    line->setFlags(line->flags() | CodeEditLine::Bookmark);
    const QImage image = render();
    // The middle of the second row. At x = 300 the point is well past the short text, so it shows
    // the row's fill; the same point one row lower must not be filled.
    const int y = edit->lineHeight() + edit->lineHeight() / 2;
    EXPECT_EQ(QColor(image.pixel(300, y)), QColor(QStringLiteral("#00FFFF")));
    EXPECT_NE(QColor(image.pixel(300, y + edit->lineHeight())), QColor(QStringLiteral("#00FFFF")));
}

TEST_F(CodeEditTest, TabAdvancesToTheNextStopAndShowsAsAGuillemet)
{
    apply([](CodeEditOptions &o) { o.showWhitespace = true; });
    edit->setTabSize(4);
    edit->setText(QStringLiteral("abc\tx"));
    // With a tab size of 4, a tab at column 3 reaches the stop at column 4. It is one cell wide,
    // which is why a single guillemet takes its place in the shown line.
    EXPECT_EQ(edit->core().displayPosition({0, 4}).column, 4);
    EXPECT_EQ(edit->columnX({0, 4}), 4 * edit->charWidth());
    const QString *shown = edit->buffer().colouredLine(0, 4, true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, QStringLiteral("abc\u00BBx"));
}

TEST_F(CodeEditTest, ShadedSkippedTextTakesTheOpacity)
{
    apply([](CodeEditOptions &o) {
        o.shadeSkippedRanges = true;
        o.skippedRangeOpacity = 40;
    });
    // 40 percent of 255 is 102. With shading off the text is fully opaque, whatever the
    // percentage.
    EXPECT_EQ(edit->skippedTextAlpha(), 102);
    apply([](CodeEditOptions &o) { o.shadeSkippedRanges = false; });
    EXPECT_EQ(edit->skippedTextAlpha(), 255);
}

TEST_F(CodeEditTest, ProportionalFontClickOnTheRightHalfGoesAfterTheCharacter)
{
    apply([](CodeEditOptions &o) {
        o.editorFont = QFont(QStringLiteral("DejaVu Sans"), 12).toString();
        o.editorFontPitch = QStringLiteral("Proportional");
    });
    // If the pitch option had not taken effect, the checks below would run on a fixed font and
    // prove nothing about proportional ones.
    ASSERT_FALSE(edit->fixedPitch());
    edit->setText(QStringLiteral("Wii"));
    const QFontMetrics metrics(edit->fontVariant(0));
    const int w = metrics.horizontalAdvance(QLatin1Char('W'));
    const int gutter = edit->gutterWidth();
    const int y = edit->lineHeight() / 2;
    // A quarter of the way into the W is nearer its left edge and gives column 0; three quarters
    // is nearer its right edge and gives column 1.
    EXPECT_EQ(edit->positionAt({gutter + w / 4, y}).column, 0);
    EXPECT_EQ(edit->positionAt({gutter + w * 3 / 4, y}).column, 1);
    EXPECT_EQ(edit->columnX({0, 1}), w);
}

TEST_F(CodeEditTest, SelectionIsPaintedInTheSchemeColour)
{
    setLines(3);
    edit->setSelection({0, 0}, {0, 4});
    const QImage image = render();
    // One pixel into the second cell, inside the selected columns 0 to 4. The row is scanned from
    // top to bottom because part of this pixel column may be covered by the character itself.
    const int x = edit->gutterWidth() + edit->charWidth() + 1;
    const QColor selection = currentColorScheme().style(EditorColorScheme::Selection).foreground;
    bool found = false;
    for (int y = 0; y < edit->lineHeight() && !found; ++y)
        found = QColor(image.pixel(x, y)) == selection;
    EXPECT_TRUE(found);
}

TEST_F(CodeEditTest, OneTypedCharacterRepaintsOnlyItsRowAndABreakEveryRowBelow)
{
    setLines(20);
    edit->show();
    // A hidden widget gets no paint events, so the editor is shown. The first paint and the
    // caret's move are processed before the spy is installed, which keeps them out of its region.
    QApplication::processEvents();
    edit->setCaret({3, 2});
    QApplication::processEvents();

    struct RegionSpy : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Regions are added up because one update may arrive as several paint events.
            // Returning false lets the editor go on and paint.
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } spy;
    edit->installEventFilter(&spy);
    edit->core().typeText(QStringLiteral("x"));
    QApplication::processEvents();
    const int h = edit->lineHeight();
    EXPECT_EQ(spy.painted.boundingRect(), QRect(0, 3 * h, edit->viewRect().width(), h));

    // Starts from nothing again, so that the row painted for the typed character does not count
    // toward the line break.
    spy.painted = QRegion();
    edit->core().insertText(edit->caret(), QStringLiteral("\n"));
    QApplication::processEvents();
    const QRect r = spy.painted.boundingRect();
    EXPECT_EQ(r.top(), 3 * h);
    // The right side is the first pixel of the last visible row, so the repaint has to reach into
    // that row but need not end at an exact pixel.
    EXPECT_GE(r.bottom(), (edit->visibleLines() - 1) * h);
    edit->removeEventFilter(&spy);
}

// ---------------------------------------------------------------------------
// Mouse and wheel

TEST_F(CodeEditTest, DoubleClickOnASpaceSelectsTheLineAndDraggingAddsLines)
{
    edit->setText(QStringLiteral("ab cd\nef gh\nij kl\nmn op"));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(pointOf({1, 2})), QPointF(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.get(), &twice);
    EXPECT_EQ(edit->core().selectionFirst(), Pos(1, 0));
    EXPECT_EQ(edit->core().selectionLast(), Pos(2, 0));
    // A move names no button as its cause; the held left button is in the second argument, and
    // that is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(pointOf({2, 1})), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.get(), &move);
    EXPECT_EQ(edit->core().selectionFirst(), Pos(1, 0));
    EXPECT_EQ(edit->core().selectionLast(), Pos(3, 0));
    QTest::mouseRelease(edit.get(), Qt::LeftButton, Qt::NoModifier, pointOf({2, 1}));
    EXPECT_EQ(edit->dragState(), CodeEdit::NoDrag);
}

TEST_F(CodeEditTest, HighResolutionWheelScrollsALineForEachThirdOfANotch)
{
    setLines(100);
    // A full notch is 120 units, so at three lines a notch each line takes 40. Every event here is
    // exactly one line's worth, which leaves no remainder.
    QApplication::setWheelScrollLines(3);
    for (int i = 1; i <= 3; ++i) {
        QWheelEvent wheel(QPointF(100, 100), QPointF(), QPoint(), QPoint(0, -40), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit.get(), &wheel);
        EXPECT_EQ(edit->topLine(), i);
    }
    EXPECT_EQ(edit->wheelRemainder(), 0);
}

TEST_F(CodeEditTest, CtrlWheelWithoutTheOptionIsPassedOn)
{
    setLines(100);
    // A full notch up with Ctrl held, while the options leave text sizing by wheel at its default.
    // The unaccepted event is what allows a parent widget to handle it.
    QWheelEvent wheel(QPointF(100, 100), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit.get(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(CodeEditTest, TextSizeStaysBetweenSixAndThirtySix)
{
    // Fifty steps exceed the range from 6 to 36 points, so both loops end at a limit wherever the
    // size started.
    for (int i = 0; i < 50; ++i)
        edit->decreaseTextSize();
    EXPECT_EQ(edit->font().pointSize(), 6);
    for (int i = 0; i < 50; ++i)
        edit->increaseTextSize();
    EXPECT_EQ(edit->font().pointSize(), 36);
    EXPECT_TRUE(edit->textSizeOverridden());
    // A settings change of the font leaves the user's size alone.
    edit->settingChanged();
    EXPECT_EQ(edit->font().pointSize(), 36);
    edit->restoreTextSize();
    EXPECT_FALSE(edit->textSizeOverridden());
}

TEST_F(CodeEditTest, DropInsideTheSelectionOnlyClearsIt)
{
    edit->setText(QStringLiteral("abcdef\nghijkl"));
    edit->setSelection({0, 1}, {0, 5});
    edit->dropAt = pointOf({0, 3});
    // The press lands at column 2, inside the selection from 1 to 5, and so starts the drag; the
    // drop at column 3 is inside it as well. The text must stay as it was.
    QTest::mousePress(edit.get(), Qt::LeftButton, Qt::NoModifier, pointOf({0, 2}));
    EXPECT_EQ(edit->text(), QStringLiteral("abcdef\nghijkl"));
    EXPECT_FALSE(edit->selecting());
}

// The drop position is given in the text as it stands before the move; the result is the whole
// text after it.
struct DropCase
{
    const char *name;
    Pos first, last, drop;
    const char *result;
};

class DropMove : public CodeEditTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(DropMove, LandsWhereTheMousePointedInTheRemainingText)
{
    const DropCase &c = GetParam();
    edit->setText(QStringLiteral("abcdef\nghijkl\nmnopqr"));
    edit->setSelection(c.first, c.last);
    // Read before the drag, since these positions cover other text once the move is done.
    const QString moved = edit->core().buffer().text(c.first, c.last);
    edit->dropAt = pointOf(c.drop);
    QTest::mousePress(edit.get(), Qt::LeftButton, Qt::NoModifier, pointOf(c.first));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.result));
    // The dropped text ends selected.
    EXPECT_EQ(edit->core().buffer().text(edit->core().selectionFirst(), edit->core().selectionLast()),
              moved);
}

INSTANTIATE_TEST_SUITE_P(
    Drop, DropMove,
    ::testing::Values(
        DropCase{"OneLineToALaterColumn", {0, 1}, {0, 3}, {0, 5}, "adebcf\nghijkl\nmnopqr"},
        DropCase{"AfterAMultiLineSelectionOnItsLastLine", {0, 2}, {1, 3}, {1, 5},
                 "abjkcdef\nghil\nmnopqr"},
        DropCase{"OnALaterLine", {0, 2}, {1, 3}, {2, 1}, "abjkl\nmcdef\nghinopqr"},
        DropCase{"BeforeTheSelection", {1, 2}, {1, 4}, {0, 1}, "aijbcdef\nghkl\nmnopqr"},
        // Whole lines dropped at the start of a line move as lines.
        DropCase{"WholeLineUp", {1, 0}, {2, 0}, {0, 0}, "ghijkl\nabcdef\nmnopqr"},
        DropCase{"WholeLineDown", {0, 0}, {1, 0}, {2, 0}, "ghijkl\nabcdef\nmnopqr"},
        DropCase{"WholeLineJustAfterItself", {0, 0}, {1, 0}, {1, 0}, "abcdef\nghijkl\nmnopqr"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(CodeEditTest, LanguageRecordFollowsTheExtension)
{
    CodeEditLanguageSettings c;
    // A size of 0 in the record reaches the editor as 1, the floor that setTabSize() also keeps.
    c.tabSize = 0;
    c.columnGuides = QStringLiteral("4;8");
    CodeEdit::languageSettings()[CodeEditLanguageSettings::CFamily] = c;
    edit->setText(QStringLiteral("abcdef"));
    // The upper-case extension shows that case does not matter when the record is chosen.
    edit->setFileName(QStringLiteral("/src/Main.CPP"));
    EXPECT_EQ(edit->tabSize(), 1);
    EXPECT_EQ(edit->columnGuides(), (QList<int> {4, 8}));
    edit->setCaret({0, 6});
    // The first toggle adds a guide at the caret's column, 6, at the end of the list, and writes
    // the list back with commas although it was read with a semicolon. The second toggle finds 6
    // there and removes it.
    edit->toggleColumnGuide();
    EXPECT_EQ(CodeEdit::languageSettings()[CodeEditLanguageSettings::CFamily].columnGuides,
              QStringLiteral("4,8,6"));
    edit->toggleColumnGuide();
    EXPECT_EQ(edit->columnGuides(), (QList<int> {4, 8}));
    // The map is static and TearDown leaves it alone, so the record would otherwise reach later
    // tests.
    CodeEdit::languageSettings().clear();
}

TEST_F(CodeEditTest, CtrlClickWithoutACommandSelectsTheWordAndAMissingActionActsAsNone)
{
    edit->setText(QStringLiteral("alpha beta"));
    // The editor has no action of this name, so the click falls back to selecting the word. Column
    // 7 lies inside "beta", which starts at column 6.
    apply([](CodeEditOptions &o) { o.ctrlLeftClickAction = QStringLiteral("Find Help"); });
    QTest::mouseClick(edit.get(), Qt::LeftButton, Qt::ControlModifier, pointOf({0, 7}));
    EXPECT_EQ(edit->getCaretWordOrSelection(), QStringLiteral("beta"));
    EXPECT_TRUE(edit->selecting());
}

TEST_F(CodeEditTest, ClickCommandsOpenTheGoToMenusWhereTheClickWas)
{
    edit->setText(QStringLiteral("alpha beta"));
    // Pairs the command text an option holds with the editor method that returns the menu it
    // should open.
    struct Row
    {
        const char *command;
        ZorvanPopupMenu *(CodeEdit::*menu)();
    };
    for (const Row &row : {Row {"Go To Method", &CodeEdit::gotoFunctionMenu},
                           Row {"Go To Include", &CodeEdit::includeFilesMenu}}) {
        apply([&](CodeEditOptions &o) { o.altLeftClickAction = QString::fromLatin1(row.command); });
        QTest::mouseClick(edit.get(), Qt::LeftButton, Qt::AltModifier, pointOf({0, 7}));
        // unique_ptr has no ->* operator, so the call through the member pointer needs the plain
        // pointer.
        ZorvanPopupMenu *menu = (edit.get()->*row.menu)();
        EXPECT_TRUE(menu->isVisible()) << row.command;
        EXPECT_EQ(edit->caret(), Pos(0, 7)) << row.command;
        // Hiding the menu and moving the caret away makes the next row prove its own click, not
        // the state this one left.
        menu->hide();
        edit->setCaret({0, 0});
    }
}

TEST_F(CodeEditTest, RightClickMovesTheCaret)
{
    edit->setText(QStringLiteral("alpha beta"));
    QTest::mouseClick(edit.get(), Qt::RightButton, Qt::NoModifier, pointOf({0, 3}));
    EXPECT_EQ(edit->caret(), Pos(0, 3));
}

TEST_F(CodeEditTest, InputMethodCommitIsTypedAndQueriesAnswerTheCaretLine)
{
    edit->setText(QStringLiteral("ab"));
    edit->setCaret({0, 1});
    // The preedit text is empty, so the commit string alone changes the buffer. It goes in at
    // column 1 and leaves the caret behind it, at 2.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(edit.get(), &commit);
    EXPECT_EQ(edit->text(), QStringLiteral("a\u00e9b"));
    EXPECT_EQ(edit->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a\u00e9b"));
    EXPECT_EQ(edit->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
}

} // namespace

namespace {

TEST(CodeEditDeletion, DeferredDeleteWaitsWhileHeld)
{
    // QPointer becomes null when the editor is destroyed, which is how the test can tell without
    // touching freed memory.
    QPointer<CodeEdit> edit = new CodeEdit;
    CodeEdit::editorDeletionHold = 1;
    edit->deleteLater();
    // No event loop is running here, so the deferred delete is delivered by hand. While the hold
    // is set, the editor has to survive it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(edit.isNull());
    CodeEdit::editorDeletionHold = 0;
    // The delete was posted again; a turn of the event loop runs it.
    QTest::qWait(20);
    EXPECT_TRUE(edit.isNull());
    // Does nothing when the test passed, since the pointer is null by then; after a failure it
    // frees the editor.
    delete edit.data();
}

TEST(CodeEditList, EditorsJoinAndLeaveTheListAndTheCurrentOne)
{
    auto edit = std::make_unique<CodeEdit>();
    EXPECT_TRUE(CodeEdit::openEditors().contains(edit.get()));
    CodeEdit::setCurrentCodeEdit(edit.get());
    // Kept only to compare addresses after the editor is gone; it must not be dereferenced from
    // then on.
    CodeEdit *raw = edit.get();
    edit.reset();
    EXPECT_FALSE(CodeEdit::openEditors().contains(raw));
    EXPECT_EQ(CodeEdit::currentCodeEdit(), nullptr);
}

} // namespace

namespace {

TEST_F(CodeEditTest, ErrorMarkShowsInTheIconColumnOnlyWithItsOption)
{
    setLines(5);
    CodeEditLine *line = edit->buffer().getLine(2);
    line->setFlags(line->flags() | CodeEditLine::ErrorMark);
    // Renders afresh on each call and counts the pixels of row 2 that differ from the gutter's
    // background. The mark is set before both calls, so only the option can explain a change in
    // the count.
    auto iconPixels = [this] {
        const QImage image = render();
        const QRgb button = edit->palette().color(QPalette::Button).rgb();
        int count = 0;
        for (int x = 0; x < CodeEdit::iconColumnWidth - 4; ++x) {
            for (int y = 2 * edit->lineHeight(); y < 3 * edit->lineHeight(); ++y)
                count += image.pixel(x, y) != button;
        }
        return count;
    };
    EXPECT_EQ(iconPixels(), 0);
    apply([](CodeEditOptions &o) { o.showDiagnosticIcons = true; });
    EXPECT_GT(iconPixels(), 0);
}

TEST_F(CodeEditTest, ExecutionLineIsFilledWithItsSchemeColour)
{
    setLines(5);
    edit->setExecutionLine(1);
    const QImage image = render();
    const QColor fill = currentColorScheme().style(EditorColorScheme::ExecutionLine).foreground;
    // The middle of row 1, with x = 400 far to the right of its short text, so the pixel shows the
    // line's fill and not a character.
    EXPECT_EQ(QColor(image.pixel(400, edit->lineHeight() + edit->lineHeight() / 2)), fill);
}

} // namespace
