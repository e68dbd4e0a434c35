// The package installer and removal next to the archive's own extraction of
// the same archive in the same run, and a refresh of the package list over
// installed manifests and a catalogue whose libraries name "*" dependents;
// Remove Package alone next to deleting the extracted tree.
// Sizes: 1,250, 2,500 and 5,000 files of 20 KB; 750, 1,500 and 3,000
// catalogue packages. Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for min and median.
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/fileoperations.h"
#include "foundation/xml/macroexpander.h"
#include "packages/packageinstaller.h"
#include "packages/packagesystem.h"
#include "packages/productidentityrecord.h"
#include "offscreenbenchmarkmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int FileSize = 20 * 1024;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// One archive per file count, written once: half text, half random bytes,
// spread over folders of 100 files.
QString packageArchive(int files)
{
    static std::map<int, QString> archives;
    auto &path = archives[files];
    if (!path.isEmpty())
        return path;
    const QString source = workDir().path() + QStringLiteral("/source-%1").arg(files);
    PackageArchive archive;
    const QString descriptionPath = source + QStringLiteral("/bench_package.xml");
    writeBytes(descriptionPath, "<package name=\"bench\" version=\"1.0\"/>");
    archive.addFile(descriptionPath, QStringLiteral("bench_package.xml"));
    QRandomGenerator rng(files);
    for (int i = 0; i < files; ++i) {
        QByteArray bytes(FileSize, 'a');
        if (i % 2)
            rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), FileSize / 4);
        else
            for (int k = 0; k < FileSize; ++k)
                bytes[k] = "package entry text \n"[(k * 7 + i) % 20];
        const QString name = QStringLiteral("dir%1/file%2.dat").arg(i / 100).arg(i);
        writeBytes(source + QLatin1Char('/') + name, bytes);
        archive.addFile(source + QLatin1Char('/') + name, name);
    }
    path = workDir().path() + QStringLiteral("/bench-%1.hvPackage").arg(files);
    archive.write(path, 6);
    return path;
}

void setUpIdentity()
{
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
}

void BM_InstallAndRemove(benchmark::State &state)
{
    setUpIdentity();
    const QString archive = packageArchive(int(state.range(0)));
    const QString directory = workDir().path() + QStringLiteral("/installed");
    QDir().mkpath(directory);
    PackageSystem system(directory);
    for (auto _ : state) {
        QString name;
        installPackage(&system, archive, name, false, false, nullptr);
        removeInstalledPackage(&system, name);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * FileSize);
}

void BM_ExtractAndDelete(benchmark::State &state)
{
    const QString archivePath = packageArchive(int(state.range(0)));
    const QString directory = workDir().path() + QStringLiteral("/extracted");
    for (auto _ : state) {
        PackageArchive archive(archivePath);
        QDir().mkpath(directory);
        for (const PackageArchiveFile *file : archive.files())
            archive.extractTo(file, directory, true);
        removeDirectoryRecursively(directory);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * FileSize);
}

// Remove Package alone, as the user meets it: the package was installed
// a while before (past the seconds within which a file's bytes, not its
// status, tell the removal's journal that it is the installed file), next
// to deleting the same extracted tree.
void BM_Remove(benchmark::State &state)
{
    setUpIdentity();
    const QString archive = packageArchive(int(state.range(0)));
    const QString directory = workDir().path() + QStringLiteral("/installed-alone");
    QDir().mkpath(directory);
    PackageSystem system(directory);
    for (auto _ : state) {
        state.PauseTiming();
        QString name;
        installPackage(&system, archive, name, false, false, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        state.ResumeTiming();
        removeInstalledPackage(&system, name);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeleteTree(benchmark::State &state)
{
    const QString archivePath = packageArchive(int(state.range(0)));
    const QString directory = workDir().path() + QStringLiteral("/extracted-alone");
    for (auto _ : state) {
        state.PauseTiming();
        {
            PackageArchive archive(archivePath);
            QDir().mkpath(directory);
            for (const PackageArchiveFile *file : archive.files())
                archive.extractTo(file, directory, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        state.ResumeTiming();
        removeDirectoryRecursively(directory);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 50 manifests of installed packages and a catalogue of the given size in
// which 30 libraries (at every size, so that the links grow with the size
// and not with its square) name every board and CPU as dependents.
QString packagesTree(int catalogue)
{
    static std::map<int, QString> trees;
    auto &path = trees[catalogue];
    if (!path.isEmpty())
        return path;
    path = workDir().path() + QStringLiteral("/tree-%1").arg(catalogue);
    for (int i = 0; i < 50; ++i) {
        writeBytes(path + QStringLiteral("/packages/p%1_package.xml").arg(i),
                   QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package name=\"pkg%1\" version=\"1.0\" "
                                  "cpu_manufacturer=\"Maker\" cpu_name=\"Cpu%1\"><history><version name=\"1.0\">"
                                  "<description>First</description></version></history>"
                                  "<file file_name=\"docs/p%1.pdf\" title=\"Manual\"/>%2</package>")
                           .arg(i)
                           .arg(QStringLiteral("<installed_file file_name=\"f%1\" crc32=\"0x1234\"/>").repeated(20))
                           .toUtf8());
    }
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages>\n");
    for (int i = 0; i < catalogue; ++i) {
        if (i % (catalogue / 30) == 0) {
            text += QStringLiteral("<package name=\"lib%1\" type=\"library\" version=\"2.0\" dependents=\"*\" "
                                   "dependent_types=\"board;cpu\" title=\"Library %1\"/>\n")
                            .arg(i);
        } else {
            text += QStringLiteral("<package name=\"pkg%1\" version=\"1.%2\" %3=\"Part%1\" cpu_manufacturer=\"Maker\" "
                                   "qsx_versions=\"8:5.00-\" dependencies=\"pkg%4\"><history><version name=\"1.0\">"
                                   "<description>First</description></version></history></package>\n")
                            .arg(i)
                            .arg(i % 90)
                            .arg(i % 3 ? QStringLiteral("cpu_name") : QStringLiteral("board_name"))
                            .arg(i / 2);
        }
    }
    text += QStringLiteral("</packages>\n");
    writeBytes(path + QStringLiteral("/downloads/available_packages.xml"), text.toUtf8());
    return path;
}

void BM_RefreshPackageList(benchmark::State &state)
{
    setUpIdentity();
    PackageSystem system(packagesTree(int(state.range(0))));
    for (auto _ : state) {
        system.refreshPackageList();
        benchmark::DoNotOptimize(system.packages.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_InstallAndRemove)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractAndDelete)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Remove)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DeleteTree)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RefreshPackageList)->Arg(750)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
