/*
 * Lays out an editable folder list with a Browse button and reports the text standing in it. A
 * folder picked through browse() becomes the current entry, so directory() reads typed and chosen
 * folders in the same way.
 */
#include "projectwindow/halvorinimportprojectdialog.h"

#include "gui/filedialog.h"
#include "gui/zorvanframe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HalvorinImportProjectDialog::HalvorinImportProjectDialog(QWidget *parent)
    : ZorvanDialog(parent, "HalvorinImportProjectDialog", true, "Import Project Dialog",
                   QSize(480, 160))
    , m_directories(new QComboBox(mainFrame()))
{
    setWindowTitle(QStringLiteral("Import Project"));
    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(12, 12, 12, 12);
    auto *directoryLabel = new QLabel(QStringLiteral("&Installation directory:"), mainFrame());
    directoryLabel->setBuddy(m_directories);
    layout->addWidget(directoryLabel);
    auto *row = new QHBoxLayout;
    m_directories->setEditable(true);
    // The stretch gives the list the spare width, while the button keeps its natural size.
    row->addWidget(m_directories, 100);
    auto *browseButton = new QPushButton(QStringLiteral("&Browse..."), mainFrame());
    row->addWidget(browseButton);
    layout->addLayout(row);
    layout->addStretch(100);
    createButtons(int(Ok) | DefaultButton, int(Cancel) | EscapeButton);
    connect(browseButton, &QPushButton::clicked, this, &HalvorinImportProjectDialog::browse);
}

QString HalvorinImportProjectDialog::directory() const
{
    return m_directories->currentText();
}

void HalvorinImportProjectDialog::browse()
{
    FileDialogRequest request;
    request.directory = true;
    request.mustExist = true;
    request.title = QStringLiteral("Installation directory");
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    // A cancelled dialog or an empty answer leaves the list and the current text untouched.
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    QString path = answer.files.first();
    // Folders are listed with forward slashes: C:\Tools\ide becomes C:/Tools/ide.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An equal entry further down stays: the newest choice is simply on top.
    m_directories->insertItem(0, QIcon(), path);
    // Inserting above the current entry leaves that entry current, so the new one has to be
    // selected for directory() to return it.
    m_directories->setCurrentIndex(0);
}
