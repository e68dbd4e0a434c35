// The source-control data that the project tree keeps: the repository a
// solution lives in, the login to it, and one record per tree item.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// Where a working copy lives.
struct RepositoryInformation
{
    QByteArray root; // working-copy root directory
    QByteArray location; // repository location
    QByteArray pathInRepository; // may be empty
};

// Held in memory only: written to no file and no log.
struct SourceControlLogin
{
    QByteArray userName;
    QByteArray password;
};

// What a provider reports for one path.
struct SourceControlStatus
{
    enum Flag {
        Controlled = 0x1,
        Locked = 0x2,
        Modified = 0x4,
        UpdateAvailable = 0x8,
        Conflict = 0x10,
        Removed = 0x20,
        Added = 0x40
    };
    int flags = 0;
    QByteArray detail;
    QByteArray baseRevision;
    QByteArray repositoryRevision;
    QByteArray note;
};

// The source-control record of one tree item.
struct VcsRecord
{
    enum State { NotControllable = 0, Unknown = 1, Controlled = 2, NotControlled = 3 };
    int state = NotControllable;
    int flags = 0;
    QString stateText;
    QString baseRevision;
    QString repositoryRevision;
    QString note;
    QString workingCopyPath; // null outside the working copy
    QString detail;
    QPixmap pixmap;
};
