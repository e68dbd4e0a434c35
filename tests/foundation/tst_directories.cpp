/*
 * Checks where the program looks for its temporary, user, shell and installation folders. Tables
 * of environment variables and settings run through parameterised fixtures, with EnvironmentGuard
 * putting the variables back after each row. rootUserDirectory remembers its answer for the whole
 * process, so tests that change its inputs clear that cache before and after. Installation folders
 * are checked against real folders and a symbolic link in a temporary folder.
 */
#include "foundation/directories.h"
#include "foundation/installationconfig.h"
#include "foundation/productidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets or removes environment variables for one test and restores them after.
class EnvironmentGuard
{
public:
    // The old value is saved before the change, with an unset variable kept apart from one set to
    // nothing. The guard stores the name pointer and not a copy, so the name must outlive it;
    // string literals do.
    void set(const char *name, std::optional<QByteArray> value)
    {
        m_saved.append({ name,
            qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                            : std::nullopt });
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentGuard()
    {
        // Undone in reverse order: if one name was set twice, its first saved value is written
        // last and wins.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

struct TempCase
{
    const char *name;
    // An absent value removes the variable, while "" sets it to empty; the lookup passes over
    // both.
    std::optional<QByteArray> tmp, temp, tmpdir;
    const char *expected;
};

class TemporaryDirectory : public ::testing::TestWithParam<TempCase>
{
};

TEST_P(TemporaryDirectory, FirstNonEmptyVariable)
{
    const auto &c = GetParam();
    EnvironmentGuard env;
    env.set("TMP", c.tmp);
    env.set("TEMP", c.temp);
    env.set("TMPDIR", c.tmpdir);
    EXPECT_EQ(temporaryDirectory().toStdString(), c.expected);
}

// The order is TMP, TEMP, TMPDIR and then /tmp. The last row shows that the value is returned as
// spelled, with its double and trailing slashes.
INSTANTIATE_TEST_SUITE_P(Table, TemporaryDirectory,
    ::testing::Values(TempCase { "tmp_wins", "/a", "/b", "/c", "/a" },
        TempCase { "temp_next", std::nullopt, "/b", "/c", "/b" },
        TempCase { "empty_temp_skipped", std::nullopt, "", "/c", "/c" },
        TempCase { "all_empty", "", "", "", "/tmp" },
        TempCase { "none_set", std::nullopt, std::nullopt, std::nullopt, "/tmp" },
        TempCase { "kept_as_found", "/x//y/", std::nullopt, std::nullopt, "/x//y/" }),
    [](const auto &info) { return std::string(info.param.name); });

struct RootUserCase
{
    const char *name;
    const char *setting; // installation setting "root-user-dir"
    std::optional<QByteArray> variable;
    const char *expected; // "<appdata>" stands for the local application-data folder
};

class RootUserDirectory : public ::testing::TestWithParam<RootUserCase>
{
protected:
    void SetUp() override { clearRootUserDirectoryCache(); }
    void TearDown() override
    {
        // The configuration is a shared instance, so a leftover root-user-dir would win in later
        // tests.
        InstallationConfig::instance().clear();
        clearRootUserDirectoryCache();
    }
};

TEST_P(RootUserDirectory, LookupOrder)
{
    const auto &c = GetParam();
    EnvironmentGuard env;
    env.set("TAMSOLIN_ROOT_USER_DIR", c.variable);
    InstallationConfig::instance().setValue(
        QStringLiteral("root-user-dir"), QString::fromUtf8(c.setting));
    QString expected = QString::fromUtf8(c.expected);
    expected.replace(QStringLiteral("<appdata>"), localAppDataDirectory());
    EXPECT_EQ(rootUserDirectory(), expected);
}

// A non-empty setting comes first, then the variable. Set but empty, the variable still counts and
// gives an empty answer; the application-data folder is used when it is unset.
INSTANTIATE_TEST_SUITE_P(Table, RootUserDirectory,
    ::testing::Values(RootUserCase { "setting_wins", "D:\\data", "/env", "D:\\data" },
        RootUserCase { "variable", "", "/env/root", "/env/root" },
        RootUserCase { "empty_variable", "", "", "" },
        RootUserCase { "application_data", "", std::nullopt, "<appdata>/Morvec" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RootUserDirectoryCache, EmptyAnswerIsAskedAgainAndAnswerIsKept)
{
    clearRootUserDirectoryCache();
    EnvironmentGuard env;
    env.set("TAMSOLIN_ROOT_USER_DIR", QByteArray());
    EXPECT_EQ(rootUserDirectory(), QString());
    // The guard already holds the value from before the test, so these plain qputenv calls are
    // undone with it. The empty answer was not cached, which lets /first through; /second is then
    // hidden by the cache until it is cleared.
    qputenv("TAMSOLIN_ROOT_USER_DIR", "/first");
    EXPECT_EQ(rootUserDirectory(), QStringLiteral("/first"));
    qputenv("TAMSOLIN_ROOT_USER_DIR", "/second");
    EXPECT_EQ(rootUserDirectory(), QStringLiteral("/first"));
    clearRootUserDirectoryCache();
}

TEST(InstallationDirectories, RootIsCanonicalParentOfBin)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The temporary path may itself contain links, and the expected values are compared with
    // resolved ones.
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/App/bin")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/App"), root + QStringLiteral("/Link")));

    // The second argument counts the levels above the executable's folder: 1 gives App, 0 gives
    // App/bin. The executable need not exist, but the resulting folder must, as the Missing case
    // shows.
    setInstallationDirectories(root + QStringLiteral("/App/bin/crashreport"), 1);
    EXPECT_EQ(installationDirectory(), root + QStringLiteral("/App"));
    setInstallationDirectories(root + QStringLiteral("/Link/bin/crashreport"), 1);
    EXPECT_EQ(installationDirectory(), root + QStringLiteral("/App"));
    setInstallationDirectories(root + QStringLiteral("/App/bin/crashreport"), 0);
    EXPECT_EQ(installationDirectory(), root + QStringLiteral("/App/bin"));
    setInstallationDirectories(QStringLiteral("/bin/x"), 5);
    EXPECT_EQ(installationDirectory(), QString()); // the root's normal form is empty
    setInstallationDirectories(root + QStringLiteral("/Missing/bin/x"), 1);
    EXPECT_EQ(installationDirectory(), QString());
}

TEST(InstallationDirectories, ExecutablePathIsTheRunningProgram)
{
    const QString self = executablePath();
    EXPECT_TRUE(QFileInfo(self).isExecutable());
    // Ties the test to the name of the built program; renaming the target means changing this
    // line.
    EXPECT_TRUE(self.endsWith(QStringLiteral("/tst_foundation")));
}

TEST(TemporaryFiles, UniqueNameIsCreatedExclusively)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString a = uniqueTemporaryFileName(tmp.path());
    const QString b = uniqueTemporaryFileName(tmp.path());
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(tmp.path() + QStringLiteral("/tmp")));
    // Nine characters are the prefix tmp and six more that tell the names apart.
    EXPECT_EQ(QFileInfo(a).fileName().size(), 9);
    EXPECT_TRUE(QFileInfo(a).isFile()); // taken, so nobody else can have it
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_EQ(uniqueTemporaryFileName(tmp.path() + QStringLiteral("/missing")), QString());
}

TEST(ShellFolders, FollowStandardLocations)
{
    EXPECT_EQ(userProfileDirectory(), QDir::homePath());
    EXPECT_EQ(
        desktopDirectory(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(
        documentsDirectory(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(localAppDataDirectory(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    EXPECT_EQ(localAppDataSubdirectory(QStringLiteral("x")),
        localAppDataDirectory() + QStringLiteral("/x"));
    EXPECT_FALSE(userProfileDirectory().contains(QLatin1Char('\\')));
}

} // namespace

TEST(UserDataDirectory, ProductFolderBelowTheUserRoot)
{
    EnvironmentGuard env;
    env.set("TAMSOLIN_ROOT_USER_DIR", QByteArray("/home/u/.local/share/Morvec"));
    clearRootUserDirectoryCache();
    const QString product = QString::fromLatin1(productName()) + QStringLiteral("/v")
        + QString::number(majorVersion());
    EXPECT_EQ(userDataDirectory(), "/home/u/.local/share/Morvec/" + product);
    EXPECT_EQ(downloadsDirectory(), "/home/u/.local/share/Morvec/" + product + "/downloads");
    EXPECT_EQ(userKeyboardMapFile(), "/home/u/.local/share/Morvec/" + product + "/keyboard.xml");
    // The guard restores the variable but not the cache, which would go on answering with the
    // folder under /home/u.
    clearRootUserDirectoryCache();
}
