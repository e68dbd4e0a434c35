// What every host pays to load the library: the outside libraries the library
// uses for a few commands (printing, serial ports, spelling, the web engine,
// libclang, libcurl, Qt Network with Kerberos and libproxy, Qt Svg, libbzip2,
// libdeflate, Qt Core5Compat's text codecs) come only with their first use,
// never with the library.
#include "common/testsupport.h"
#include "debugviews/serialportlister.h"
#include "downloads/downloader.h"
#include "editor/codeeditencoding.h"
#include "foundation/archive/packagearchivecompressedbzoutputfile.h"
#include "foundation/archive/packagearchivecompressedgzinputfile.h"
#include "gui/images/svgiconengine.h"
#include "ide/idewindow.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>

#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// Whether an object whose file name begins with `prefix` is loaded.
bool levelloadsLoaded(const char *prefix)
{
    return dl_iterate_phdr(
                   [](dl_phdr_info *info, size_t, void *data) {
                       const char *name = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
                       const char *prefix = static_cast<const char *>(data);
                       return name && std::strncmp(name + 1, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
                   },
                   const_cast<char *>(prefix))
           != 0;
}

struct DeferredLibrary
{
    const char *name;
    const char *filePrefix;
};

void PrintTo(const DeferredLibrary &library, std::ostream *os)
{
    *os << library.filePrefix;
}

class LevelLoads : public testing::TestWithParam<DeferredLibrary>
{
};

TEST_P(LevelLoads, NotLoadedWithTheLevels)
{
    // The library, every level of it, is loaded.
    ASSERT_STREQ(IdeWindow::staticMetaObject.className(), "IdeWindow");
    ASSERT_TRUE(levelloadsLoaded("libzorvan.so"));
    EXPECT_FALSE(levelloadsLoaded(GetParam().filePrefix)) << GetParam().filePrefix;
}

INSTANTIATE_TEST_SUITE_P(, LevelLoads,
                         testing::Values(DeferredLibrary { "PrintSupport", "libQt6PrintSupport.so" },
                                         DeferredLibrary { "SerialPort", "libQt6SerialPort.so" },
                                         DeferredLibrary { "Udev", "libudev.so" },
                                         DeferredLibrary { "Hunspell", "libhunspell" },
                                         DeferredLibrary { "WebEngine", "libQt6WebEngineCore.so" },
                                         DeferredLibrary { "Libclang", "libclang" },
                                         DeferredLibrary { "Libcurl", "libcurl" },
                                         DeferredLibrary { "Network", "libQt6Network.so" },
                                         DeferredLibrary { "Libproxy", "libproxy" },
                                         DeferredLibrary { "Kerberos", "libkrb5" },
                                         DeferredLibrary { "Gssapi", "libgssapi_krb5" },
                                         DeferredLibrary { "Svg", "libQt6Svg.so" },
                                         DeferredLibrary { "Bzip2", "libbz2.so" },
                                         DeferredLibrary { "Libdeflate", "libdeflate.so" },
                                         DeferredLibrary { "Core5Compat", "libQt6Core5Compat.so" }),
                         [](const testing::TestParamInfo<DeferredLibrary> &info) { return info.param.name; });

// In a process of its own: 0 when Qt SerialPort came with the first listing
// of the ports and not before.
int levelloadsSerialPortOnFirstListing()
{
    if (levelloadsLoaded("libQt6SerialPort.so"))
        return 1;
    SerialPortLister::current()->ports();
    return levelloadsLoaded("libQt6SerialPort.so") ? 0 : 2;
}

TEST(LevelLoadsDeathTest, SerialPortComesWithTheFirstListingOfThePorts)
{
    EXPECT_EXIT(std::_Exit(levelloadsSerialPortOnFirstListing()), testing::ExitedWithCode(0), "");
}

// In a process of its own: 0 when Qt Network came with the first download
// on the network downloader (the default kind) and not before.
int levelloadsNetworkOnFirstDownloader()
{
    if (levelloadsLoaded("libQt6Network.so"))
        return 1;
    Downloader *downloader = createDownloader(nullptr);
    // The library loads in a thread of its own while the downloader made
    // stands in for the real one; the load has ended once it is ready.
    if (!downloader || !testsupport::waitUntil([] { return prepareNetworkDownloader(); }, 60000)
        || !levelloadsLoaded("libzorvan_network.so"))
        return 2;
    return levelloadsLoaded("libQt6Network.so") ? 0 : 3;
}

TEST(LevelLoadsDeathTest, NetworkComesWithTheFirstNetworkDownloader)
{
    EXPECT_EXIT(std::_Exit(levelloadsNetworkOnFirstDownloader()), testing::ExitedWithCode(0), "");
}

// In a process of its own: 0 when Qt Svg came with the first SVG picture
// drawn, and the picture was drawn.
int levelloadsSvgOnFirstPicture()
{
    if (levelloadsLoaded("libQt6Svg.so"))
        return 1;
    const QIcon icon = svgIcon("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                               "<rect width='16' height='16' fill='#ff0000'/></svg>",
                               false);
    if (levelloadsLoaded("libQt6Svg.so"))
        return 2;
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    if (image.isNull() || image.pixelColor(8, 8) != QColor(Qt::red))
        return 3;
    return levelloadsLoaded("libzorvan_svg.so") && levelloadsLoaded("libQt6Svg.so") ? 0 : 4;
}

TEST(LevelLoadsDeathTest, SvgComesWithTheFirstSvgPicture)
{
    EXPECT_EXIT(std::_Exit(levelloadsSvgOnFirstPicture()), testing::ExitedWithCode(0), "");
}

// In a process of its own: 0 when libbzip2 came with the first bzip2 stream,
// and the stream compressed.
int levelloadsBzip2OnFirstStream()
{
    if (levelloadsLoaded("libbz2.so"))
        return 1;
    FILE *file = std::tmpfile();
    if (!file)
        return 2;
    PackageArchiveCompressedBzOutputFile stream(file, 9);
    if (stream.write("bzip2", 5) != 5)
        return 3;
    stream.endStream();
    return levelloadsLoaded("libzorvan_bzip2.so") && levelloadsLoaded("libbz2.so") ? 0 : 4;
}

TEST(LevelLoadsDeathTest, Bzip2ComesWithTheFirstBzip2Stream)
{
    EXPECT_EXIT(std::_Exit(levelloadsBzip2OnFirstStream()), testing::ExitedWithCode(0), "");
}

// In a process of its own: 0 when libdeflate came with the first entry read
// whole from a restart point, and the entry was read.
int levelloadsDeflateOnFirstWholeRead()
{
    if (levelloadsLoaded("libdeflate.so"))
        return 1;
    const QByteArray plain("an entry read whole from its restart point");
    QByteArray compressed(qsizetype(compressBound(uLong(plain.size()))), Qt::Uninitialized);
    uLongf length = uLongf(compressed.size());
    if (compress2(reinterpret_cast<Bytef *>(compressed.data()), &length,
                  reinterpret_cast<const Bytef *>(plain.constData()), uLong(plain.size()), 6)
        != Z_OK)
        return 2;
    compressed.truncate(qsizetype(length));
    FILE *file = std::tmpfile();
    if (!file || std::fwrite(compressed.constData(), 1, size_t(length), file) != size_t(length)
        || std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return 3;
    PackageArchiveCompressedGzInputFile stream(file);
    // The raw deflate data begins after the two-byte zlib header.
    stream.setRestartPoints({ { 0, 2 } }, qint64(length));
    QByteArray whole;
    if (!stream.readWholeAtRestartPoint(0, quint32(plain.size()), whole) || whole != plain)
        return 4;
    return levelloadsLoaded("libzorvan_deflate.so") && levelloadsLoaded("libdeflate.so") ? 0 : 5;
}

TEST(LevelLoadsDeathTest, DeflateComesWithTheFirstEntryReadWhole)
{
    EXPECT_EXIT(std::_Exit(levelloadsDeflateOnFirstWholeRead()), testing::ExitedWithCode(0), "");
}

// In a process of its own: 0 when Qt Core5Compat came with the first codec
// asked for, and the codec decodes.
int levelloadsCodecsOnFirstCodec()
{
    if (levelloadsLoaded("libQt6Core5Compat.so"))
        return 1;
    QTextCodec *codec = CodeEditEncoding::codecForName(QStringLiteral("ISO-8859-2"));
    if (!codec)
        return 2;
    QString text;
    if (!CodeEditEncoding::decode(codec, QByteArray("\xB1"), 0, &text) || text != QString(QChar(0x0105)))
        return 3;
    return levelloadsLoaded("libzorvan_textcodecs.so") && levelloadsLoaded("libQt6Core5Compat.so") ? 0 : 4;
}

TEST(LevelLoadsDeathTest, CodecsComeWithTheFirstCodec)
{
    EXPECT_EXIT(std::_Exit(levelloadsCodecsOnFirstCodec()), testing::ExitedWithCode(0), "");
}

} // namespace
