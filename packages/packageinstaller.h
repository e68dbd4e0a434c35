// Puts package files on disk and takes them off again. An installation asks
// every question first and then happens as a whole: when the user stops it,
// a file cannot be written and the user gives up, or the archive turns out
// damaged, the folders are left as they were.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class PackageSystem;

// Installs the package archive at path. name gives the package's name when
// the description has none and receives the description's name. With
// removeFirst the installed version's files are replaced as a whole, except
// those changed since they were installed, or that an earlier installer's
// record cannot show it wrote: the user is asked before the new version
// writes over one, and those kept are named. The manifest carries the
// installer's own record: the files the installation wrote, each with the
// CRC-32 of the bytes written, and the folders it made; records the
// package's description brought along are dropped. A package whose
// description would replace another package's manifest is refused. missing
// (optional) receives the names of dependencies without a record. True when
// the installation ran to its end, false when the user stopped it. Throws
// HException when the file is no package archive, has no description or is
// damaged.
bool installPackage(PackageSystem *system, const QString &path, QString &name, bool announce,
                    bool removeFirst, QStringList *missing);
// Deletes the installed files of the named package that the installer's
// record shows it wrote and that still hold the bytes written, the
// manifest while it holds the bytes it was read from, and the folders the
// installation made that are left empty. A file changed since is kept and
// the user told which, unless already told (changedFilesNamed); a file an
// earlier installer's record lists and the installed version's archive in
// the downloads folder does not show as the package's is kept and named
// too. The record stays, without installed version. The files go as a
// whole: a removal cut short by the process's death is finished or undone
// by the next start, and when one file cannot go none does and HException
// says why (the package stays installed).
void removeInstalledPackage(PackageSystem *system, const QString &name, bool changedFilesNamed = false);
// Lets the user pick package files and installs each one.
void chooseAndInstallPackageFiles(PackageSystem *system, QStringList *missing);

// Pages and project files of old packages that point into the product's
// installation folder are made to point into the packages folder wherever
// the product does not hold the named file. Returns the bytes unchanged when
// nothing was replaced.
QByteArray rewriteInstallationReferences(const QByteArray &bytes);
