/*
 * Checks the about dialog in two ways: the text that aboutText builds from the installation's
 * settings and the tool-chain versions passed to it, and the laid-out dialog in several font
 * sizes. The variant rows write to the one shared InstallationConfig, so a guard object empties
 * the values when a row ends. The layout rows show a real dialog and compare the places of its
 * text and button.
 */
#include "common/dialogfit.h"
#include "foundation/installationconfig.h"
#include "foundation/productidentity.h"
#include "mainwindow/aboutdialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Sets the installation's variant settings for one test.
struct VariantSettings
{
    VariantSettings(const char *caption, const char *version)
    {
        InstallationConfig::instance().setValue("variant-caption", caption);
        InstallationConfig::instance().setValue("variant-version", version);
    }
    // Runs also when a failed ASSERT leaves the test early, so a row's values do not reach the
    // tests after it.
    ~VariantSettings()
    {
        InstallationConfig::instance().setValue("variant-caption", QString());
        InstallationConfig::instance().setValue("variant-version", QString());
    }
};

struct VariantCase
{
    const char *name;
    const char *caption;
    const char *version;
    const char *line; // what follows the release line, up to the platform
};

class AboutVariant : public ::testing::TestWithParam<VariantCase>
{
};

TEST_P(AboutVariant, LineAfterTheRelease)
{
    const VariantCase &c = GetParam();
    VariantSettings variant(c.caption, c.version);
    const QString text = AboutDialog::aboutText("12.2", "14.0");
    const QString release = QString::fromUtf8(buildNumber()) + QStringLiteral("<br/>");
    const qsizetype start = text.indexOf(release);
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf(QStringLiteral("Linux "), start);
    // Holds even without a variant line: the search starts at the release line, whose own length
    // puts the platform line further on.
    ASSERT_GT(end, start);
    // The slice between the release line's break and the platform line is the variant line alone,
    // or nothing.
    EXPECT_EQ(text.mid(start + release.size(), end - start - release.size()), c.line);
}

// A version counts only beside a caption: 7.1 alone gives an empty slice. The last row expects the
// caption's angle brackets escaped, so they are read as characters.
INSTANTIATE_TEST_SUITE_P(
    Rows, AboutVariant,
    ::testing::Values(VariantCase { "NoCaptionHidesVersion", "", "7.1", "" },
                      VariantCase { "CaptionAlone", "Evaluation", "", "Evaluation<br/>" },
                      VariantCase { "CaptionAndVersion", "Evaluation", "7.1",
                                    "Evaluation 7.1<br/>" },
                      VariantCase { "CaptionShownNotMarkup", "<b>Lab</b>", "",
                                    "&lt;b&gt;Lab&lt;/b&gt;<br/>" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AboutDialog, ToolChainParagraphsOnlyWithTheirVersions)
{
    const QString both = AboutDialog::aboutText("12.2", "14.0");
    EXPECT_TRUE(both.contains("<br/><br/>GCC/BINUTILS: built using the GNU ARM Embedded "
                              "Toolchain version 12.2 source distribution"));
    EXPECT_TRUE(both.endsWith("<br/><br/>Clang/LLVM: built using the version 14.0 source distribution"));
    const QString noGcc = AboutDialog::aboutText(QString(), "14.0");
    EXPECT_FALSE(noGcc.contains("GCC"));
    EXPECT_TRUE(noGcc.contains("Clang/LLVM"));
    EXPECT_FALSE(AboutDialog::aboutText("12.2", QString()).contains("Clang"));
}

#if defined(__x86_64__)
TEST(AboutDialog, PlatformLineAndOk)
{
    EXPECT_TRUE(AboutDialog::aboutText().contains("<br/>Linux x64<br/>"));
    AboutDialog dialog;
    EXPECT_EQ(dialog.objectName(), "AboutDialog");
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.textLabel()->text().startsWith(QString::fromUtf8(productTitle())));
    EXPECT_TRUE(dialog.okButton()->isDefault());
    // The dialog was never shown or executed; the click alone has to accept it.
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
#endif

// The box in the machine's font and in a large one: the whole text shows,
// to its last paragraph, in the white block over the banner's left part,
// above the OK button, and all of it within the banner.
class AboutDialogFont : public ::testing::TestWithParam<int>
{
};

TEST_P(AboutDialogFont, ShowsItsWholeTextOverTheBanner)
{
    // Set before the dialog is made, so that the dialog is built with the row's font size.
    testsupport::ApplicationFontSize font(GetParam());
    AboutDialog dialog;
    dialog.show();
    QCoreApplication::processEvents();
    const QLabel *text = dialog.textLabel();
    const QPushButton *ok = dialog.okButton();
    EXPECT_EQ(text->font().pointSize(), QApplication::font().pointSize());
    // A wrapped text needs more height the narrower it is, so the height needed at the label's
    // actual width is compared with the height it got.
    EXPECT_LE(text->heightForWidth(text->width()), text->height())
            << "the text's last paragraph is cut";
    EXPECT_EQ(testsupport::cutTexts(&dialog), QStringList());
    // Two pixels on each side do not count as inside, so a widget touching the dialog's edge
    // fails.
    const QRect inside = dialog.rect().adjusted(2, 2, -2, -2);
    EXPECT_TRUE(inside.contains(text->geometry())) << "the text leaves the banner";
    EXPECT_TRUE(inside.contains(ok->geometry())) << "OK leaves the banner";
    EXPECT_LT(text->geometry().bottom(), ok->y());
    EXPECT_LT(text->geometry().right(), ok->x());
    // The banner's proportions: the text block on its left half, the button
    // at its lower right.
    EXPECT_LT(text->geometry().right(), dialog.width() * 2 / 3);
    // In a dialog 600 wide the text has to end before 400 and the button has to begin beyond it.
    EXPECT_GT(ok->x(), dialog.width() * 2 / 3);
    EXPECT_GT(ok->y(), dialog.height() * 3 / 4);
    testsupport::saveDialogPicture(&dialog, QStringLiteral("about-%1pt").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Fonts, AboutDialogFont,
                         ::testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

} // namespace
