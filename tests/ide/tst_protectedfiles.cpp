// A file its owner made read-only (mode 0444) is never replaced behind their
// back by any of the library's writers: each keeps the old bytes and the
// mode and gives the system's reason, even when the process runs as root,
// whom the system lets write every file.
#include "solutionfixture.h"

#include "common/childsave.h"

#include "foundation/savefile.h"
#include "foundation/xml/settingsfile.h"
#include "mainwindow/keyboardmap.h"
#include "project/projectsystem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using testsupport::SolutionFixture;

namespace {

struct ProtectedWriter
{
    const char *name;
    const char *fileName;
    // Puts the file the writer replaces at path (a valid one of its kind)
    // before it is made read-only; may load it into the fixture.
    std::function<void(SolutionFixture &, const QString &path)> prepare;
    // Writes the file as the writer does; the reason it gave, or "" when it
    // says it wrote.
    std::function<QString(SolutionFixture &, const QString &path)> write;
};

void PrintTo(const ProtectedWriter &row, std::ostream *os) { *os << row.name; }

class ProtectedFile : public ::testing::TestWithParam<ProtectedWriter>
{
};

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST_P(ProtectedFile, IsKeptWithItsBytesAndTheReasonIsGiven)
{
    const ProtectedWriter &row = GetParam();
    SolutionFixture fixture;
    const QString folder = fixture.window.files.path() + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + QLatin1String(row.fileName);
    row.prepare(fixture, path);
    const QByteArray before = testsupport::fileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);

    const QString reason = row.write(fixture, path);

    EXPECT_EQ(reason, QStringLiteral("Permission denied"));
    EXPECT_EQ(testsupport::fileBytes(path), before);
    EXPECT_EQ(modeOf(path), mode_t(0444));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".~*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    // The owner lifts the protection: the same write goes through.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_EQ(row.write(fixture, path), QString());
    EXPECT_EQ(modeOf(path), mode_t(0644));
}

INSTANTIATE_TEST_SUITE_P(Writers, ProtectedFile, ::testing::Values(
    ProtectedWriter{"SaveFile", "w.c",
        [](SolutionFixture &, const QString &path) { putBytes(path, "int old;\n"); },
        [](SolutionFixture &, const QString &path) {
            QTx::SaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("int new;\n") != 9 || !file.commit())
                return file.errorString();
            return QString();
        }},
    ProtectedWriter{"WriteFileSafely", "w.c",
        [](SolutionFixture &, const QString &path) { putBytes(path, "int old;\n"); },
        [](SolutionFixture &, const QString &path) {
            QString error;
            return QTx::writeFileSafely(path, "int new;\n", &error) ? QString() : error;
        }},
    ProtectedWriter{"Settings", "env.xml",
        [](SolutionFixture &, const QString &path) {
            SettingsFile store{Path(path)};
            store.setValue(QStringLiteral("Environment/Old"), QStringLiteral("1"));
            ASSERT_TRUE(store.write());
        },
        [](SolutionFixture &, const QString &path) {
            SettingsFile store{Path(path)};
            store.reload();
            store.setValue(QStringLiteral("Environment/New"), QStringLiteral("2"));
            return store.save() || !store.isDirty() ? QString() : store.errorString();
        }},
    ProtectedWriter{"KeyMap", "keys.xml",
        [](SolutionFixture &fixture, const QString &path) {
            QString error;
            ASSERT_TRUE(writeKeyboardMap(path, &fixture.window, &error)) << error.toStdString();
        },
        [](SolutionFixture &fixture, const QString &path) {
            QString error;
            return writeKeyboardMap(path, &fixture.window, &error) ? QString() : error;
        }},
    ProtectedWriter{"Session", "s.hvSession",
        [](SolutionFixture &fixture, const QString &path) {
            ASSERT_TRUE(fixture.window.saveSessionFile(path));
        },
        [](SolutionFixture &fixture, const QString &path) {
            return fixture.window.saveSessionFile(path) ? QString() : fixture.window.sessionWriteError();
        }},
    ProtectedWriter{"Solution", "s.hvProject",
        [](SolutionFixture &fixture, const QString &path) {
            const QString written = fixture.writeSolution(QStringLiteral("s.hvProject"), {"A"});
            ASSERT_TRUE(QFile::rename(written, path));
            fixture.window.openSolution(path, true);
            ASSERT_NE(projectSystem->solution(), nullptr);
        },
        [](SolutionFixture &, const QString &) {
            ProjectElement *solution = projectSystem->solution();
            solution->modified = true;
            return projectSystem->saveSolution(solution, false) ? QString() : projectSystem->saveError();
        }}
), [](const auto &info) { return std::string(info.param.name); });
