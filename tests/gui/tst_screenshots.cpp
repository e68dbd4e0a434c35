// Renders the dialogs offscreen into build/artifacts so that their look can
// be checked by eye.
#include "gui/messageboxanswerprovider.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/environmentsettings.h"
#include "project/environmentpropertyvalue.h"
#include "project/propertyclass.h"
#include "common/testsupport.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString artifactPath(const QString &name)
{
    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

class GrabAndAnswer : public MessageBoxAnswerProvider
{
public:
    explicit GrabAndAnswer(QString path)
        : m_path(std::move(path))
    {
        ZorvanMessageBox::setAnswerProvider(this);
    }
    ~GrabAndAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        saved = box->grab().save(m_path);
        box->button(box->buttonCount() - 1)->click();
    }
    bool saved = false;

private:
    QString m_path;
};

} // namespace

TEST(Screenshots, DialogWithHeadingContentAndButtons)
{
    ZorvanDialog dialog;
    dialog.setCaption("Crash Report");
    dialog.createHeader("Send a crash report");
    auto *content = new QVBoxLayout(dialog.mainFrame());
    content->setContentsMargins(20, 20, 20, 20);
    content->addWidget(new QLabel("Describe what you were doing when the program stopped:",
                                  dialog.mainFrame()));
    content->addWidget(new QLineEdit("Building the solution", dialog.mainFrame()));
    content->addStretch(1);
    dialog.createButtons(0x101, 0x202);
    dialog.resize(480, 260);
    dialog.show();
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(artifactPath("zorvandialog.png")));
    // The header is painted with the dialog-header preset: dark blue at the left.
    const QColor header = image.pixelColor(2, 10);
    EXPECT_LT(header.red(), 40);
    EXPECT_GT(header.blue(), 100);
}

TEST(Screenshots, WarningMessageBoxWithShowAgainOption)
{
    EnvironmentSettings settings;
    PropertyClass cls("Environment/Screenshot/Ask", "(Internal)", "(Internal)", "(Internal)",
                      "(Internal)", "Yes", PropertyClass::Boolean);
    EnvironmentPropertyValue option(&cls, 1);
    GrabAndAnswer grab(artifactPath("zorvanmessagebox.png"));
    const QString name = "report <draft>.txt";
    ZorvanMessageBox::popup(ZorvanMessageBox::Warning, nullptr, "Warning",
                            "File '" + name + "' exists",
                            "The file '" + name.toHtmlEscaped()
                                    + "' already exists.\n\nDo you want to replace it?",
                            0x1003, 0x304, 0, &option);
    EXPECT_TRUE(grab.saved);
}

TEST(Screenshots, ErrorMessageBox)
{
    GrabAndAnswer grab(artifactPath("zorvanmessagebox-error.png"));
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, nullptr, "Error", "Can't create directory",
                            "Cannot create directory '/opt/readonly/out'.", 0x101);
    EXPECT_TRUE(grab.saved);
}
