// A kind of file the host knows how to open, edit or run, with the picture
// that stands for it; registered in the main window's file-type registry
// under its key (a lower-case extension, or the document type name of XML
// files that declare one).
#pragma once

#include "foundation/path.h"

#include <QMap>
#include <QPixmap>
#include <QString>

class ProjectElement;

class FileType
{
public:
    virtual ~FileType() = default;

    // Each returns false when the type does not handle the file that way.
    virtual bool open(const Path &file, ProjectElement *element) = 0;
    virtual bool edit(const Path &file, ProjectElement *element) = 0;
    virtual bool run(const Path &file, ProjectElement *element) = 0;
    virtual QPixmap pixmap() const { return QPixmap(); }
    // What the type is for; a later start of the IDE may hand over only
    // files of the kind HandOverKind (documents the IDE opens itself).
    static constexpr int HandOverKind = 4;
    virtual int kind() const { return 0; }
};

using FileTypeMap = QMap<QString, FileType *>;

// The process-wide registry; the host enters its types, not owned.
FileTypeMap &fileTypeRegistry();

// The type of the file: for an ".xml" file the entry of its document type
// name comes first, then the entry of its last extension in lower case;
// null when neither has one.
FileType *findFileType(const FileTypeMap &map, const Path &file);
