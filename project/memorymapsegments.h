// The segments the memory summary and the memory-usage window lay sections
// into: the output file's own, else the regions of the project's memory map.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class OutputFileInfo;
class ProjectElement;
class ProjectSystem;
class SegmentInformation;

// Fills the segments, sorted by start (ties: smaller first), without empty
// segments and without a second one at a start already kept. Memory-map
// regions get an empty second name and used 0; a region that would cover
// the whole 32-bit address space is cut to end one byte short of its top.
void getSegmentInformation(OutputFileInfo *info, ProjectSystem *system, ProjectElement *element,
                           const QString &configuration,
                           std::vector<std::unique_ptr<SegmentInformation>> &segments);
