/*
 * Exercises the system queries against the machine running the tests, then the URL and mail
 * helpers against a recorder. Machine answers differ between hosts, so many checks there are
 * bounds or comparisons with Qt Network rather than fixed values. In the last two tests a
 * ShellOpenerRecorder is created before the calls, its answer field steers openUrl's result, and
 * the URLs it collected are then taken apart.
 */
#include "common/shellopenerrecorder.h"
#include "foundation/systeminformation.h"
#include "platform/shellopener.h"

#include <QNetworkInterface>
#include <QStorageInfo>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {


TEST(SystemInformation, MachineAnswers)
{
    EXPECT_FALSE(windowsVersionName().isEmpty());
    EXPECT_TRUE(windowsReleaseId().isEmpty());
    EXPECT_NE(processorArchitectureName(), QStringLiteral("unknown"));
    EXPECT_GE(processorCount(), 1);
    EXPECT_FALSE(isWindows7OrLater());
}

TEST(SystemInformation, EnvironmentValue)
{
    qunsetenv("ZORVAN_TEST_MISSING");
    EXPECT_EQ(environmentValue(QStringLiteral("ZORVAN_TEST_MISSING"), QStringLiteral("dflt")),
        QStringLiteral("dflt"));
    // A variable that is set but empty gives its empty value; the default is for unset ones.
    qputenv("ZORVAN_TEST_EMPTY", "");
    EXPECT_EQ(
        environmentValue(QStringLiteral("ZORVAN_TEST_EMPTY"), QStringLiteral("dflt")), QString());
    // The bytes c3 a4 are UTF-8 for U+00E4, so these five bytes must come back as four characters.
    qputenv("ZORVAN_TEST_SET", "w\xc3\xa4rt");
    EXPECT_EQ(environmentValue(QStringLiteral("ZORVAN_TEST_SET")), QStringLiteral(u"w\u00e4rt"));
}

TEST(SystemInformation, AdapterAddressFilter)
{
    // Bit 0x02 of the first byte marks a locally administered address: 0x02 has it, 0x00 does not.
    // The filter turns such an address down when its second argument is true and lets it through
    // otherwise.
    const unsigned char local[6] = { 0x02, 0x42, 0xac, 0x11, 0x00, 0x02 };
    const unsigned char universal[6] = { 0x00, 0x1b, 0x21, 0x3a, 0x4b, 0x5c };
    EXPECT_FALSE(acceptsAdapterAddress(local, true));
    EXPECT_TRUE(acceptsAdapterAddress(local, false));
    EXPECT_TRUE(acceptsAdapterAddress(universal, true));
    QList<NetworkAdapter> adapters;
    networkAdapters(adapters, true);
    for (const NetworkAdapter &a : adapters) {
        EXPECT_EQ(a.address[0] & 0x02, 0);
        EXPECT_EQ(a.description[255], '\0');
    }
}

// The adapters are those Qt Network lists as Ethernet or wireless, with the
// same addresses and names, in the same order.
TEST(SystemInformation, AdaptersAreQtNetworksEthernetAndWirelessInterfaces)
{
    for (bool universalOnly : { false, true }) {
        QStringList expected;
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            if (iface.type() != QNetworkInterface::Ethernet && iface.type() != QNetworkInterface::Wifi)
                continue;
            const QString address = iface.hardwareAddress().toLower();
            // An interface without a hardware address splits into one empty part, not six, and is
            // left out.
            if (address.split(QLatin1Char(':')).size() != 6
                || (universalOnly && (address.left(2).toUInt(nullptr, 16) & 0x02)))
                continue;
            expected << address + QLatin1Char(' ') + iface.humanReadableName();
        }
        QList<NetworkAdapter> adapters;
        networkAdapters(adapters, universalOnly);
        QStringList listed;
        for (const NetworkAdapter &a : adapters) {
            QStringList bytes;
            // Two digits with zero fill turn 2 into 02, matching Qt's colon form once that is in
            // lower case.
            for (unsigned char b : a.address)
                bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
            listed << bytes.join(QLatin1Char(':')) + QLatin1Char(' ') + QString::fromLocal8Bit(a.description);
        }
        EXPECT_EQ(listed, expected) << "universal only: " << universalOnly;
    }
}

TEST(SystemInformation, VolumeLabel)
{
    // The start value lies outside the range 0 to 5, so the checks fail if volumeLabel leaves kind
    // alone.
    int kind = -1;
    volumeLabel(QStringLiteral("/"), kind);
    EXPECT_GE(kind, 0);
    EXPECT_LE(kind, 5);
    kind = -1;
    EXPECT_TRUE(volumeLabel(QStringLiteral("/no/such/place"), kind).isNull());
    EXPECT_EQ(kind, 0);
}

TEST(ShellCalls, OpenUrlGoesThroughTheSeam)
{
    ShellOpenerRecorder recorder;
    EXPECT_TRUE(openUrl(QStringLiteral("https://www.morvec.example/a b?x=1")));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0].host(), QStringLiteral("www.morvec.example"));
    EXPECT_EQ(recorder.opened[0].path(), QStringLiteral("/a b"));
    recorder.answer = false;
    EXPECT_FALSE(openUrl(QStringLiteral("https://www.morvec.example/")));
    // An empty address is refused before it reaches the opener, so the count below covers the two
    // earlier calls.
    EXPECT_FALSE(openUrl(QString()));
    EXPECT_EQ(recorder.opened.size(), 2);
}

TEST(ShellCalls, MailLinkEncodesSubjectAndBody)
{
    ShellOpenerRecorder recorder;
    const QString subject = QStringLiteral("Crash & burn #1 = 100%?");
    // Left raw, the # in the subject would start a fragment and &body=forged would add a third
    // query item; the count of two below catches that.
    const QString body = QStringLiteral("line one\nline two + three&body=forged");
    EXPECT_TRUE(sendMailTo(QStringLiteral("support@morvec.example"), subject, body));
    ASSERT_EQ(recorder.opened.size(), 1);
    const QUrl url = recorder.opened[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("support@morvec.example"));
    const QString encoded = QString::fromLatin1(url.toEncoded());
    EXPECT_FALSE(encoded.contains(QLatin1Char(' ')));
    EXPECT_FALSE(encoded.contains(QLatin1Char('\n')));
    EXPECT_FALSE(encoded.contains(QLatin1Char('#')));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

} // namespace
