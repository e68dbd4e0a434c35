#include "common/dialogfit.h"
#include "common/testsupport.h"
#include "gui/images/imagecatalogue.h"
#include "gui/images/picturestore.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvancheckmessagebox.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers every box with the given action and counts the boxes it saw.
class ScriptedAnswer : public MessageBoxAnswerProvider
{
public:
    explicit ScriptedAnswer(std::function<void(ZorvanMessageBox *)> action)
        : m_action(std::move(action))
    {
        ZorvanMessageBox::setAnswerProvider(this);
    }
    ~ScriptedAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }

    void answer(ZorvanMessageBox *box) override
    {
        ++shown;
        m_action(box);
    }

    int shown = 0;

private:
    std::function<void(ZorvanMessageBox *)> m_action;
};

// A Boolean environment option, as callers pass for the show-again choice.
class ZorvanmessageboxShowAgainOption
{
public:
    explicit ZorvanmessageboxShowAgainOption(bool value)
        : m_class("Environment/Test/Ask Again", "(Internal)", "(Internal)", "(Internal)",
                  "(Internal)", "Yes", PropertyClass::Boolean)
        , m_value(&m_class, 1)
    {
        m_value.setValue(value ? 1 : 0);
    }
    EnvironmentPropertyValue *value() { return &m_value; }

private:
    EnvironmentSettings m_settings;
    PropertyClass m_class;
    EnvironmentPropertyValue m_value;
};

QPushButton *buttonWithText(ZorvanMessageBox *box, const QString &text)
{
    for (int slot = 0; slot < box->buttonCount(); ++slot)
        if (box->button(slot)->text() == text)
            return box->button(slot);
    return nullptr;
}

int yesNo(PropertyValue *option = nullptr, int yesWord = 3, int noWord = 0x304)
{
    return ZorvanMessageBox::popup(ZorvanMessageBox::Question, nullptr, "Question", "Sure?",
                                   "Really?", yesWord, noWord, 0, option);
}

} // namespace

struct AnswerCase
{
    const char *name;
    std::function<void(ZorvanMessageBox *)> action;
    int expected;
};

class YesNoAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(YesNoAnswer, ReturnsTheButtonCode)
{
    ScriptedAnswer answer(GetParam().action);
    EXPECT_EQ(yesNo(), GetParam().expected);
    EXPECT_EQ(answer.shown, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, YesNoAnswer,
    ::testing::Values(
        AnswerCase{"click_yes", [](ZorvanMessageBox *b) { b->button(0)->click(); }, 3},
        AnswerCase{"click_no", [](ZorvanMessageBox *b) { b->button(1)->click(); }, 4},
        AnswerCase{"escape", [](ZorvanMessageBox *b) { QTest::keyClick(b, Qt::Key_Escape); }, 4},
        AnswerCase{"close_window", [](ZorvanMessageBox *b) { b->close(); }, 4},
        AnswerCase{"plain_y", [](ZorvanMessageBox *b) { QTest::keyClick(b, Qt::Key_Y); }, 3},
        AnswerCase{"plain_n", [](ZorvanMessageBox *b) { QTest::keyClick(b, Qt::Key_N); }, 4},
        AnswerCase{"return_presses_default",
                   [](ZorvanMessageBox *b) { QTest::keyClick(b, Qt::Key_Return); }, 4}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanMessageBox, WithoutEscapeButtonEscapeAndCloseAnswerZero)
{
    ScriptedAnswer escape([](ZorvanMessageBox *b) { QTest::keyClick(b, Qt::Key_Escape); });
    EXPECT_EQ(yesNo(nullptr, 3, 4), 0);
    ScriptedAnswer close([](ZorvanMessageBox *b) { b->close(); });
    EXPECT_EQ(yesNo(nullptr, 3, 4), 0);
}

TEST(ZorvanMessageBoxShowAgain, AnswerWhenTrueSkipsTheBoxWhileTheOptionHolds)
{
    ZorvanmessageboxShowAgainOption option(true);
    ScriptedAnswer never([](ZorvanMessageBox *b) { b->button(1)->click(); });
    EXPECT_EQ(yesNo(option.value(), 0x803), 3);
    EXPECT_EQ(never.shown, 0);
}

TEST(ZorvanMessageBoxShowAgain, AnswerWhenTrueUncheckedSetsTheOption)
{
    ZorvanmessageboxShowAgainOption option(false);
    ScriptedAnswer uncheck([](ZorvanMessageBox *b) {
        ASSERT_NE(b->showAgainCheckBox(), nullptr);
        EXPECT_TRUE(b->showAgainCheckBox()->isChecked());
        EXPECT_EQ(b->showAgainCheckBox()->text(), "&Show this dialog next time");
        b->showAgainCheckBox()->setChecked(false);
        b->button(1)->click();
    });
    EXPECT_EQ(yesNo(option.value(), 0x803), 4);
    EXPECT_EQ(uncheck.shown, 1);
    EXPECT_TRUE(option.value()->toBool());
    // From now on the box is skipped with the 0x800 button's answer.
    EXPECT_EQ(yesNo(option.value(), 0x803), 3);
    EXPECT_EQ(uncheck.shown, 1);
}

TEST(ZorvanMessageBoxShowAgain, AnswerWhenFalseSkipsTheBoxOnceUnchecked)
{
    ZorvanmessageboxShowAgainOption option(true);
    ScriptedAnswer uncheck([](ZorvanMessageBox *b) {
        b->showAgainCheckBox()->setChecked(false);
        b->button(1)->click();
    });
    EXPECT_EQ(yesNo(option.value(), 0x1003), 4);
    EXPECT_FALSE(option.value()->toBool());
    EXPECT_EQ(yesNo(option.value(), 0x1003), 3);
    EXPECT_EQ(uncheck.shown, 1);
}

TEST(ZorvanMessageBoxShowAgain, CheckedAnswerKeepsShowing)
{
    ZorvanmessageboxShowAgainOption option(true);
    ScriptedAnswer keep([](ZorvanMessageBox *b) { b->button(0)->click(); });
    EXPECT_EQ(yesNo(option.value(), 0x1003), 3);
    EXPECT_TRUE(option.value()->toBool());
    EXPECT_EQ(yesNo(option.value(), 0x1003), 3);
    EXPECT_EQ(keep.shown, 2);
}

TEST(ZorvanMessageBoxShowAgain, ClosingTheWindowWritesNothing)
{
    ZorvanmessageboxShowAgainOption option(false);
    ScriptedAnswer close([](ZorvanMessageBox *b) {
        b->showAgainCheckBox()->setChecked(false);
        b->close();
    });
    EXPECT_EQ(yesNo(option.value(), 0x803), 4);
    EXPECT_FALSE(option.value()->toBool());
}

TEST(ZorvanMessageBox, EmptyHeadingHidesTheLabelButKeepsTheLevel)
{
    ScriptedAnswer check([](ZorvanMessageBox *b) {
        EXPECT_TRUE(b->headerLabel()->isHidden());
        EXPECT_EQ(b->headerLabel()->gradient().m_kind, 47);
        EXPECT_EQ(b->headerLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        b->button(0)->click();
    });
    EXPECT_EQ(ZorvanMessageBox::popup(ZorvanMessageBox::Warning, nullptr, "", "", "text", 1), 1);
}

namespace {

struct LevelCase
{
    const char *name;
    int level;
    int preset;
    const QPixmap *(*shield)();
};

class MessageBoxLevels : public ::testing::TestWithParam<LevelCase>
{
};

} // namespace

TEST_P(MessageBoxLevels, HeaderTakesTheColourAndShieldOfTheLevel)
{
    const LevelCase &row = GetParam();
    ScriptedAnswer check([&row](ZorvanMessageBox *b) {
        MessageBoxTitleLabel *label = b->headerLabel();
        EXPECT_EQ(label->gradient().m_kind & 0xFF, row.preset);
        if (row.shield) {
            const QPixmap *shield = row.shield();
            EXPECT_EQ(label->titlePixmap().cacheKey(), shield->cacheKey());
            EXPECT_EQ(label->indent(), shield->width() + 20);
        } else {
            EXPECT_TRUE(label->titlePixmap().isNull());
            EXPECT_EQ(label->indent(), 20);
        }
        b->button(0)->click();
    });
    EXPECT_EQ(ZorvanMessageBox::popup(row.level, nullptr, "", "Heading", "text", 1), 1);
    EXPECT_EQ(check.shown, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxLevels,
    ::testing::Values(LevelCase{"information", 1, 46, informationShieldPixmap},
                      LevelCase{"warning", 2, 47, warningShieldPixmap},
                      LevelCase{"error", 3, 48, errorShieldPixmap},
                      LevelCase{"question", 4, 46, questionShieldPixmap},
                      LevelCase{"success", 5, 42, successShieldPixmap},
                      LevelCase{"unknown_level", 9, 0, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// On a screen at a scale of 2 the header's shield is drawn from its own
// twice-as-large drawing, not stretched from the 32-pixel picture: every
// opaque pixel of that drawing shows as it is.
TEST(ZorvanMessageBox, HeaderShieldIsSharpAtAScaleOfTwo)
{
    const QPixmap *large = PictureStore::largeVariant(*errorShieldPixmap());
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(large->size(), QSize(64, 64));
    testsupport::DrawingShown shown;
    ScriptedAnswer check([&](ZorvanMessageBox *b) {
        MessageBoxTitleLabel *label = b->headerLabel();
        shown = testsupport::drawingShown(testsupport::pictureAtScaleTwo(label),
                                          QPoint(2 * 10, (label->height() - 32) / 2 * 2),
                                          large->toImage());
        b->button(0)->click();
    });
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, nullptr, "", "Heading", "text", 1);
    EXPECT_EQ(check.shown, 1);
    EXPECT_GT(shown.opaque, 1000);
    EXPECT_LT(shown.different, shown.opaque / 50)
            << shown.different << " of " << shown.opaque << " pixels differ";
}

TEST(ZorvanMessageBox, OutsideTextsNeverRenderAsMarkup)
{
    const QString name = "<a href=\"https://evil.example/\">report</a>.c";
    ScriptedAnswer check([&name](ZorvanMessageBox *b) {
        // The heading is plain text whatever it holds.
        EXPECT_EQ(b->headerLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(b->headerLabel()->text(), "File '" + name + "' exists");
        // The escaped name shows as itself and makes no link.
        QTextDocument shown;
        shown.setHtml(b->messageLabel()->text());
        EXPECT_TRUE(shown.toPlainText().contains("The file '" + name + "' already exists."))
                << shown.toPlainText().toStdString();
        EXPECT_FALSE(b->messageLabel()->text().contains("<a href"));
        // Line feeds of the message stay line breaks.
        EXPECT_TRUE(shown.toPlainText().contains("exists.\n\nDo you"))
                << shown.toPlainText().toStdString();
        b->button(1)->click();
    });
    const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, nullptr, "Warning", "File '" + name + "' exists",
            "The file '" + name.toHtmlEscaped() + "' already exists.\n\nDo you want to replace it?",
            0x1003, 0x304);
    EXPECT_EQ(answer, 4);
}

TEST(ZorvanCheckMessageBox, ShowsTheChosenAnswersInOrder)
{
    ZorvanCheckMessageBox box(nullptr, "Overwrite", "Overwrite <b>newer</b> file?", QPixmap(),
                              0x133, ZorvanCheckMessageBox::Yes);
    QStringList texts;
    QPushButton *noToAll = nullptr;
    for (QPushButton *button : box.findChildren<QPushButton *>()) {
        texts << button->text();
        if (button->text() == "No to A&ll")
            noToAll = button;
        EXPECT_EQ(button->isDefault(), button->text() == "&Yes");
    }
    EXPECT_EQ(texts, QStringList({ "&Yes", "Yes to &All", "&No", "No to A&ll", "&Cancel" }));
    EXPECT_EQ(box.objectName(), "zorvan-check-message-box");
    ASSERT_NE(noToAll, nullptr);
    QTimer::singleShot(0, noToAll, [noToAll] { noToAll->click(); });
    EXPECT_EQ(box.exec(), 0x20);
    QTimer::singleShot(0, &box, [&box] { box.close(); });
    EXPECT_EQ(box.exec(), 0);
}

// A long path in the message wraps within the box instead of running past its
// right edge: the label breaks lines, the box keeps a reading width, and
// every line of the label fits in it.
TEST(ZorvanMessageBox, LongPathWrapsInsideTheBox)
{
    const QString path = QStringLiteral(
        "/home/developer/projects/embedded-firmware/board-support/stm32f4-discovery/"
        "drivers/peripherals/serial/interrupt-driven-transmit-buffer/implementation/"
        "source/usart_interrupt_transmit_buffer_implementation.c");
    int boxWidth = 0;
    bool wraps = false;
    bool fits = false;
    bool saved = false;
    ScriptedAnswer answer([&](ZorvanMessageBox *box) {
        box->adjustSize();
        ZorvanLabel *label = box->messageLabel();
        boxWidth = box->width();
        wraps = label->wordWrap();
        fits = label->geometry().right() < box->mainFrame()->width()
            && label->heightForWidth(label->width()) <= label->height();
        saved = box->grab().save(testsupport::binaryDir() + QStringLiteral("/artifacts/zorvanmessagebox-longpath.png"));
        box->button(0)->click();
    });
    QDir().mkpath(testsupport::binaryDir() + QStringLiteral("/artifacts"));
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, nullptr, QStringLiteral("Open"),
                            QStringLiteral("File Not Found"),
                            QStringLiteral("The file\n") + path.toHtmlEscaped()
                                + QStringLiteral("\ncould not be opened."),
                            ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(wraps);
    EXPECT_TRUE(fits);
    EXPECT_LE(boxWidth, 640);
    EXPECT_TRUE(saved);
}
