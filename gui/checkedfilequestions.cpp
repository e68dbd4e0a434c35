// The checked file's questions as message boxes over the main window. The
// foundation's checked file knows no widgets; this asker is installed when
// the GUI level's library is loaded.
#include "foundation/zorvancheckedfile.h"
#include "gui/dialogparent.h"
#include "gui/zorvanmessagebox.h"
#include "settings/environmentsettings.h"

namespace {

// The top-level window around the dialog parent, or null when there is no such widget.
QWidget *questionParent()
{
    QWidget *owner = DialogParent::window();
    return owner ? owner->window() : nullptr;
}

// Both questions turn the popup's result into a yes or no: 4 is the refusal, and any other result
// counts as consent.
class MessageBoxQuestions : public CheckedFileQuestions
{
public:
    bool replaceExistingFile(const QString &name, bool useShowAgainOption) override
    {
        // Null when the caller did not ask for the option or the environment settings do not
        // exist.
        PropertyValue *showAgain = useShowAgainOption && environmentSettings
            ? environmentSettings->option(
                  QString::fromLatin1(ZorvanCheckedFile::ShowAgainOptionName))
            : nullptr;
        // The "exists" line takes the name as it is, while the longer message takes it escaped, so
        // that a name such as a<b>.txt cannot act as markup there.
        return ZorvanMessageBox::popup(ZorvanMessageBox::Warning, questionParent(),
                   QStringLiteral("Warning"), QStringLiteral("File '%1' exists").arg(name),
                   QStringLiteral("The file '") + name.toHtmlEscaped()
                       + QStringLiteral("' already exists.\n\nDo you want to replace it?"),
                   0x1003, 0x304, 0, showAgain)
            != 4;
    }

    bool createMissingFolder(const QString &folder) override
    {
        return ZorvanMessageBox::popup(ZorvanMessageBox::Warning, questionParent(),
                   QStringLiteral("Warning"), QStringLiteral("Directory does not exist"),
                   QStringLiteral("The directory '") + folder.toHtmlEscaped()
                       + QStringLiteral("' does not exist.\n\nDo you want to create it?"),
                   0x103, 0x204)
            != 4;
    }

    // Only reports the failure: the popup's result is dropped, as there is nothing to decide.
    void folderNotCreated(const QString &folder) override
    {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, questionParent(),
            QStringLiteral("Error"), QStringLiteral("Can't create directory"),
            QStringLiteral("Cannot create directory '") + folder.toHtmlEscaped()
                + QStringLiteral("'."),
            0x101);
    }
};

MessageBoxQuestions messageBoxQuestions;
// The comma expression runs setQuestions during static initialisation and gives true to the
// constant. The object is defined just above in the same unit, so it is constructed before its
// address is handed over.
const bool installed = (ZorvanCheckedFile::setQuestions(&messageBoxQuestions), true);

} // namespace
