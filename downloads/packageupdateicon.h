// The icon that shows while installed packages have newer versions on
// offer; a click asks the main window to update packages.
#pragma once

#include "downloads/zorvanupdateicon.h"

class PackageUpdateIcon : public ZorvanUpdateIcon
{
    Q_OBJECT
public:
    // Follows the package system's changes when there is one.
    explicit PackageUpdateIcon(QWidget *parent = nullptr);
    ~PackageUpdateIcon() override;

    // Installed packages whose available version is newer.
    static int outdatedPackageCount();

public slots:
    void refresh() override;

protected:
    void activate() override;
};
