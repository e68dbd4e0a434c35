// A file that asks the user before it replaces an existing file or creates a
// missing folder for a new one, so that no save silently overwrites.
#pragma once

#include "foundation/savefile.h"

#include <QFile>
#include <QString>

// Who puts the checked file's questions to the user. The GUI level installs
// the one that shows message boxes; a program without it has nobody to ask,
// and its writes go ahead as a command-line tool's would.
class CheckedFileQuestions
{
public:
    virtual ~CheckedFileQuestions() = default;
    // "File '<name>' exists": true to replace it. useShowAgainOption lets the
    // user's standing answer stand in for the question.
    virtual bool replaceExistingFile(const QString &name, bool useShowAgainOption) = 0;
    // "Directory does not exist": true to create it.
    virtual bool createMissingFolder(const QString &folder) = 0;
    // "Can't create directory".
    virtual void folderNotCreated(const QString &folder) = 0;
};

class ZorvanCheckedFile : public QFile
{
    Q_OBJECT
public:
    using QFile::open;
    using QFile::QFile;

    // The Boolean environment option that lets the user stop being asked
    // before a file is replaced. The host registers it; without it (or with
    // useShowAgainOption false) the question is always put.
    static constexpr const char *ShowAgainOptionName = "Environment/Confirm Replacing Files";

    // Whether the file may be opened in that mode: for writing, the user
    // agrees to replace an existing file and to create a missing folder
    // (which is then created); for reading, always. Never throws.
    static bool confirmWrite(const QString &fileName, OpenMode mode, bool useShowAgainOption);

    // The questions' asker, not owned; null puts none.
    static void setQuestions(CheckedFileQuestions *questions);
    static CheckedFileQuestions *questions();

    // confirmWrite on the file's name, then QFile::open.
    bool open(OpenMode mode, bool useShowAgainOption);
    // The same without the show-again option, so generic code that opens a
    // checked file is checked too.
    bool open(OpenMode mode) override;
};

// The checked file for a file the user keeps: the same questions before it
// opens, then the bytes replace the old file only at commit() (see
// QTx::SaveFile), so a full disk or a kill never leaves a cut file. Every
// checked write goes through it; ZorvanCheckedFile stays for reading and
// for appending.
class ZorvanCheckedSaveFile : public QTx::SaveFile
{
public:
    using QTx::SaveFile::SaveFile;

    // confirmWrite on the file's name, then SaveFile::open. A question the
    // user declines leaves errorString() empty: there is nothing to report.
    bool open(OpenMode mode, bool useShowAgainOption);
    bool open(OpenMode mode) override;
};
