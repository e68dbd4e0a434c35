// Renders the pickers offscreen into build/artifacts: colour swatches, grid,
// button with its drop-down and the palette strips, a date selector showing
// three months, the font dialog and the font combo's list with its recent
// block; checks a few painted colours.
#include "gui/colorpickers.h"
#include "gui/dateselector.h"
#include "gui/fontcombo.h"
#include "gui/fontdialog.h"
#include "gui/fontlistitem.h"
#include "gui/qt3/q3listbox.h"
#include "common/testsupport.h"

#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

QString artifactPath(const QString &name)
{
    const QString dir = testsupport::binaryDir() + "/artifacts";
    // mkpath() also succeeds when the directory is there already, so the tests can run in any
    // order.
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// The fonts the pictures are made with, installed with the build's
// dependencies; a machine without them still gets the pictures.
QStringList dejaVuFamilies()
{
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        if (family.startsWith(QLatin1String("DejaVu")))
            families << family;
    }
    // mid() takes six families at most, and fewer when the machine has fewer; the font combo test
    // needs two for its recent block.
    return families.isEmpty() ? QFontDatabase::families().mid(0, 6) : families;
}

TEST(Screenshots, ColourPickersAndDateSelector)
{
    // Lives on the stack and owns the widgets made below with new, which go with it.
    QWidget panel;
    panel.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    auto *layout = new QGridLayout(&panel);
    auto *swatch = new StaticColorToolButton(&panel, QColor(Qt::darkCyan));
    auto *grid = new ColorGrid(&panel);
    grid->setColor(QColor(Qt::red));
    auto *button = new ColorToolButton(&panel, QColor(Qt::blue));
    auto *strip = new PaletteStrip(&panel, "fills", 0, true);
    auto *huedStrip = new PaletteStrip(&panel, "hued fills", 1);
    auto *dates = new DateSelector(&panel, "dates", QDate(2024, 4, 1));
    dates->setDisplayPeriod(DateSelector::ThreeMonths);
    dates->setSelectedDate(QDate(2024, 5, 14));
    layout->addWidget(new QLabel(QStringLiteral("Swatch"), &panel), 0, 0);
    layout->addWidget(swatch, 0, 1, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Button"), &panel), 1, 0);
    layout->addWidget(button, 1, 1, Qt::AlignLeft);
    layout->addWidget(grid, 2, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(strip, 3, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(huedStrip, 4, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(dates, 0, 2, 5, 1);
    // Takes the larger of hint and minimum for each side: a hint of 600 by 400 gives 760 by 400.
    panel.resize(panel.sizeHint().expandedTo(QSize(760, 300)));
    panel.show();

    const QImage image = panel.grab().toImage();
    EXPECT_TRUE(image.save(artifactPath("colorpickers-dateselector.png")));
    // The centre is in the swatch's own coordinates and the image starts at the panel's corner, so
    // the point is mapped first. Image pixels match widget points at a device pixel ratio of 1.
    const QPoint swatchCentre = swatch->mapTo(&panel, swatch->rect().center());
    EXPECT_EQ(image.pixelColor(swatchCentre), QColor(Qt::darkCyan));
    EXPECT_EQ(dates->monthCount(), 3);

    QMenu *menu = button->menu();
    ASSERT_NE(menu, nullptr);
    // popup() returns at once, where exec() would wait for a choice before the grab. The point is
    // the button's lower left corner.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_TRUE(menu->grab().save(artifactPath("colorbutton-dropdown.png")));
    menu->close();
}

TEST(Screenshots, FontDialogAndFontComboList)
{
    FontDialog dialog(false);
    dialog.setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(artifactPath("fontdialog.png")));

    QWidget window;
    FontCombo combo(&window);
    combo.setFonts(dejaVuFamilies());
    // Picks two different fonts to fill the recent block; count() is read anew for the second
    // pick, so it follows any change the first made to the list.
    combo.fontActivated(combo.count() - 1);
    combo.fontActivated(combo.count() - 2);
    ASSERT_EQ(combo.recentFonts().size(), 2);
    combo.setGeometry(10, 10, 320, 24);
    window.resize(340, 44);
    window.show();
    combo.popup();
    Q3ListBox *list = combo.listBox();
    const QImage popup = list->grab().toImage();
    EXPECT_TRUE(popup.save(artifactPath("fontcombo-list.png")));
    EXPECT_TRUE(combo.grab().save(artifactPath("fontcombo.png")));

    // The double line under the recent block, in the palette's mid colour.
    const int frame = list->frameWidth();
    // The last pixel row of the second recent entry: with a frame of 1 and rows of 20, say, 1 + 40
    // - 1 = 40, and the upper line is two higher at 38.
    const int below = frame + 2 * FontListItem::RowHeight - 1;
    const QColor mid = list->palette().color(QPalette::Mid);
    // Compares rgb() values, as QColor's own comparison also takes the colour model into account.
    EXPECT_EQ(popup.pixelColor(list->width() / 2, below).rgb(), mid.rgb());
    EXPECT_EQ(popup.pixelColor(list->width() / 2, below - 2).rgb(), mid.rgb());
    combo.hidePopup();
}

} // namespace
