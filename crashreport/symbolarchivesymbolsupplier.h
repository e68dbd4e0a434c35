// Breakpad's symbol supplier over the symbol archive: it serves the text
// symbol files of the crashed program's modules out of the archive, under the
// names that Breakpad's symbol-store layout gives them, instead of from a
// folder tree.
#pragma once

#include "google_breakpad/processor/symbol_supplier.h"

#include <QByteArray>

#include <map>
#include <string>
#include <vector>

class SymbolArchive;

class SymbolArchiveSymbolSupplier : public google_breakpad::SymbolSupplier
{
public:
    // The archive is not owned; it may be unopened (then nothing is found).
    explicit SymbolArchiveSymbolSupplier(SymbolArchive *archive);
    ~SymbolArchiveSymbolSupplier() override;

    SymbolArchiveSymbolSupplier(const SymbolArchiveSymbolSupplier &) = delete;
    SymbolArchiveSymbolSupplier &operator=(const SymbolArchiveSymbolSupplier &) = delete;

    // The symbol-store path of a module under the empty root:
    // "/" debug-file "/" identifier "/" name.sym, where a final ".pdb" (exact
    // case) of the debug file gives way to ".sym" and any other name gets
    // ".sym" appended. Empty (and an error line on std::cerr, as Breakpad
    // writes it) when the module has no debug file or no identifier.
    static std::string symbolFilePath(const google_breakpad::CodeModule *module);

    // True when the archive holds the member that the path names (one
    // leading "/" dropped).
    bool symbolFileExists(const std::string &path) const;
    // Sets text to the member's bytes up to the first zero byte; leaves it
    // unchanged when there is no such member. Throws HException when the
    // archive cannot read the member.
    void readSymbolFile(const std::string &path, std::string &text) const;

    // A member that the archive holds but cannot give (a damaged or
    // truncated payload) is recorded in readErrors() and answered as
    // missing, so that the analysis goes on without its symbols.
    SymbolResult GetSymbolFile(const google_breakpad::CodeModule *module,
                               const google_breakpad::SystemInfo *systemInfo,
                               std::string *symbolFile) override;
    SymbolResult GetSymbolFile(const google_breakpad::CodeModule *module,
                               const google_breakpad::SystemInfo *systemInfo,
                               std::string *symbolFile, std::string *symbolData) override;
    SymbolResult GetCStringSymbolData(const google_breakpad::CodeModule *module,
                                      const google_breakpad::SystemInfo *systemInfo,
                                      std::string *symbolFile, char **symbolData,
                                      size_t *symbolDataSize) override;
    void FreeSymbolData(const google_breakpad::CodeModule *module) override;

    // The archive's reasons for the members it could not give, in the order met.
    const std::vector<std::string> &readErrors() const { return m_readErrors; }

private:
    // GetSymbolFile, then the member's bytes in data and the length of its
    // text (up to the first zero byte). A member the archive cannot give is
    // NOT_FOUND, its reason recorded.
    SymbolResult symbolText(const google_breakpad::CodeModule *module,
                            const google_breakpad::SystemInfo *systemInfo, std::string *symbolFile,
                            QByteArray &data, qsizetype &length);

    SymbolArchive *m_archive;
    // Buffers handed to the resolver, by code file, until it gives them back:
    // the inflated member itself, so each member is inflated once and never copied.
    std::map<std::string, QByteArray> m_buffers;
    std::vector<std::string> m_readErrors;
};
