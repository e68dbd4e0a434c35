// The two file kinds the project window's new-file commands offer, "C File"
// and "C++ File", made of the template class the command needs (one that
// adds the file to a project, or one that only records it).
#pragma once

#include <QPixmap>
#include <QString>

template <typename Kind>
struct CFileKinds
{
    Kind c { nullptr, QStringLiteral("C"), QStringLiteral("C File"),
             QStringLiteral("Creates a C source file."), QStringLiteral("c"), QPixmap() };
    Kind cpp { nullptr, QStringLiteral("C++"), QStringLiteral("C++ File"),
               QStringLiteral("Creates a C++ source file."), QStringLiteral("cpp"), QPixmap() };
};
