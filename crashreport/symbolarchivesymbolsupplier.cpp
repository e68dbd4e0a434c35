/*
 * Answers Breakpad's requests for a module's symbols from the symbol archive instead of from a
 * directory on disk. A module's debug file and identifier form a path, the path gives a member
 * name, and the member's bytes up to the first zero byte are the symbol text. The lookups that
 * return text share one reading step, which records a failed read and reports the module as not
 * found. Text given out as a raw pointer stays in a buffer table until Breakpad frees that
 * module's data.
 */
#include "crashreport/symbolarchivesymbolsupplier.h"

#include "crashreport/symbolarchive.h"
#include "foundation/hexception.h"

#include "google_breakpad/processor/code_module.h"
#include "processor/logging.h"
#include "processor/pathname_stripper.h"


using google_breakpad::CodeModule;
using google_breakpad::PathnameStripper;
using google_breakpad::SystemInfo;

namespace {

QString memberName(const std::string &path)
{
    // Paths built here start with a slash but member names do not, so one leading slash is
    // dropped. The test for an empty path comes first because front() on an empty string is
    // undefined.
    return SymbolArchive::memberName((!path.empty() && path.front() == '/') ? path.substr(1) : path);
}

} // namespace

SymbolArchiveSymbolSupplier::SymbolArchiveSymbolSupplier(SymbolArchive *archive)
    : m_archive(archive)
{
}

SymbolArchiveSymbolSupplier::~SymbolArchiveSymbolSupplier() = default;

// For debug file "/usr/lib/libfoo.so" and identifier "ABC0" the result is
// "/libfoo.so/ABC0/libfoo.so.sym"; for "app.pdb" it is "/app.pdb/ABC0/app.sym". An empty result
// means that the module cannot be looked up.
std::string SymbolArchiveSymbolSupplier::symbolFilePath(const CodeModule *module)
{
    if (!module)
        return {};
    const std::string debugFile = PathnameStripper::File(module->debug_file());
    if (debugFile.empty()) {
        BPLOG(ERROR) << "Can't construct symbol file path without debug_file "
                        "(code_file = "
                     << PathnameStripper::File(module->code_file()) << ")";
        return {};
    }
    const std::string identifier = module->debug_identifier();
    if (identifier.empty()) {
        BPLOG(ERROR) << "Can't construct symbol file path without debug_identifier "
                        "(code_file = "
                     << PathnameStripper::File(module->code_file())
                     << ", debug_file = " << debugFile << ")";
        return {};
    }
    static const std::string pdb = ".pdb";
    std::string symbolName = debugFile;
    // The size test keeps the unsigned subtraction from wrapping on names shorter than the suffix,
    // which would make compare throw. The match is case-sensitive.
    if (symbolName.size() >= pdb.size()
        && symbolName.compare(symbolName.size() - pdb.size(), pdb.size(), pdb) == 0)
        symbolName.erase(symbolName.size() - pdb.size());
    symbolName += ".sym";
    return "/" + debugFile + "/" + identifier + "/" + symbolName;
}

bool SymbolArchiveSymbolSupplier::symbolFileExists(const std::string &path) const
{
    // A null archive holds no file, so GetSymbolFile then ends in NOT_FOUND.
    return m_archive && m_archive->findFile(memberName(path)) != nullptr;
}

// Leaves text as it was when there is no archive or no such member. Unlike symbolText, it lets an
// HException from the read pass to the caller.
void SymbolArchiveSymbolSupplier::readSymbolFile(const std::string &path, std::string &text) const
{
    if (!m_archive)
        return;
    const PackageArchiveFile *member = m_archive->findFile(memberName(path));
    if (!member)
        return;
    const QByteArray data = m_archive->readFileData(member);
    const qsizetype end = data.indexOf('\0');
    text.assign(data.constData(), size_t(end < 0 ? data.size() : end));
}

google_breakpad::SymbolSupplier::SymbolResult
SymbolArchiveSymbolSupplier::GetSymbolFile(const CodeModule *module, const SystemInfo *,
                                           std::string *symbolFile)
{
    // Cleared first, so that the caller sees an empty name after NOT_FOUND.
    symbolFile->clear();
    const std::string path = symbolFilePath(module);
    if (path.empty())
        return NOT_FOUND;
    if (!symbolFileExists(path)) {
        BPLOG(INFO) << "No symbol file at " << path;
        return NOT_FOUND;
    }
    *symbolFile = path;
    return FOUND;
}

google_breakpad::SymbolSupplier::SymbolResult
SymbolArchiveSymbolSupplier::symbolText(const CodeModule *module, const SystemInfo *systemInfo,
                                        std::string *symbolFile, QByteArray &data,
                                        qsizetype &length)
{
    // FOUND also proves that the archive is not null and holds the member, which the unchecked
    // lookup below relies on.
    const SymbolResult result = GetSymbolFile(module, systemInfo, symbolFile);
    if (result != FOUND)
        return result;
    try {
        data = m_archive->readFileData(m_archive->findFile(memberName(*symbolFile)));
    } catch (const HException &e) {
        // Not passed on: an exception through Breakpad's frames would end the
        // whole analysis, and the report would lose every stack for want of
        // one module's names.
        m_readErrors.push_back(e.message());
        // GetSymbolFile has already filled in the name, and it must not outlive the failed read.
        symbolFile->clear();
        return NOT_FOUND;
    }
    // Only the length is cut, so data may be longer. The byte at length is zero either way: the
    // first zero found, or the array's own terminator.
    const qsizetype end = data.indexOf('\0');
    length = end < 0 ? data.size() : end;
    return FOUND;
}

google_breakpad::SymbolSupplier::SymbolResult
SymbolArchiveSymbolSupplier::GetSymbolFile(const CodeModule *module, const SystemInfo *systemInfo,
                                           std::string *symbolFile, std::string *symbolData)
{
    symbolData->clear();
    QByteArray data;
    qsizetype length = 0;
    const SymbolResult result = symbolText(module, systemInfo, symbolFile, data, length);
    if (result == FOUND)
        symbolData->assign(data.constData(), size_t(length));
    return result;
}

google_breakpad::SymbolSupplier::SymbolResult
SymbolArchiveSymbolSupplier::GetCStringSymbolData(const CodeModule *module,
                                                  const SystemInfo *systemInfo,
                                                  std::string *symbolFile, char **symbolData,
                                                  size_t *symbolDataSize)
{
    // When nothing is found, the caller's pointer and size are left untouched. Otherwise the size
    // counts the closing zero, so six characters of text give 7.
    QByteArray data;
    qsizetype length = 0;
    const SymbolResult result = symbolText(module, systemInfo, symbolFile, data, length);
    if (result != FOUND)
        return result;
    // The resolver parses a zero-terminated buffer in place and hands it back
    // through FreeSymbolData. A byte array always ends in a zero byte past its
    // size, so the text up to its first zero byte is handed over as it is,
    // without a copy (data() detaches nothing: this array is its only owner).
    *symbolData = data.data();
    *symbolDataSize = size_t(length) + 1;
    // Moving the array hands over its block without relocating it, so the pointer taken above
    // stays valid. The entry must live until FreeSymbolData; a second load for the same code file
    // replaces it and ends the earlier buffer.
    m_buffers[module->code_file()] = std::move(data);
    return FOUND;
}

void SymbolArchiveSymbolSupplier::FreeSymbolData(const CodeModule *module)
{
    // Uses the same key as the load. A module that has no buffer is simply ignored.
    if (module)
        m_buffers.erase(module->code_file());
}
