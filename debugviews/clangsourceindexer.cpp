/*
 * Parses a translation unit with libclang on a worker thread and collects either its declarations
 * and diagnostics or the places that refer to one key. indexFile() and findReferences() wrap the
 * static index() and references() in a Job and pass it to start(), which first cancels and joins
 * the previous one, so one job runs at a time. The worker gathers into local lists and appends
 * them to the caller's lists just before it sets the finished flag. The caller must keep those
 * lists alive and leave them alone until the matching done method returns true or cancel() has
 * returned. Keys are clang's USR strings, so a key from index() can be given to references().
 */
#include "debugviews/clangsourceindexer.h"

#include <clang-c/Index.h>

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <functional>
#include <vector>

namespace {

// libclang (with LLVM behind it, about half a million relocations) is loaded
// when the first job runs, not with the library: most sessions never index.
#define CLANGSOURCEINDEXER_FUNCTIONS(F) \
    F(clang_Cursor_isNull) \
    F(clang_Location_isInSystemHeader) \
    F(clang_createIndex) \
    F(clang_disposeDiagnostic) \
    F(clang_disposeIndex) \
    F(clang_disposeString) \
    F(clang_disposeTranslationUnit) \
    F(clang_getCString) \
    F(clang_getCursorDisplayName) \
    F(clang_getCursorKind) \
    F(clang_getCursorLocation) \
    F(clang_getCursorReferenced) \
    F(clang_getCursorUSR) \
    F(clang_getDiagnostic) \
    F(clang_getDiagnosticLocation) \
    F(clang_getDiagnosticSeverity) \
    F(clang_getDiagnosticSpelling) \
    F(clang_getFileName) \
    F(clang_getNumDiagnostics) \
    F(clang_getSpellingLocation) \
    F(clang_getTranslationUnitCursor) \
    F(clang_isCursorDefinition) \
    F(clang_isDeclaration) \
    F(clang_parseTranslationUnit2) \
    F(clang_visitChildren)

// One pointer per listed function, typed from the declaration in clang's header. The pointers may
// be called only when error is empty, which TranslationUnit checks before it uses any of them.
struct ClangsourceindexerLibclang
{
#define CLANGSOURCEINDEXER_MEMBER(name) decltype(&::name) name = nullptr;
    CLANGSOURCEINDEXER_FUNCTIONS(CLANGSOURCEINDEXER_MEMBER)
#undef CLANGSOURCEINDEXER_MEMBER
    // Empty when every function was found.
    QString error;
};

// Tries both names in turn and fills the table. RTLD_NOW makes unresolved symbols fail here and
// not in the middle of a job, and RTLD_LOCAL keeps the library's symbols from serving libraries
// loaded later.
ClangsourceindexerLibclang clangsourceindexerLoad()
{
    ClangsourceindexerLibclang api;
    // The library the build was configured with, else whichever the loader
    // finds by its file name.
    void *handle = nullptr;
    for (const char *name : { ZORVAN_LIBCLANG_PATH, ZORVAN_LIBCLANG_NAME }) {
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle)
            break;
    }
    if (!handle) {
        api.error = QStringLiteral("libclang cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        return api;
    }
    // Stays loaded for the process: jobs on worker threads use it.
#define CLANGSOURCEINDEXER_RESOLVE(name) \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name)); \
    if (!api.name && api.error.isEmpty()) \
        api.error = QStringLiteral("libclang lacks %1").arg(QLatin1String(#name));
    // Goes through the whole list even after a miss; error keeps the name of the first function
    // not found.
    CLANGSOURCEINDEXER_FUNCTIONS(CLANGSOURCEINDEXER_RESOLVE)
#undef CLANGSOURCEINDEXER_RESOLVE
    return api;
}

// The first call does the loading. Initialization of a local static is thread-safe, so a second
// thread calling meanwhile waits for the finished table. A failed load is kept as well and not
// tried again.
const ClangsourceindexerLibclang &libclang()
{
    static const ClangsourceindexerLibclang api = clangsourceindexerLoad();
    return api;
}

} // namespace

namespace {

// Files with more records than this are cut short: a generated file or a
// hostile one must not exhaust memory.
constexpr int MaxRecords = 1000000;

// Copies the text before disposing of the clang string, which owns the characters. The argument
// must not be used afterwards.
QString take(CXString text)
{
    const QString result = QString::fromUtf8(libclang().clang_getCString(text));
    libclang().clang_disposeString(text);
    return result;
}

// The arguments as the C interface wants them, kept alive by the owner.
struct ArgumentVector
{
    explicit ArgumentVector(const QStringList &arguments)
    {
        // The pointers refer to the bytes held in storage, so this object has to outlive the call
        // that receives them.
        for (const QString &argument : arguments)
            storage.push_back(argument.toUtf8());
        for (const QByteArray &argument : storage)
            pointers.push_back(argument.constData());
    }
    std::vector<QByteArray> storage;
    std::vector<const char *> pointers;
};

struct Location
{
    QString file;
    int line = 0;
    int column = 0;
};

// A location without a file, such as that of a built-in macro, gives an empty file name; callers
// use that to drop the record. Paths are cleaned, so "src/../inc/a.h" becomes "inc/a.h".
Location locationOf(CXSourceLocation location)
{
    CXFile file = nullptr;
    unsigned line = 0;
    unsigned column = 0;
    libclang().clang_getSpellingLocation(location, &file, &line, &column, nullptr);
    Location result;
    if (file)
        result.file = QDir::cleanPath(take(libclang().clang_getFileName(file)));
    result.line = int(line);
    result.column = int(column);
    return result;
}

// Owns one parse: the index and the unit made in it. A null unit means that the library did not
// load or the parse failed, and callers must test for it before using the unit.
struct TranslationUnit
{
    TranslationUnit(const QList<UnsavedBuffer> &buffers, const QStringList &arguments)
    {
        // Leaves both handles null, so the destructor calls nothing through the unfilled table.
        if (!libclang().error.isEmpty())
            return;
        index = libclang().clang_createIndex(0, 0);
        ArgumentVector argv(arguments);
        // Holds the UTF-8 file names while the entries of unsaved point at them. The contents are
        // not copied here either, so the buffers must stay unchanged until the parse returns.
        std::vector<QByteArray> names;
        std::vector<CXUnsavedFile> unsaved;
        for (const UnsavedBuffer &buffer : buffers)
            names.push_back(buffer.file.toUtf8());
        for (int i = 0; i < buffers.size(); ++i)
            unsaved.push_back({ names[size_t(i)].constData(), buffers[i].contents.constData(),
                                static_cast<unsigned long>(buffers[i].contents.size()) });
        // The clang driver takes the source file among the arguments.
        const CXErrorCode error = libclang().clang_parseTranslationUnit2(
            index, nullptr, argv.pointers.data(), int(argv.pointers.size()),
            unsaved.empty() ? nullptr : unsaved.data(), unsigned(unsaved.size()),
            CXTranslationUnit_DetailedPreprocessingRecord | CXTranslationUnit_KeepGoing, &unit);
        if (error != CXError_Success)
            unit = nullptr;
    }
    ~TranslationUnit()
    {
        // The unit goes before the index it was created in, as libclang requires.
        if (unit)
            libclang().clang_disposeTranslationUnit(unit);
        if (index)
            libclang().clang_disposeIndex(index);
    }
    TranslationUnit(const TranslationUnit &) = delete;
    TranslationUnit &operator=(const TranslationUnit &) = delete;

    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
};

using Visitor = std::function<CXChildVisitResult(CXCursor)>;

// Bridges clang's plain function pointer to the std::function whose address travels as client
// data.
CXChildVisitResult visitThrough(CXCursor cursor, CXCursor, CXClientData data)
{
    return (*static_cast<Visitor *>(data))(cursor);
}

// The visitor is a by-value parameter whose address is handed to clang. That works because
// clang_visitChildren calls back before it returns and does not keep the pointer.
void visit(CXCursor cursor, Visitor visitor)
{
    libclang().clang_visitChildren(cursor, visitThrough, &visitor);
}

bool inSystemHeader(CXCursor cursor)
{
    return libclang().clang_Location_isInSystemHeader(libclang().clang_getCursorLocation(cursor)) != 0;
}

// Containers whose members are declarations of their own.
bool holdsDeclarations(CXCursorKind kind)
{
    // Function bodies are not entered, so parameters and local variables do not become entries of
    // their own.
    switch (kind) {
    case CXCursor_Namespace:
    case CXCursor_LinkageSpec:
    case CXCursor_ClassDecl:
    case CXCursor_StructDecl:
    case CXCursor_UnionDecl:
    case CXCursor_ClassTemplate:
        return true;
    default:
        return false;
    }
}

} // namespace

// State shared by the indexer and its worker, each holding a shared_ptr. The work receives the job
// as an argument; a shared_ptr captured inside it would make the job own itself and never be
// freed.
struct ClangSourceIndexer::Job
{
    // Stored with release order after the work and read with acquire order, so a thread that sees
    // true also sees the records appended before it.
    std::atomic<bool> finished { false };
    std::atomic<bool> cancelled { false };
    std::function<void(Job &)> work;
};

ClangSourceIndexer::ClangSourceIndexer() = default;

// The worker must be joined before m_worker is destroyed, since destroying a joinable std::thread
// ends the process.
ClangSourceIndexer::~ClangSourceIndexer()
{
    cancel();
}

// Does nothing when no worker was started or the last one was already joined.
void ClangSourceIndexer::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool ClangSourceIndexer::isBusy()
{
    return m_job && !m_job->finished.load(std::memory_order_acquire);
}

void ClangSourceIndexer::cancel()
{
    // The flag does not interrupt clang: the work reads it once, after its parse, so the join
    // below can last as long as the rest of that parse. If the flag comes after that check, the
    // records are still appended before cancel() returns.
    if (m_job)
        m_job->cancelled.store(true);
    // The worker hands its records over only when not cancelled, and the
    // join makes sure it has let go of the caller's lists.
    joinWorker();
    m_job.reset();
    m_indexDone = true;
    m_referencesDone = true;
}

// Replaces any running job. The cancel() is needed even for a finished one, because assigning to a
// std::thread that is still joinable ends the process.
void ClangSourceIndexer::start(std::shared_ptr<Job> job)
{
    cancel();
    m_job = std::move(job);
    m_worker = std::thread([job = m_job] {
        job->work(*job);
        job->finished.store(true, std::memory_order_release);
    });
}

// True when no index job is pending, or once the current job has finished. m_indexDone stays false
// after a normal finish, and the job's flag then gives the answer.
bool ClangSourceIndexer::indexDone()
{
    return m_indexDone || (m_job && m_job->finished.load(std::memory_order_acquire));
}

bool ClangSourceIndexer::referencesDone()
{
    return m_referencesDone || (m_job && m_job->finished.load(std::memory_order_acquire));
}

void ClangSourceIndexer::indexFile(const QList<UnsavedBuffer> &buffers, const QStringList &arguments,
                                   bool, bool, bool, const QString &, QList<SourceEntry> *entries,
                                   QList<SourceDiagnostic> *diagnostics)
{
    auto job = std::make_shared<Job>();
    // Captures copies of the buffers and arguments, so the caller may change its own at once. The
    // two result pointers are captured as they are and may be null, in which case that result is
    // dropped.
    job->work = [buffers, arguments, entries, diagnostics](Job &self) {
        QList<SourceEntry> foundEntries;
        QList<SourceDiagnostic> foundDiagnostics;
        index(buffers, arguments, foundEntries, foundDiagnostics);
        if (self.cancelled.load())
            return;
        if (entries)
            entries->append(foundEntries);
        if (diagnostics)
            diagnostics->append(foundDiagnostics);
    };
    start(std::move(job));
    // Has to come after start(), whose cancel() sets both done flags to true. Setting it earlier
    // would make indexDone() report true while the worker is still parsing.
    m_indexDone = false;
}

void ClangSourceIndexer::findReferences(const QStringList &arguments, const QString &key,
                                        QList<SourceReference> *result)
{
    auto job = std::make_shared<Job>();
    job->work = [arguments, key, result](Job &self) {
        QList<SourceReference> found;
        references(arguments, key, found);
        if (!self.cancelled.load() && result)
            result->append(found);
    };
    start(std::move(job));
    // Set after start() for the same reason as in indexFile().
    m_referencesDone = false;
}

void ClangSourceIndexer::index(const QList<UnsavedBuffer> &buffers, const QStringList &arguments,
                               QList<SourceEntry> &entries, QList<SourceDiagnostic> &diagnostics)
{
    TranslationUnit tu(buffers, arguments);
    if (!tu.unit) {
        const QString error = libclang().error;
        diagnostics.append({ arguments.value(arguments.size() - 1), 0, 0,
                             error.isEmpty() ? QStringLiteral("The file could not be parsed") : error,
                             4 });
        return;
    }
    const unsigned count = libclang().clang_getNumDiagnostics(tu.unit);
    for (unsigned i = 0; i < count && diagnostics.size() < MaxRecords; ++i) {
        CXDiagnostic diagnostic = libclang().clang_getDiagnostic(tu.unit, i);
        const Location where = locationOf(libclang().clang_getDiagnosticLocation(diagnostic));
        diagnostics.append({ where.file, where.line, where.column,
                             take(libclang().clang_getDiagnosticSpelling(diagnostic)),
                             int(libclang().clang_getDiagnosticSeverity(diagnostic)) });
        libclang().clang_disposeDiagnostic(diagnostic);
    }
    // The lambda refers to itself by reference to descend into containers. Break ends just the
    // innermost visit, but the next cursor of the enclosing one meets the same full list, so the
    // whole walk stops soon after.
    Visitor visitor = [&](CXCursor cursor) {
        if (entries.size() >= MaxRecords)
            return CXChildVisit_Break;
        // Continue skips the cursor along with its children, so nothing below it is recorded.
        if (inSystemHeader(cursor))
            return CXChildVisit_Continue;
        const CXCursorKind kind = libclang().clang_getCursorKind(cursor);
        if (libclang().clang_isDeclaration(kind) || kind == CXCursor_MacroDefinition) {
            const Location where = locationOf(libclang().clang_getCursorLocation(cursor));
            const QString key = take(libclang().clang_getCursorUSR(cursor));
            // Built-in macros have no file; unnamed declarations no key.
            if (!where.file.isEmpty() && !key.isEmpty()) {
                SourceEntry entry;
                entry.key = key;
                entry.displayName = take(libclang().clang_getCursorDisplayName(cursor));
                entry.file = where.file;
                entry.line = where.line;
                entry.column = where.column;
                entry.definition = kind == CXCursor_MacroDefinition || libclang().clang_isCursorDefinition(cursor);
                entry.kind = int(kind);
                entries.append(entry);
            }
        }
        if (holdsDeclarations(kind))
            visit(cursor, visitor);
        return CXChildVisit_Continue;
    };
    visit(libclang().clang_getTranslationUnitCursor(tu.unit), visitor);
}

void ClangSourceIndexer::references(const QStringList &arguments, const QString &key,
                                    QList<SourceReference> &result)
{
    TranslationUnit tu({}, arguments);
    if (!tu.unit)
        return;
    const QByteArray wanted = key.toUtf8();
    // Unlike the visitor in index(), this one recurses everywhere, since uses sit inside function
    // bodies and expressions.
    Visitor visitor = [&](CXCursor cursor) {
        if (result.size() >= MaxRecords)
            return CXChildVisit_Break;
        if (inSystemHeader(cursor))
            return CXChildVisit_Continue;
        const CXCursorKind kind = libclang().clang_getCursorKind(cursor);
        const bool use = kind == CXCursor_DeclRefExpr || kind == CXCursor_MemberRefExpr
                         || kind == CXCursor_TypeRef || kind == CXCursor_MacroExpansion
                         || kind == CXCursor_MemberRef || libclang().clang_isDeclaration(kind)
                         || kind == CXCursor_MacroDefinition;
        if (use) {
            // A declaration or macro definition is compared by its own key, so the result includes
            // the places where the symbol is declared. Any other use is first resolved to what it
            // names.
            CXCursor target = libclang().clang_isDeclaration(kind) || kind == CXCursor_MacroDefinition
                                  ? cursor
                                  : libclang().clang_getCursorReferenced(cursor);
            if (!libclang().clang_Cursor_isNull(target)) {
                // Compared as raw UTF-8 and disposed of afterwards, which spares building a
                // QString for each cursor visited.
                CXString usr = libclang().clang_getCursorUSR(target);
                if (wanted == libclang().clang_getCString(usr)) {
                    // Records where the use stands, not where its target is declared.
                    const Location where = locationOf(libclang().clang_getCursorLocation(cursor));
                    if (!where.file.isEmpty())
                        result.append({ where.file, where.line, where.column });
                }
                libclang().clang_disposeString(usr);
            }
        }
        return CXChildVisit_Recurse;
    };
    visit(libclang().clang_getTranslationUnitCursor(tu.unit), visitor);
}
