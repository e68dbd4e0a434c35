/*
 * Checks that LocalTimeZone holds on to the zone it has read until refreshIfChanged() is called,
 * using small zone files that each carry one fixed offset. A test sets TZ first and then calls
 * pin(), so that pin() works from the new value. The environment belongs to the whole process, so
 * the fixture saves TZ before a test and restores it afterwards.
 */
#include "platform/localtimezone.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A zone file of one fixed offset (the oldest TZif form, which every reader
// takes): no transitions, one local time type.
QByteArray fixedZone(qint32 offsetSeconds)
{
    // The header takes 44 bytes and the body 10, so each offset gives a file of 54 bytes and its
    // size alone does not reveal a change.
    QByteArray data("TZif");
    data.append(16, '\0');
    const auto count = [&data](quint32 n) {
        // High byte first: 3600 is written as 00 00 0e 10.
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((n >> shift) & 0xff));
    };
    for (quint32 n : {0u, 0u, 0u, 0u, 1u, 4u})
        count(n);
    count(quint32(offsetSeconds));
    data.append('\0'); // not daylight saving
    data.append('\0'); // abbreviation at 0
    // The length 4 takes in the literal's closing NUL and matches the last count above.
    data.append("ZZZ", 4);
    return data;
}

// Writes the zone beside the file and renames it over, as a zone change does.
void replaceZone(const QString &path, qint32 offsetSeconds)
{
    QFile file(path + QStringLiteral(".new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixedZone(offsetSeconds));
    // Closing flushes the bytes, so the rename never exposes a half-written zone.
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(),
                       QFile::encodeName(path).constData()),
              0);
}

int localOffset()
{
    return QDateTime::fromSecsSinceEpoch(1'000'000'000).offsetFromUtc();
}

class LocalTimeZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // qgetenv() is empty for an unset variable too, so only this flag tells unset from set but
        // empty.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_tz = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        LocalTimeZone::pin();
    }

private:
    bool m_hadTz = false;
    QByteArray m_tz;
};

TEST_F(LocalTimeZoneTest, KeepsTheZoneUntilItsFileChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("localtime"));
    replaceZone(path, 3600);
    qputenv("TZ", ':' + QFile::encodeName(path));
    LocalTimeZone::pin();
    EXPECT_EQ(LocalTimeZone::zoneFile(), QFile::encodeName(path));
    EXPECT_EQ(localOffset(), 3600);

    replaceZone(path, 7200);
    EXPECT_EQ(localOffset(), 3600) << "the zone read once is kept";
    EXPECT_TRUE(LocalTimeZone::refreshIfChanged());
    EXPECT_EQ(localOffset(), 7200);
    EXPECT_FALSE(LocalTimeZone::refreshIfChanged());
    EXPECT_EQ(qgetenv("TZ"), ':' + QFile::encodeName(path));
}

TEST_F(LocalTimeZoneTest, PinsTheSystemZoneWhenNoneIsSet)
{
    qunsetenv("TZ");
    LocalTimeZone::pin();
    EXPECT_EQ(qgetenv("TZ"), QByteArrayLiteral(":/etc/localtime"));
    EXPECT_EQ(LocalTimeZone::zoneFile(), QByteArrayLiteral("/etc/localtime"));
}

TEST_F(LocalTimeZoneTest, LeavesARuleZoneAlone)
{
    // A rule string counts hours west of UTC, so -3 means three hours east, 10800 seconds.
    qputenv("TZ", "XYZ-3");
    LocalTimeZone::pin();
    EXPECT_EQ(qgetenv("TZ"), QByteArrayLiteral("XYZ-3"));
    EXPECT_TRUE(LocalTimeZone::zoneFile().isEmpty());
    EXPECT_FALSE(LocalTimeZone::refreshIfChanged());
    EXPECT_EQ(localOffset(), 3 * 3600);
}

} // namespace
