// Renders the property grid offscreen at a small and a large size into
// build/artifacts, so that its look can be checked by eye.
#include "common/testsupport.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "gui/qt3/q3header.h"
#include "projectfixture.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using testsupport::ProjectFixture;

// One run of the test. The width and height are for the default font and are scaled before use,
// and the name ends up in both the image file and the test's name.
struct ShotCase
{
    const char *name;
    int width;
    int height;
};

class GridScreenshots : public ::testing::TestWithParam<ShotCase>
{
};

TEST_P(GridScreenshots, ShowBadgesGridLinesAndNone)
{
    const ShotCase &c = GetParam();
    ProjectFixture project;
    PropertyValueList values;
    // Makes a property class and appends its value as seen from Debug. A null own or common text
    // stores nothing in Debug or Common, which is how the rows below get their different states.
    // The class is returned because rows are later looked up by class.
    const auto add = [&](const char *name, const char *group, int type, const char *own,
                         const char *common) {
        PropertyClass *cls = project.host.newClass(QString::fromLatin1(name), type);
        cls->setShortText(QString::fromLatin1(name));
        cls->setGroup(QString::fromLatin1(group));
        if (own)
            ProjectHost::setValue(project.project, QStringLiteral("Debug"), cls,
                                  QString::fromLatin1(own));
        if (common)
            ProjectHost::setValue(project.project, QStringLiteral("Common"), cls,
                                  QString::fromLatin1(common));
        values.append(new ProjectPropertyValue(cls, QStringLiteral("Debug"), project.project));
        return cls;
    };
    // Has a text in Debug and another in Common, so its tag must report both "modified" and
    // "inherits".
    PropertyClass *defines = add("Preprocessor Definitions", "Preprocessor",
                                 PropertyClass::AccumulatingList, "DEBUG", "BOARD=1");
    add("Include Directories", "Preprocessor", PropertyClass::AccumulatingList, nullptr,
        "include");
    add("Optimization Level", "Code Generation", PropertyClass::Text, "Level 1", nullptr);
    // Stored in neither configuration, so this row has to show the none state.
    PropertyClass *none = add("Linker Script", "Linker", PropertyClass::Text, nullptr, nullptr);
    // The same text as a value that is not a project's: no badge.
    PropertyClass plain(QStringLiteral("plain"), QString(), QStringLiteral("Preprocessor"),
                        QStringLiteral("Plain Definitions"), QString(), QString(),
                        PropertyClass::Text);
    values.append(new SimplePropertyValue(&plain, QStringLiteral("DEBUG")));

    PropertyListView view;
    // The size at the default font, kept in proportion to the view's font.
    const QSize size = testsupport::sizeForFont(QSize(c.width, c.height), view.font());
    view.resize(size);
    view.setColumnWidth(0, size.width() / 2);
    view.setColumnWidth(1, size.width() / 2);
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    view.show();
    // The viewport is grabbed, not the whole view, because row rectangles are used below directly
    // as pixel positions in this image.
    const QImage image = view.viewport()->grab().toImage();
    const QString dir = testsupport::binaryDir() + "/artifacts";
    // QImage::save() does not create directories, so the path must exist first. The small case
    // then writes propertygrid-small.png.
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QStringLiteral("/propertygrid-%1.png").arg(c.name)));

    EXPECT_EQ(view.itemForClass(defines)->tag(1, 0), QStringLiteral("modified;inherits"));
    EXPECT_TRUE(view.itemForClass(none)->showsNone());
    // A grid line runs along the bottom of each property row.
    const QRect row = view.itemRect(view.itemForClass(defines));
    // Stops here, since an invalid rectangle would send the pixel reads to meaningless positions.
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(image.pixelColor(row.left() + 2, row.bottom()), QColor(224, 224, 224));
    // The badge fills part of the value column that the same text alone
    // leaves blank.
    const int valueLeft = view.header()->sectionPos(1);
    const QColor base = view.palette().color(QPalette::Base);
    // Counts the pixels in a row's value column that differ from the base colour. The loop ends
    // before rect.bottom(), the last pixel line of a QRect, so the grid line is not counted. The
    // right edge is clipped to the image, as pixelColor() needs a position inside it.
    const auto inked = [&](const QRect &rect) {
        int count = 0;
        for (int y = rect.top(); y < rect.bottom(); ++y)
            for (int x = valueLeft + 1; x < std::min(image.width(), rect.right()); ++x)
                count += image.pixelColor(x, y) != base ? 1 : 0;
        return count;
    };
    const QRect plainRow = view.itemRect(view.itemForClass(&plain));
    ASSERT_TRUE(plainRow.isValid());
    // The margin keeps small drawing differences from passing as a badge: if the plain row has 150
    // inked pixels, the other needs at least 251.
    EXPECT_GT(inked(row), inked(plainRow) + 100);
}

INSTANTIATE_TEST_SUITE_P(PropertyListView, GridScreenshots,
                         ::testing::Values(ShotCase { "small", 360, 200 },
                                           ShotCase { "large", 960, 600 }),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
