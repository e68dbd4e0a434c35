/*
 * Saves a changed file under a name whose folder does not exist yet, then checks the bytes on disk
 * and the path the editor now holds. The answering object registers itself with the message box
 * class for as long as it lives, so the question raised inside saveAs is answered within that
 * call.
 */
#include "binaryedit/filebinaryedit.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanmessagebox.h"
#include "common/testsupport.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Says yes to every box and keeps the headings.
class YesToAll : public MessageBoxAnswerProvider
{
public:
    YesToAll() { ZorvanMessageBox::setAnswerProvider(this); }
    ~YesToAll() override { ZorvanMessageBox::setAnswerProvider(nullptr); }

    void answer(ZorvanMessageBox *box) override
    {
        headings.append(box->headerLabel()->text());
        for (int slot = 0; slot < box->buttonCount(); ++slot)
            if (box->button(slot)->text() == QLatin1String("&Yes")) {
                box->button(slot)->click();
                return;
            }
        ADD_FAILURE() << "no Yes button";
        box->reject();
    }

    QStringList headings;
};

} // namespace

TEST(ZorvanCheckedFile, TheBinaryEditorAsksItsQuestionsWhenSavingUnderANewName)
{
    QTemporaryDir dir;
    FileBinaryEdit edit(Path(testsupport::writeFile(dir.filePath("a.bin"), "data")));
    edit.overwriteByte(0, 'D');
    YesToAll yes;
    const Path target(dir.filePath("made/b.bin"));
    ASSERT_TRUE(edit.saveAs(target));
    // The whole list is compared, so a second question, or none at all, fails the test as well.
    EXPECT_EQ(yes.headings, QStringList({ "Directory does not exist" }));
    EXPECT_EQ(testsupport::readFile(target.toString()), "Data");
    EXPECT_EQ(edit.path(), target);
}

