// The package manager as a user first sees it, grabbed offscreen into
// build/artifacts: a catalogue of six packages from four companies in the
// dialog's default size, checked on the picture.
#include "packagelisttestsupport.h"

#include "common/picturechecks.h"
#include "gui/qt3/q3header.h"
#include "packages/packagemanagercompanylogolistviewitem.h"
#include "packages/packagemanagerdialog.h"
#include "packages/packagemanagerpackageswidget.h"

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QTest>

using namespace packagetest;

namespace {

class PackageManagerShot : public PackageListFixture
{
protected:
    void SetUp() override
    {
        PackageListFixture::SetUp();
        system->fetchOnRefreshOption()->setValue(QStringLiteral("No"));
        system->askToCheckOption()->setValue(QStringLiteral("No"));
        // The list measures its columns when it is made: pin the font first.
        savedFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        load({ { QStringLiteral("kestrel_kernel"), QStringLiteral("Kestrel RTOS Kernel Library Package"),
                 QStringLiteral("Halvorsen Cloud Services"), {}, QStringLiteral("10.4.3"),
                 QStringLiteral("type=\"library\"") },
               { QStringLiteral("kestrel_tcp"), QStringLiteral("Kestrel RTOS TCP/IP Library Package"),
                 QStringLiteral("Halvorsen Cloud Services"), {}, QStringLiteral("3.1.0"),
                 QStringLiteral("type=\"library\"") },
               { QStringLiteral("acme_k64_board"), QStringLiteral("Acme Nucleo-K64 Evaluation Board Support Package"),
                 QStringLiteral("Acme Semiconductor"), QStringLiteral("1.0"), QStringLiteral("1.1"),
                 QStringLiteral("type=\"board\"") },
               { QStringLiteral("acme_k64_cpu"), QStringLiteral("Acme K64 CPU Support Package"),
                 QStringLiteral("Acme Semiconductor"), QStringLiteral("2.0"), QStringLiteral("2.0"),
                 QStringLiteral("type=\"cpu\"") },
               { QStringLiteral("morvec_lpc"), QStringLiteral("Morvec LPC1768 CPU Support Package"),
                 QStringLiteral("Morvec Microcontroller"), {}, QStringLiteral("1.2"),
                 QStringLiteral("type=\"cpu\"") },
               { QStringLiteral("cmsis"), QStringLiteral("CMSIS 5 CMSIS-Core Support Package"), {}, {},
                 QStringLiteral("5.9.0"), QStringLiteral("type=\"core\"") } });
    }
    void TearDown() override
    {
        QApplication::setFont(savedFont);
        PackageListFixture::TearDown();
    }
    QFont savedFont;
};

} // namespace

// Every package of the catalogue shows in the list with its title whole, each
// company's name is shown whole, the other columns are not cut, and the
// dialog shows how to go on (Next, enabled once a package is marked).
TEST_F(PackageManagerShot, SixPackagesOfFourCompaniesShowWholeWithAWayForward)
{
    PackageManagerDialog dialog;
    dialog.resize(800, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    PackageManagerListView *list = dialog.listView();
    ASSERT_EQ(list->packageItems().size(), 6);
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("packagemanager-six-packages.png"))));

    const QRect viewport = testsupport::rectIn(list->viewport(), &dialog);
    const QColor base = list->palette().color(QPalette::Base);
    const QFontMetrics metrics(list->font());
    const auto cellOf = [&](const Q3ListViewItem *item, int column) {
        const QRect row = list->itemRect(item);
        int left = viewport.left() + list->header()->sectionPos(column) - list->contentsX();
        if (column == 0)
            left += list->treeStepSize() * (item->depth() + (list->rootIsDecorated() ? 1 : 0));
        return QRect(left, viewport.top() + row.top(),
                     viewport.left() + list->header()->sectionPos(column) - list->contentsX()
                             + list->header()->sectionSize(column) - left,
                     row.height());
    };

    // All six rows are inside the list's visible area.
    for (const PackageManagerListViewItem *item : list->packageItems()) {
        const QRect row = list->itemRect(item);
        EXPECT_TRUE(row.isValid() && list->viewport()->rect().contains(row))
                << item->package()->name.toStdString() << " is not shown whole: row " << row.top() << ".."
                << row.bottom() << " of a viewport " << list->viewport()->height() << " high";
    }
    // Each cell's text is drawn whole and clear of its column's right edge.
    for (const PackageManagerListViewItem *item : list->packageItems()) {
        for (int column = 0; column < list->columns(); ++column) {
            const QRect cell = cellOf(item, column);
            if (!list->viewport()->rect().contains(list->itemRect(item)))
                continue;
            const testsupport::TextInCell drawn
                    = testsupport::textInCell(image, cell.adjusted(0, 1, 0, -1), item->text(column), metrics, base);
            EXPECT_TRUE(drawn.whole && drawn.clearOfRightEdge)
                    << item->text(column).toStdString() << " in column " << column << ": " << drawn.inkWidth
                    << " of " << drawn.textWidth << " pixels drawn";
        }
    }
    EXPECT_EQ(testsupport::narrowColumns(list).join(QLatin1Char('|')), QString());

    // Each company's group row shows the company whole, in a row of modest height.
    int groups = 0;
    for (Q3ListViewItem *top = list->firstChild(); top; top = top->nextSibling()) {
        auto *group = dynamic_cast<PackageManagerCompanyLogoListViewItem *>(top);
        ASSERT_NE(group, nullptr);
        ++groups;
        EXPECT_LE(group->height(), 4 * metrics.height()) << group->text(0).toStdString();
        const QRect row = list->itemRect(group);
        ASSERT_TRUE(row.isValid()) << group->text(0).toStdString();
        const QRect cell(viewport.left(), viewport.top() + row.top(), list->header()->sectionSize(0), row.height());
        const QRect ink = testsupport::inkBounds(image, cell, base);
        ASSERT_FALSE(ink.isEmpty()) << group->text(0).toStdString();
        EXPECT_LT(ink.right(), cell.right() - 1) << group->text(0).toStdString() << " runs into its column's edge";
        // The name is drawn (as a label, or beside a shipped picture) whole.
        EXPECT_GE(ink.width(), metrics.horizontalAdvance(group->text(0)))
                << group->text(0).toStdString() << " is cut or not named";
    }
    EXPECT_EQ(groups, 4);

    // Next stands in the button row (disabled until a package is marked),
    // its text drawn.
    QPushButton *next = dialog.nextButton();
    ASSERT_TRUE(next->isVisible());
    EXPECT_FALSE(next->isEnabled());
    const QRect nextRect = testsupport::rectIn(next, &dialog);
    EXPECT_TRUE(image.rect().contains(nextRect));
    EXPECT_GT(testsupport::inkCount(image, nextRect.adjusted(6, 4, -6, -4),
                                    image.pixelColor(nextRect.center().x(), nextRect.top() + 5), 24),
              20);
    list->markForInstall({ list->findPackageItem(QStringLiteral("kestrel_kernel")) });
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->isEnabled());
    list->cancelActions({ list->findPackageItem(QStringLiteral("kestrel_kernel")) });
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(next->isEnabled());
}
