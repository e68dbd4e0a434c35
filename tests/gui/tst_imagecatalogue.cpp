/*
 * Checks the shared picture getters of the image catalogue against a table of their names, kinds
 * and sizes. The tests walk that table to check counts, sharing and sizes, and to draw a sheet of
 * the pictures. Some getters settle their look on the first call, so tests that need a fresh
 * process start this same executable again with a filter for one child test, steer it by
 * environment variables and read its output. The child tests skip themselves in an ordinary run.
 */
#include "gui/images/imagecatalogue.h"
#include "gui/images/svgiconengine.h"

#include "common/testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The values serve as indexes into the array of five counters in TableListsEveryGetterOnce, so a
// further kind needs a larger array there.
enum class Kind { Pixmap, Variant, ThreeSizes, ThreeSizesTwoSets, Svg };

// One row of the table. Either pixmap or icon is set and the other is null; the tests tell the two
// sorts apart by checking pixmap.
struct Getter
{
    const char *name;
    Kind kind;
    QSize size; // listed size of a pixmap; empty for icons
    // Holds the function and not its picture, so filling the table builds nothing. The child tests
    // depend on this, as they must control what happens before the first call.
    const QPixmap *(*pixmap)();
    const QIcon *(*icon)();
};

// The getter's own name becomes the text shown in failure messages and on the sheet, so the two
// cannot drift apart.
#define PIXMAP(n, w, h)                                                                            \
    Getter                                                                                         \
    {                                                                                              \
#n, Kind::Pixmap, QSize(w, h), &n, nullptr                                                 \
    }
// Same layout as PIXMAP, but the kind marks a picture that comes in a normal and a pale form.
#define VARIANT(n, w, h)                                                                           \
    Getter                                                                                         \
    {                                                                                              \
#n, Kind::Variant, QSize(w, h), &n, nullptr                                                \
    }
// Icons carry an empty size here, because their sizes are checked against a fixed list of 16, 22
// and 32.
#define THREE_SIZES(n)                                                                             \
    Getter                                                                                         \
    {                                                                                              \
#n, Kind::ThreeSizes, QSize(), nullptr, &n                                                 \
    }
// Checked for the same sizes as THREE_SIZES; the separate kind keeps the two groups apart in the
// counts.
#define THREE_SIZES_TWO_SETS(n)                                                                    \
    Getter                                                                                         \
    {                                                                                              \
#n, Kind::ThreeSizesTwoSets, QSize(), nullptr, &n                                          \
    }
// Marks an icon that is checked for its engine and for the sizes it renders, not for a list of
// stored sizes.
#define SVG_ICON(n)                                                                                \
    Getter                                                                                         \
    {                                                                                              \
#n, Kind::Svg, QSize(), nullptr, &n                                                        \
    }

// Every getter with its listed kind and size, as the catalogue documents them.
// clang-format off
const std::vector<Getter> &allGetters()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. A new getter needs a row here and new totals in TableListsEveryGetterOnce.
    static const std::vector<Getter> getters = {
    PIXMAP(localDiskPixmap, 16, 16),
    PIXMAP(networkDrivePixmap, 16, 16),
    PIXMAP(opticalDrivePixmap, 16, 16),
    PIXMAP(removableDiskPixmap, 16, 16),
    PIXMAP(checkSliderPartialPixmap, 26, 16),
    PIXMAP(checkSliderOffPixmap, 26, 16),
    PIXMAP(checkSliderOnPixmap, 26, 16),
    PIXMAP(lowPriorityPixmap, 16, 16),
    PIXMAP(collapsePixmap, 16, 16),
    PIXMAP(expandPixmap, 16, 16),
    PIXMAP(warningShieldPixmap, 32, 32),
    PIXMAP(questionShieldPixmap, 32, 32),
    PIXMAP(informationShieldPixmap, 32, 32),
    PIXMAP(successShieldPixmap, 32, 32),
    SVG_ICON(clearSearchIcon),
    PIXMAP(aboutBannerPixmap, 566, 350),
    PIXMAP(fileComparisonPixmap, 16, 16),
    PIXMAP(recentProjectPixmap, 16, 16),
    PIXMAP(binaryFilePixmap, 16, 16),
    PIXMAP(softwareUpdatePixmap, 16, 16),
    PIXMAP(buildingPixmap, 16, 16),
    PIXMAP(exitFullScreenPixmap, 16, 16),
    PIXMAP(messagePixmap, 16, 16),
    PIXMAP(taskDonePixmap, 20, 20),
    PIXMAP(busyFrame2Pixmap, 20, 20),
    PIXMAP(busyFrame3Pixmap, 20, 20),
    PIXMAP(busyFrame4Pixmap, 20, 20),
    PIXMAP(busyFrame1Pixmap, 20, 20),
    PIXMAP(taskFailedPixmap, 20, 20),
    SVG_ICON(copyIcon),
    PIXMAP(previousDisabledPixmap, 16, 16),
    PIXMAP(previousPixmap, 16, 16),
    PIXMAP(nextDisabledPixmap, 16, 16),
    PIXMAP(nextPixmap, 16, 16),
    VARIANT(codeLineMarkerPixmap, 7, 5),
    PIXMAP(keywordPixmap, 16, 16),
    VARIANT(executionPointPixmap, 10, 11),
    PIXMAP(completionOtherPixmap, 16, 16),
    PIXMAP(enumeratorPixmap, 16, 16),
    PIXMAP(typedefPixmap, 16, 16),
    THREE_SIZES(saveIcon),
    PIXMAP(docOutlineTrianglePixmap, 16, 16),
    PIXMAP(docOutlineSquarePixmap, 16, 16),
    PIXMAP(findFileGroupPixmap, 16, 10),
    PIXMAP(windowPixmap, 16, 16),
    PIXMAP(folderUpPixmap, 16, 16),
    PIXMAP(declinedPixmap, 16, 16),
    PIXMAP(matchCasePixmap, 16, 16),
    PIXMAP(matchWholeWordPixmap, 16, 16),
    PIXMAP(regularExpressionPixmap, 16, 16),
    PIXMAP(findPixmap, 18, 18),
    PIXMAP(alertPixmap, 16, 16),
    PIXMAP(boldPixmap, 16, 16),
    PIXMAP(italicPixmap, 16, 16),
    PIXMAP(underlinePixmap, 16, 16),
    PIXMAP(bulletListPixmap, 16, 16),
    PIXMAP(containerElementPixmap, 16, 16),
    PIXMAP(imagePixmap, 16, 16),
    PIXMAP(linkPixmap, 16, 16),
    PIXMAP(listItemPixmap, 16, 16),
    PIXMAP(numberedListPixmap, 16, 16),
    PIXMAP(paragraphPixmap, 16, 16),
    PIXMAP(tableCellPixmap, 16, 16),
    PIXMAP(tablePixmap, 16, 16),
    PIXMAP(tableRowPixmap, 16, 16),
    PIXMAP(preformattedPixmap, 16, 16),
    PIXMAP(tipPixmap, 16, 16),
    PIXMAP(macrosPixmap, 16, 16),
    PIXMAP(packagePixmap, 16, 16),
    PIXMAP(feedPixmap, 16, 16),
    PIXMAP(returnArrowPixmap, 16, 16),
    PIXMAP(bracesPixmap, 16, 16),
    PIXMAP(privateFunctionPixmap, 16, 16),
    PIXMAP(privateVariablePixmap, 16, 16),
    PIXMAP(protectedFunctionPixmap, 16, 16),
    PIXMAP(protectedVariablePixmap, 16, 16),
    PIXMAP(personPixmap, 16, 16),
    PIXMAP(clipboardPixmap, 16, 16),
    PIXMAP(completedPixmap, 16, 16),
    PIXMAP(commentPixmap, 16, 16),
    THREE_SIZES_TWO_SETS(deleteIcon),
    SVG_ICON(findPreviousIcon),
    SVG_ICON(findNextIcon),
    THREE_SIZES_TWO_SETS(nextDifferenceIcon),
    THREE_SIZES_TWO_SETS(previousDifferenceIcon),
    PIXMAP(binocularsPixmap, 16, 16),
    SVG_ICON(pasteIcon),
    PIXMAP(connectedFolderPixmap, 16, 16),
    PIXMAP(connectedFolderOpenPixmap, 16, 16),
    PIXMAP(assemblyFilePixmap, 16, 16),
    PIXMAP(newCFilePixmap, 32, 32),
    PIXMAP(newCppFilePixmap, 26, 32),
    PIXMAP(cFilePixmap, 16, 16),
    PIXMAP(cppFilePixmap, 16, 16),
    PIXMAP(headerFilePixmap, 16, 16),
    PIXMAP(includeFilePixmap, 16, 16),
    PIXMAP(targetDevicePixmap, 16, 16),
    PIXMAP(recentFilesPixmap, 16, 16),
    PIXMAP(lockedConfigurationPixmap, 16, 16),
    PIXMAP(linkedProjectPixmap, 16, 16),
    PIXMAP(libraryPixmap, 16, 16),
    PIXMAP(stagingPixmap, 16, 16),
    PIXMAP(specialFolderPixmap, 16, 16),
    PIXMAP(specialFolderOpenPixmap, 16, 16),
    PIXMAP(propertyListPixmap, 16, 16),
    PIXMAP(redMarkOverlayPixmap, 7, 7),
    PIXMAP(lockOverlayPixmap, 9, 9),
    PIXMAP(purpleMarkOverlayPixmap, 7, 7),
    PIXMAP(recentProjectsPixmap, 16, 16),
    PIXMAP(forwardDisabledPixmap, 24, 24),
    PIXMAP(forwardActivePixmap, 24, 24),
    PIXMAP(forwardPixmap, 24, 24),
    SVG_ICON(moveDownIcon),
    SVG_ICON(moveUpIcon),
    PIXMAP(cmakeProjectPixmap, 16, 16),
    PIXMAP(goToSourcePixmap, 16, 16),
    PIXMAP(checkedPixmap, 16, 16),
    PIXMAP(greenStatePixmap, 16, 16),
    PIXMAP(redStatePixmap, 16, 16),
    PIXMAP(greyStatePixmap, 16, 16),
    PIXMAP(yellowStatePixmap, 16, 16),
    PIXMAP(chipPixmap, 32, 32),
    PIXMAP(deleteAllWatchesPixmap, 16, 16),
    PIXMAP(exceptionPixmap, 16, 16),
    PIXMAP(localRedSymbolPixmap, 16, 16),
    PIXMAP(localFunctionSymbolPixmap, 16, 16),
    PIXMAP(localGreenSymbolPixmap, 16, 16),
    PIXMAP(localVariableSymbolPixmap, 16, 16),
    PIXMAP(redSymbolPixmap, 16, 16),
    PIXMAP(functionSymbolPixmap, 16, 16),
    PIXMAP(greenSymbolPixmap, 16, 16),
    PIXMAP(variableSymbolPixmap, 16, 16),
    PIXMAP(sectionSymbolPixmap, 16, 16),
    PIXMAP(displayArrayPixmap, 16, 16),
    PIXMAP(displayCharacterPixmap, 16, 16),
    PIXMAP(propertiesPixmap, 16, 16),
    PIXMAP(displayStringPixmap, 16, 16),
    PIXMAP(displayValuePixmap, 16, 16),
    SVG_ICON(refreshPeriodIcon),
    PIXMAP(breakpointGroupPixmap, 16, 16),
    THREE_SIZES_TWO_SETS(displayUnsignedIcon),
    THREE_SIZES_TWO_SETS(displayHexadecimalIcon),
    THREE_SIZES_TWO_SETS(displayBinaryIcon),
    THREE_SIZES_TWO_SETS(displayOctalIcon),
    THREE_SIZES_TWO_SETS(displayDecimalIcon),
    PIXMAP(extendFilePixmap, 16, 16),
    THREE_SIZES_TWO_SETS(goToLineIcon),
    THREE_SIZES_TWO_SETS(toggleTextHexIcon),
    PIXMAP(bookClosedPixmap, 16, 16),
    PIXMAP(bookOpenPixmap, 16, 16),
    PIXMAP(webDocumentPixmap, 16, 16),
    PIXMAP(helpDocumentPixmap, 16, 16),
    PIXMAP(helpPixmap, 14, 14),
    PIXMAP(pdfPixmap, 16, 16),
    PIXMAP(dynamicContentsPixmap, 16, 16),
    PIXMAP(vcsLocalChangePixmap, 16, 16),
    PIXMAP(vcsInRepositoryPixmap, 16, 16),
    PIXMAP(repositoryPixmap, 16, 16),
    PIXMAP(vcsBusyPixmap, 16, 16),
    PIXMAP(vcsUpdateAvailablePixmap, 16, 16),
    PIXMAP(minusPixmap, 16, 16),
    PIXMAP(plusPixmap, 16, 16),
    PIXMAP(removePixmap, 16, 16),
    PIXMAP(breakpointPixmap, 13, 13),
    PIXMAP(breakpointHollowPixmap, 13, 13),
    PIXMAP(breakpointUnknownPixmap, 13, 13),
    PIXMAP(blankPixmap, 16, 10),
    PIXMAP(elementPixmap, 16, 16),
    PIXMAP(textLinesPixmap, 16, 16),
    PIXMAP(favoritePixmap, 16, 16),
    VARIANT(collapsedBranchPixmap, 6, 9),
    VARIANT(expandedBranchPixmap, 6, 9),
    PIXMAP(folderPixmap, 16, 16),
    PIXMAP(openFolderPixmap, 16, 16),
    PIXMAP(documentPixmap, 16, 16),
    PIXMAP(webPagePixmap, 16, 16),
    PIXMAP(greenSquarePixmap, 16, 16),
    PIXMAP(greyDotPixmap, 16, 16),
    PIXMAP(headingPixmap, 16, 16),
    PIXMAP(computerPixmap, 16, 16),
    PIXMAP(monitorPixmap, 16, 16),
    PIXMAP(configurationPixmap, 16, 16),
    PIXMAP(vcsAddedPixmap, 9, 16),
    PIXMAP(vcsConflictPixmap, 9, 16),
    PIXMAP(vcsModifiedPixmap, 9, 16),
    PIXMAP(vcsNotControlledPixmap, 9, 16),
    PIXMAP(vcsRemovedPixmap, 9, 16),
    PIXMAP(vcsCleanPixmap, 9, 16),
    PIXMAP(vcsUnknownPixmap, 9, 16),
    PIXMAP(executablePixmap, 16, 16),
    PIXMAP(pinnedPixmap, 16, 16),
    PIXMAP(unpinnedPixmap, 16, 16),
    PIXMAP(oneStarPixmap, 80, 16),
    PIXMAP(twoStarsPixmap, 80, 16),
    PIXMAP(threeStarsPixmap, 80, 16),
    PIXMAP(fourStarsPixmap, 80, 16),
    PIXMAP(fiveStarsPixmap, 80, 16),
    PIXMAP(unratedPixmap, 80, 16),
    PIXMAP(errorPixmap, 16, 16),
    PIXMAP(infoPixmap, 16, 16),
    PIXMAP(warningPixmap, 16, 16),
    PIXMAP(solutionPixmap, 16, 16),
    PIXMAP(macroPixmap, 16, 16),
    PIXMAP(typePixmap, 16, 16),
    PIXMAP(functionPixmap, 16, 16),
    PIXMAP(variablePixmap, 16, 16),
    PIXMAP(highPriorityPixmap, 16, 16),
    PIXMAP(tracepointPixmap, 13, 13),
    PIXMAP(tracepointHollowPixmap, 13, 13),
    PIXMAP(tracepointUnknownPixmap, 13, 13),
    PIXMAP(backDisabledPixmap, 24, 24),
    PIXMAP(backActivePixmap, 24, 24),
    PIXMAP(backPixmap, 24, 24),
    PIXMAP(stopPixmap, 16, 16),
    PIXMAP(homePixmap, 16, 16),
    PIXMAP(errorShieldPixmap, 32, 32),
    SVG_ICON(optionsIcon),
    SVG_ICON(refreshIcon),
    };
    return getters;
}
// clang-format on

QString engineKey(const QIcon &icon)
{
    // QIcon does not give out its engine directly, but its stream form begins with the engine's
    // key. Writing the icon and reading back just the first string yields that key; a null icon
    // gives an empty one.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << icon;
    QDataStream in(bytes);
    QString key;
    in >> key;
    return key;
}

// Mean lightness of the opaque parts, to tell a pale variant from a normal one.
double meanLightness(const QImage &image)
{
    // Each pixel counts by its opacity. A solid pixel of lightness 200 and a half transparent one
    // of 100 give (200 + 50) / 1.5, about 167, so soft edges weigh little and clear areas nothing.
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            sum += c.lightness() * c.alphaF();
            weight += c.alphaF();
        }
    // A wholly transparent picture has no weight, and the test avoids dividing by zero.
    return weight > 0 ? sum / weight : 0;
}

} // namespace

TEST(ImageCatalogue, TableListsEveryGetterOnce)
{
    // The table and the catalogue's own constant are checked separately, so a change to just one
    // of them shows up. The counts by kind below add up to the same total: 193 + 4 + 1 + 10 + 10 =
    // 218.
    EXPECT_EQ(allGetters().size(), 218u);
    EXPECT_EQ(imageCatalogueSize, 218);
    QSet<QString> names;
    int counts[5] = {};
    for (const Getter &g : allGetters()) {
        // The set drops repeated names, so it reaches 218 only if no getter is listed twice.
        names.insert(QString::fromLatin1(g.name));
        ++counts[int(g.kind)];
    }
    EXPECT_EQ(names.size(), 218);
    EXPECT_EQ(counts[int(Kind::Pixmap)], 193);
    EXPECT_EQ(counts[int(Kind::Variant)], 4);
    EXPECT_EQ(counts[int(Kind::ThreeSizes)], 1);
    EXPECT_EQ(counts[int(Kind::ThreeSizesTwoSets)], 10);
    EXPECT_EQ(counts[int(Kind::Svg)], 10);
}

TEST(ImageCatalogue, EveryGetterIsSharedAndSized)
{
    // Holds plain addresses, so pixmaps and icons share one set and two getters that return the
    // same object are noticed.
    QSet<const void *> seen;
    for (const Getter &g : allGetters()) {
        SCOPED_TRACE(g.name);
        if (g.pixmap) {
            const QPixmap *first = g.pixmap();
            ASSERT_NE(first, nullptr);
            // A second call must hand back the same object, which shows that the picture is built
            // once and then shared.
            EXPECT_EQ(g.pixmap(), first);
            EXPECT_FALSE(first->isNull());
            EXPECT_EQ(first->size(), g.size);
            EXPECT_FALSE(seen.contains(first));
            seen.insert(first);
            // The remaining checks are for icons; g.icon is null in a pixmap row.
            continue;
        }
        const QIcon *first = g.icon();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(g.icon(), first);
        EXPECT_FALSE(seen.contains(first));
        seen.insert(first);
        if (g.kind == Kind::Svg) {
            EXPECT_EQ(engineKey(*first), QStringLiteral("SVGIconEngine"));
            EXPECT_EQ(first->pixmap(QSize(16, 16)).size(), QSize(16, 16));
            // The engine does not draw at 22: a request for that size yields the 16 pixel picture,
            // while 16 and 32 come as asked.
            EXPECT_EQ(first->pixmap(QSize(22, 22)).size(), QSize(16, 16));
            EXPECT_EQ(first->pixmap(QSize(32, 32)).size(), QSize(32, 32));
        } else {
            // Sorted by width before the comparison, so the order in which the icon reports its
            // sizes does not matter.
            QList<QSize> sizes = first->availableSizes(QIcon::Normal, QIcon::Off);
            std::sort(
                sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
            EXPECT_EQ(sizes, (QList<QSize> { { 16, 16 }, { 22, 22 }, { 32, 32 } }));
            // The icons hold pictures for the normal, off state alone and leave other looks to be
            // derived by QIcon.
            EXPECT_TRUE(first->availableSizes(QIcon::Disabled, QIcon::Off).isEmpty());
            EXPECT_TRUE(first->availableSizes(QIcon::Normal, QIcon::On).isEmpty());
        }
    }
}

TEST(ImageCatalogue, SvgIconsHaveTheirOwnSerials)
{
    // The serial number shows in the pixmap-cache key of every rendering.
    auto serialOf = [](const QIcon *icon) {
        // Rendering puts the pixmap into the cache under a key that holds the serial. No other
        // test here asks for a size of 27, so this entry belongs to this test.
        const QPixmap pm = icon->pixmap(QSize(27, 27));
        // The serial cannot be asked of the icon, so each one handed out so far is tried in turn
        // until its key leads to the pixmap just rendered.
        for (int serial = 0; serial < nextSvgIconSerial; ++serial) {
            QPixmap found;
            // Both numbers are written in hexadecimal. For 27 by 27 the second part is 6c0d8001,
            // so serial 10 gives "SVGIconEngine_a_6c0d8001". The layout must match the engine's
            // own key exactly, or nothing is found.
            const QString key = QStringLiteral("SVGIconEngine_%1_%2")
                                    .arg(serial, 0, 16)
                                    .arg((27ull << 26) + (27ull << 15) + 1, 0, 16);
            // Finding a key is not enough: equal cache keys show that the entry is the very pixmap
            // the icon returned and not the rendering of another icon.
            if (QPixmapCache::find(key, &found) && found.cacheKey() == pm.cacheKey())
                return serial;
        }
        // No serial matched. The caller's check for at least 0 turns this into a failure.
        return -1;
    };
    const int copy = serialOf(copyIcon());
    const int paste = serialOf(pasteIcon());
    EXPECT_GE(copy, 0);
    EXPECT_GE(paste, 0);
    EXPECT_NE(copy, paste);
    // Emptying the cache forces a new rendering. Finding it under the old serial shows that the
    // number belongs to the icon and not to the cache entry.
    QPixmapCache::clear();
    EXPECT_EQ(serialOf(copyIcon()), copy) << "the same icon keeps its serial";
}

TEST(ImageCatalogue, BannerHasItsSize)
{
    EXPECT_EQ(aboutBannerPixmap()->size(), QSize(566, 350));
}

TEST(ImageCatalogue, ErrorShieldIsRed)
{
    const QImage image = errorShieldPixmap()->toImage();
    // A point left of the middle of the 32 by 32 picture. The limits are wide, so the shade may
    // change as long as red clearly prevails; the bottom left corner must be fully transparent.
    const QColor centreLeft = image.pixelColor(8, 16);
    EXPECT_GT(centreLeft.red(), 150);
    EXPECT_LT(centreLeft.green(), 110);
    EXPECT_EQ(image.pixelColor(0, 31).alpha(), 0) << "a shield, not a square";
}

// Runs in a child process, so that darkBackground is set before any getter
// of the process has run. Reports the lightness of the variant pictures.
TEST(DarkBackgroundChild, Report)
{
    // The parent test sets this to "0" or "1". It is unset in an ordinary run, where the getters
    // may already have been called and the result would mean nothing.
    const QByteArray mode = qgetenv("ZORVAN_DARK_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "run by DarkBackground.VariantFixedByFirstCall";
    // Has to come before the getters below, since their first call settles which variant is built.
    darkBackground = mode == "1";

    const QPixmap *exec = executionPointPixmap();
    const QPixmap *branch = collapsedBranchPixmap();
    const QIcon *goToLine = goToLineIcon();
    const QIcon *hex = displayHexadecimalIcon();
    // Rendered before the flag is turned, to have something to compare the later rendering with.
    const QImage goToLineImage = goToLine->pixmap(QSize(22, 22)).toImage();

    // Turned to the opposite value, whichever mode was asked for, so both runs check that finished
    // pictures are left alone.
    darkBackground = !darkBackground;
    EXPECT_EQ(executionPointPixmap(), exec);
    EXPECT_EQ(collapsedBranchPixmap(), branch);
    EXPECT_EQ(goToLineIcon(), goToLine);
    EXPECT_EQ(displayHexadecimalIcon(), hex);
    // The same icon could still draw differently on a later request, so the pixels are compared as
    // well as the address.
    EXPECT_EQ(goToLineIcon()->pixmap(QSize(22, 22)).toImage(), goToLineImage)
        << "a later change of the flag does not change a built icon";

    // The parent test searches for this word and reads the four numbers up to the end of the line.
    // Word, spacing and order have to stay in step with it.
    std::printf("LIGHTNESS %f %f %f %f\n", meanLightness(exec->toImage()),
        meanLightness(branch->toImage()), meanLightness(goToLineImage),
        meanLightness(hex->pixmap(QSize(16, 16)).toImage()));
    // Output to a pipe is buffered, so the line is pushed out at once and does not wait for the
    // process to end.
    std::fflush(stdout);
}

TEST(DarkBackground, VariantFixedByFirstCall)
{
    // Runs the report test in a new process for one mode and returns the four lightness values it
    // prints.
    auto run = [](const char *mode) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Added to a copy of the environment, so this process itself stays in the ordinary mode
        // and its own child tests keep skipping.
        env.insert(QStringLiteral("ZORVAN_DARK_CHILD"), QString::fromLatin1(mode));
        // Lets the child run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=DarkBackgroundChild.Report") });
        // Waits up to 300000 milliseconds, which is five minutes.
        EXPECT_TRUE(child.waitForFinished(300000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("LIGHTNESS "));
        EXPECT_GE(at, 0) << out.toStdString();
        QList<double> values;
        // Skips the ten characters of "LIGHTNESS " with its space, cuts at the first line end and
        // splits at the spaces. What the test framework prints after that line is thereby ignored.
        for (const QString &v : out.mid(at + 10).section(QLatin1Char('\n'), 0, 0).split(' '))
            values.append(v.toDouble());
        return values;
    };
    // Two runs are needed, because one process can show just one variant of each picture.
    const QList<double> normal = run("0");
    const QList<double> pale = run("1");
    // Checked before the loop, which reads four values by index from both lists.
    ASSERT_EQ(normal.size(), 4);
    ASSERT_EQ(pale.size(), 4);
    // The pale variant must be lighter by more than 20 on a scale up to 255: a normal mean of 90
    // requires more than 110.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(pale.at(i), normal.at(i) + 20) << "picture " << i;
}

// Runs in a child process, so that nothing else of the suite has read an
// image yet: builds every catalogue picture.
TEST(PluginScanChild, BuildEveryPicture)
{
    // Any non-empty value lets the test run; the parent sets "1".
    if (qEnvironmentVariableIsEmpty("ZORVAN_PLUGIN_SCAN_CHILD"))
        GTEST_SKIP() << "run by ImageCatalogue.PicturesAreReadWithoutThePluginScan";
    for (const Getter &g : allGetters()) {
        // Svg icons are passed over, so the child asks for the pixmaps and the icons with stored
        // sizes.
        if (g.pixmap)
            EXPECT_FALSE(g.pixmap()->isNull()) << g.name;
        else if (g.kind != Kind::Svg)
            EXPECT_FALSE(g.icon()->isNull()) << g.name;
    }
}

// Qt's image reader looks through every installed image-format plug-in the
// first time it reads: the built-in pictures, one of which the IDE window
// shows at start, are read without it.
TEST(ImageCatalogue, PicturesAreReadWithoutThePluginScan)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVAN_PLUGIN_SCAN_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Makes Qt log its search for plug-ins to the error output. A scan for image formats would
    // mention the folder "imageformats", which is what the last check looks for.
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=PluginScanChild.BuildEveryPicture")});
    ASSERT_TRUE(child.waitForFinished(300000));
    // Reading empties the process's buffer, so both outputs are kept in variables for the several
    // checks and messages below.
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // An exit code of 0 is not enough, since a skipped test or a filter that matches nothing also
    // ends that way. The OK line proves that the pictures were really built.
    EXPECT_TRUE(out.contains(QLatin1String("[       OK ] PluginScanChild"))) << out.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("imageformats"))) << err.toStdString();
}

// Draws every picture on one sheet, saved under the build tree, so that the
// artwork can be looked over at a glance.
TEST(ImageCatalogue, SheetOfEveryPicture)
{
    constexpr int columns = 6, cellWidth = 200, cellHeight = 56;
    const auto &getters = allGetters();
    // Rounds up, so that a partly filled last row gets its space: (218 + 5) / 6 gives 37 rows.
    const int rows = int((getters.size() + columns - 1) / columns);
    const QSize banner = aboutBannerPixmap()->size();
    // The grid is 1200 wide and 37 * 56 = 2072 high. Below it the 350 high banner gets 10 pixels
    // above and 10 below, which makes 2442 in all.
    QImage sheet(
        columns * cellWidth, rows * cellHeight + banner.height() + 20, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(10);
    painter.setFont(font);
    for (std::size_t i = 0; i < getters.size(); ++i) {
        const Getter &g = getters[i];
        // Fills the grid row by row: picture 7 lands in column 1 of row 1, at (200, 56).
        const QPoint cell(int(i % columns) * cellWidth, int(i / columns) * cellHeight);
        painter.setPen(QColor(220, 220, 220));
        // An outline is drawn one pixel beyond the given width and height, so one is taken off to
        // keep it inside the cell.
        painter.drawRect(QRect(cell, QSize(cellWidth - 1, cellHeight - 1)));
        int x = cell.x() + 6;
        if (g.pixmap) {
            const QPixmap *pm = g.pixmap();
            // Limits the picture to 188 by 36 without enlarging it: a 16 by 16 picture keeps its
            // size, while the 566 by 350 banner shrinks in proportion to 58 by 36.
            const QSize fit = pm->size().boundedTo(QSize(cellWidth - 12, 36));
            painter.drawPixmap(
                QRect(QPoint(x, cell.y() + 4), pm->size().scaled(fit, Qt::KeepAspectRatio)), *pm);
        } else {
            // Side by side with gaps of 6, the three sizes start 6, 28 and 56 pixels into the
            // cell. An Svg icon shows its 16 pixel picture in the middle place too.
            for (int s : { 16, 22, 32 }) {
                painter.drawPixmap(x, cell.y() + 4, g.icon()->pixmap(QSize(s, s)));
                x += s + 6;
            }
        }
        painter.setPen(Qt::black);
        // The name starts 40 pixels down, just under the tallest possible picture (4 + 36), and
        // ends at 54 within the cell's 56.
        painter.drawText(QRect(cell.x() + 4, cell.y() + 40, cellWidth - 8, 14),
            Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(g.name));
    }
    // The banner appears a second time at full size, since its cell in the grid shows it much
    // reduced.
    painter.drawPixmap(0, rows * cellHeight + 10, *aboutBannerPixmap());
    // Painting has to be finished before the image is saved.
    painter.end();

    const QString folder = testsupport::binaryDir() + QStringLiteral("/artifacts");
    // Succeeds too when the folder is already there, so the test can be repeated; the sheet of an
    // earlier run is then overwritten.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/image-sheet.png");
    ASSERT_TRUE(sheet.save(path, "PNG"));
    // Loads the saved file again, which shows that it can be read and has the full size.
    EXPECT_TRUE(QImage(path).size() == sheet.size());
}
