/*
 * Runs a command and turns cancellation, HException and ParserException into a false return,
 * showing a box for the latter two; an exception that matches none of these handlers passes on to
 * the caller.
 */
#include "gui/commandguard.h"

#include "foundation/hexception.h"
#include "foundation/parserexception.h"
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
        // The text is escaped so that characters such as < or & are not read as markup.
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, QApplication::activeWindow(), QString(),
                                QString(), error.text().toHtmlEscaped(), ZorvanDialog::Ok);
        return false;
    } catch (const ParserException &error) {
        // An expression the debugger or a script could not evaluate.
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, QApplication::activeWindow(), QString(),
                                QString(), error.message().toHtmlEscaped(), ZorvanDialog::Ok);
        return false;
    }
}
