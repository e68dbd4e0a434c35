/*
 * Parses small C sources with ClangSourceIndexer and checks the entries, diagnostics and
 * references it returns. Each test copies the sources into its own temporary tree and hands the
 * indexer a working directory and one file. The static functions fill the lists before they
 * return, while a job started with indexFile() is followed with indexDone() or ended with
 * cancel(). Keys link an entry to its other declarations and to its uses.
 */
#include "debugviews/clangsourceindexer.h"

#include "common/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The target's sources copied into a temporary tree.
class SourceTree
{
public:
    // Works on copies, so a test can add or change files without touching the originals.
    SourceTree()
    {
        const QDir source(QStringLiteral(ZORVAN_SOURCE_DIR "/tests/debugviews/data/src"));
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath(name));
    }

    QString path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }
    QStringList arguments(const QString &name) const
    {
        // The first argument makes relative paths resolve inside the tree; the second is the file
        // to parse.
        return { QStringLiteral("-working-directory=") + dir.path(), path(name) };
    }
    void write(const QString &name, const QByteArray &text) const
    {
        QFile file(path(name));
        // A failed assertion leaves write() only: the test is marked as failed but goes on. The
        // file is closed when it goes out of scope, so the text is on disk before the indexer
        // reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
};

// Keeps the order of the list; tests rely on it when they take the first or the last match.
QList<SourceEntry> named(const QList<SourceEntry> &entries, const QString &name)
{
    QList<SourceEntry> found;
    for (const SourceEntry &entry : entries)
        if (entry.displayName == name)
            found.append(entry);
    return found;
}

} // namespace

TEST(ClangSourceIndexer, AFunctionDeclaredInTheHeaderAndDefinedInTheSourceSharesOneKey)
{
    SourceTree tree;
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    ClangSourceIndexer::index({}, tree.arguments("counter.c"), entries, diagnostics);
    EXPECT_TRUE(diagnostics.isEmpty());
    const QList<SourceEntry> add = named(entries, "add(int, int)");
    ASSERT_EQ(add.size(), 2);
    EXPECT_EQ(add[0].key, add[1].key);
    // Two empty keys would be equal as well, so this check gives the one before it its meaning.
    EXPECT_FALSE(add[0].key.isEmpty());
    EXPECT_EQ(add[0].file, tree.path("counter.h"));
    EXPECT_EQ(add[0].line, 10);
    EXPECT_FALSE(add[0].definition);
    EXPECT_EQ(add[1].file, tree.path("counter.c"));
    EXPECT_EQ(add[1].line, 5);
    EXPECT_EQ(add[1].column, 5);
    EXPECT_TRUE(add[1].definition);
    EXPECT_EQ(add[1].kind, 8);
}

struct KindRow
{
    const char *name;
    const char *displayName;
    int kind;
    bool definition;
};

class ClangSourceIndexerKinds : public testing::TestWithParam<KindRow>
{
};

TEST_P(ClangSourceIndexerKinds, EachDeclarationCarriesItsCursorKind)
{
    SourceTree tree;
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    ClangSourceIndexer::index({}, tree.arguments("main.c"), entries, diagnostics);
    const QList<SourceEntry> found = named(entries, GetParam().displayName);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.last().kind, GetParam().kind);
    EXPECT_EQ(found.last().definition, GetParam().definition);
}

// Extern and static variables share kind 9 and differ only in the definition flag: count is merely
// declared, ticks is defined.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClangSourceIndexerKinds,
    testing::Values(KindRow { "Macro", "COUNTER_LIMIT", 501, true },
                    KindRow { "Typedef", "tick_t", 20, true },
                    KindRow { "ExternVariable", "count", 9, false },
                    KindRow { "StaticVariable", "ticks", 9, true },
                    KindRow { "Function", "main()", 8, true }),
    [](const testing::TestParamInfo<KindRow> &info) { return std::string(info.param.name); });

TEST(ClangSourceIndexer, ReferencesListTheUsesInTheFileAndItsHeaders)
{
    SourceTree tree;
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    ClangSourceIndexer::index({}, tree.arguments("counter.c"), entries, diagnostics);
    // The key comes from parsing counter.c but is used to search main.c, so it must be the same in
    // separate parses.
    const QList<SourceEntry> count = named(entries, "count");
    ASSERT_FALSE(count.isEmpty());
    QList<SourceReference> uses;
    ClangSourceIndexer::references(tree.arguments("main.c"), count[0].key, uses);
    QStringList places;
    for (const SourceReference &use : uses)
        places.append(QStringLiteral("%1:%2:%3").arg(QFileInfo(use.file).fileName()).arg(use.line).arg(use.column));
    EXPECT_EQ(places, QStringList({ "counter.h:8:12", "counter.h:15:12", "main.c:11:12" }));
}

TEST(ClangSourceIndexer, AnErrorIsADiagnosticAndTheEntriesStillCome)
{
    SourceTree tree;
    tree.write("broken.c", "int ok(void) { return 1; }\nint broken(void) { return missing; }\n");
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    ClangSourceIndexer::index({}, tree.arguments("broken.c"), entries, diagnostics);
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_EQ(diagnostics[0].severity, 3);
    EXPECT_EQ(diagnostics[0].line, 2);
    EXPECT_TRUE(diagnostics[0].message.contains("missing"));
    EXPECT_EQ(named(entries, "ok()").size(), 1);
}

TEST(ClangSourceIndexer, AJobOnTheWorkerFillsTheListsOnceDone)
{
    SourceTree tree;
    ClangSourceIndexer indexer;
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    // The job gets pointers to the lists, so they must stay alive and are read only after
    // indexDone() has returned true.
    indexer.indexFile({}, tree.arguments("counter.c"), false, false, false, QString(), &entries,
                      &diagnostics);
    while (!indexer.indexDone())
        QThread::msleep(5);
    EXPECT_FALSE(indexer.isBusy());
    EXPECT_EQ(named(entries, "bump()").size(), 2);
}

TEST(ClangSourceIndexer, ACancelledJobLeavesTheListsAlone)
{
    SourceTree tree;
    ClangSourceIndexer indexer;
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    indexer.indexFile({}, tree.arguments("counter.c"), false, false, false, QString(), &entries,
                      &diagnostics);
    // Cancelled right after its start, the job must count as done, so a loop waiting for
    // indexDone() would end.
    indexer.cancel();
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_TRUE(indexer.indexDone());
    EXPECT_FALSE(indexer.isBusy());
}

TEST(ClangSourceIndexer, AnUnsavedBufferIsParsedInsteadOfTheFile)
{
    SourceTree tree;
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    // The buffer is matched by path, so the same tree.path() is used for it and for the argument.
    // The copy on disk still has main(), whose absence shows that the buffer was parsed.
    ClangSourceIndexer::index({ { tree.path("main.c"), QByteArray("int edited(void);\n") } },
                              tree.arguments("main.c"), entries, diagnostics);
    EXPECT_EQ(named(entries, "edited()").size(), 1);
    EXPECT_TRUE(named(entries, "main()").isEmpty());
}
