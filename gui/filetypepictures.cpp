/*
 * Holds the picture provider in a function-local static, created on first use; while that function
 * is empty, available is false and pixmap returns a null pixmap.
 */
#include "gui/filetypepictures.h"

namespace {

std::function<QPixmap(const QString &)> &provider()
{
    static std::function<QPixmap(const QString &)> installed;
    return installed;
}

} // namespace

QPixmap FileTypePictures::pixmap(const QString &fileName)
{
    return provider() ? provider()(fileName) : QPixmap();
}

bool FileTypePictures::available()
{
    return bool(provider());
}

void FileTypePictures::setProvider(std::function<QPixmap(const QString &)> picture)
{
    provider() = std::move(picture);
}
