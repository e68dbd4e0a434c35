/*
 * Answers for a file without debug information: lists stay as the caller passed them and both
 * walks end at the first call. The included record types must be complete for their unique_ptrs to
 * be destroyed.
 */
#include "foundation/debugger/outputfileinfo.h"

#include "foundation/debugger/sectioninformation.h"
#include "foundation/debugger/segmentinformation.h"
#include "foundation/debugger/symbolinfo.h"

OutputFileInfo::~OutputFileInfo() = default;

void OutputFileInfo::segments(std::vector<std::unique_ptr<SegmentInformation>> &) {}

void OutputFileInfo::sections(std::vector<std::unique_ptr<SectionInformation>> &) {}

std::unique_ptr<SymbolInfo> OutputFileInfo::nextSymbol()
{
    return nullptr;
}

std::unique_ptr<SymbolInfo> OutputFileInfo::nextCallGraphRoot()
{
    return nullptr;
}

void OutputFileInfo::callees(quint32, std::vector<std::pair<quint64, std::unique_ptr<SymbolInfo>>> &)
{
}
