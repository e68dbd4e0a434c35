#include "gui/commandguard.h"

#include "foundation/hexception.h"
#include "foundation/zorvancancelexception.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"

#include <QApplication>

bool CommandGuard::run(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const ZorvanCancelException &) {
        return false;
    } catch (const HException &error) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, QApplication::activeWindow(), QString(),
                                QString(), error.text().toHtmlEscaped(), ZorvanDialog::Ok);
        return false;
    }
}
