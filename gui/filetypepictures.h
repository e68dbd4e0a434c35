// The small picture shown beside a file's name, by the file's type. The
// application shell, which knows the editors and file types, installs the
// provider; without one a file has no such picture.
#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

namespace FileTypePictures {

// The picture for the file name, or a null pixmap without a provider.
QPixmap pixmap(const QString &fileName);
bool available();
void setProvider(std::function<QPixmap(const QString &)> provider);

} // namespace FileTypePictures
