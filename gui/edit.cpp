#include "gui/edit.h"

#include "gui/zorvanmessagebox.h"

#include <QApplication>

namespace {

std::function<void(Edit *)> &endObserver()
{
    static std::function<void(Edit *)> observer;
    return observer;
}

} // namespace

Edit::~Edit()
{
    if (endObserver())
        endObserver()(this);
}

void Edit::setEndObserver(std::function<void(Edit *)> observer)
{
    endObserver() = std::move(observer);
}

void Edit::updateReadOnlyMode()
{
    const Path file = fileName();
    if (file.isEmpty() || !file.exists())
        return;
    setReadOnlyMode(file.isWritable() ? 0 : 1, false);
}

int Edit::checkSave()
{
    if (!modified())
        return 1;
    const Path file = fileName();
    constexpr int Yes = 3, No = 4, Cancel = 2;
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning,
        QApplication::activeWindow(), QString(),
        QStringLiteral("File %1 is modified").arg(file.fileName()),
        QStringLiteral("Do you want to save the changes made to %1?")
            .arg(file.toString().toHtmlEscaped()),
        Yes | ZorvanDialog::DefaultButton, No, Cancel | ZorvanDialog::EscapeButton);
    if (answer == Yes)
        return save() ? 1 : -1;
    return answer == No ? 0 : -1;
}
