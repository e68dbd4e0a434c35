// The editor interface: every open document (the code editor, the binary
// editor) is handled by the main window through it. It sits with the base
// widgets because the places store lists the open editors: everything below
// the editors' level reaches an editor only through qobject_cast and virtual
// calls.
#pragma once

#include "foundation/path.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class Edit
{
public:
    // The read-only mode: 0 editable, 1 the file is write-protected (editing
    // asks first), 2 locked.
    using ModState = int;

    // Tells the observer, when one is installed, that the set of editors
    // changed.
    virtual ~Edit();
    // The application shell installs this to hear of every editor that goes.
    static void setEndObserver(std::function<void(Edit *)> observer);

    virtual int sizeOnDisk() { return -1; }
    virtual int numberOfLines() { return -1; }
    virtual Path fileName() const = 0;
    // A mode 2 editor keeps its mode unless forced.
    virtual void setReadOnlyMode(ModState mode, bool force) = 0;
    // Follows the file: write-protected gives 1, writable 0 (not forced).
    // Nothing changes while the file does not exist.
    virtual void updateReadOnlyMode();
    virtual bool load(const Path &path) = 0;
    virtual bool modified() = 0;
    virtual bool readOnly() = 0;
    virtual void resetModified() = 0;
    virtual bool canEdit() { return !readOnly(); }
    // The position text of the status bar; null when the editor has none.
    virtual QString statusText() { return QString(); }
    virtual bool save() = 0;
    // Asks about unsaved changes: 1 go on (nothing to save, or saved),
    // 0 go on without saving, -1 stop (cancelled, or the save failed).
    virtual int checkSave();
    // False when the editor refuses to close.
    virtual bool close(bool force) = 0;
    virtual void setCaption(const QString &caption) = 0;
    // The main window's command numbers (2 save, 17 copy, 41 undo, ...).
    virtual bool isCommandEnabled(int command) = 0;

    // The file's modification time and size at the last load or save (the
    // size -1 while unknown).
    QDateTime fileTime;
    qint64 fileSize = -1;
    // Which file it was (device and inode) and its change time in
    // nanoseconds (-1 while unknown): a program may set the modification
    // time back, but not the change time, and a file put in by a rename is
    // another inode.
    quint64 fileDevice = 0;
    quint64 fileInode = 0;
    qint64 fileChangeNs = -1;

    // Takes the file's time, size, identity and change time as they are
    // now: after a load or save. knownSize: the size the editor read or
    // wrote, when it knows it (else the file's).
    void rememberDiskState(qint64 knownSize = -1);
    // Whether another program wrote the file since the last load or save:
    // its time, its size, its change time or the file itself (a rename put
    // another in its place) differ. A file gone or never loaded is no
    // change.
    bool changedOnDisk() const;
    // Before a save replaces the file: when another program changed it, asks
    // whether to overwrite it (parent: the box's owner). True to go on.
    bool confirmReplacingOutsideChange(QWidget *parent);
};

#define Edit_iid "org.zorvan.Edit"
Q_DECLARE_INTERFACE(Edit, Edit_iid)
