/*
 * Lets the user edit a stored path by typing or browsing, with the line edit as a working copy.
 * The text comes from the PropertyValue at construction and in refresh, and goes back in accept,
 * so until then nothing stored changes. Browsing and opening work on the text as it stands,
 * accepted or not.
 */
#include "projectwindow/patheditpropertyacceptor.h"

#include "foundation/path.h"
#include "gui/edit.h"
#include "gui/filedialog.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QHBoxLayout>
#include <QPushButton>

PathEditPropertyAcceptor::PathEditPropertyAcceptor(QWidget *parent, PropertyValue *value,
                                                   int mode, const QString &filter,
                                                   const QString &caption)
    : QWidget(parent)
    , PropertyAcceptorInterface(value)
    , m_mode(mode)
    , m_filter(filter)
    , m_caption(caption)
    , m_lineEdit(new ZorvanLineEdit(this, "acceptor:flat"))
    , m_browseButton(new QPushButton(tr("Browse..."), this))
    , m_openButton(new QPushButton(tr("Open"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit, 100);
    layout->addWidget(m_browseButton);
    layout->addWidget(m_openButton);
    if (value) {
        m_lineEdit->setText(value->value());
        if (value->propertyClass())
            setWhatsThis(value->propertyClass()->longText());
    }
    connect(m_browseButton, &QPushButton::clicked, this, &PathEditPropertyAcceptor::browse);
    connect(m_openButton, &QPushButton::clicked, this, &PathEditPropertyAcceptor::open);
}

// Replaces the text with the stored value, dropping edits that were not accepted.
void PathEditPropertyAcceptor::refresh()
{
    if (m_propertyValue)
        m_lineEdit->setText(m_propertyValue->value());
}

void PathEditPropertyAcceptor::accept()
{
    if (m_propertyValue)
        m_propertyValue->setValue(m_lineEdit->text());
}

// QWidget's function of this name is not virtual, so a call through a QWidget pointer reaches that
// one and not this.
void PathEditPropertyAcceptor::setEnabled(bool enabled)
{
    m_lineEdit->setEnabled(enabled);
    m_browseButton->setEnabled(enabled);
    m_openButton->setEnabled(enabled);
}

void PathEditPropertyAcceptor::browse()
{
    FileDialogRequest request;
    request.directory = m_mode != ChooseFile;
    request.mustExist = true;
    request.folder = m_lineEdit->text();
    request.title = m_caption;
    request.owner = this;
    // The filter is passed on for files alone, as a folder choice has no use for it.
    if (m_mode == ChooseFile && !m_filter.isEmpty())
        request.filters << m_filter;
    const FileDialogAnswer answer = runFileDialog(request);
    // The old text survives a cancelled dialog as well as an answer without a usable first name.
    if (answer.accepted && !answer.files.isEmpty() && !answer.files.first().isEmpty())
        m_lineEdit->setText(answer.files.first());
}

// The slot's name and argument types are matched at run time, so changing openFile in the main
// window would still compile but make this call fail. The direct connection runs it before
// returning.
void PathEditPropertyAcceptor::open()
{
    const QString text = m_lineEdit->text();
    if (text.isEmpty() || !mainWindow)
        return;
    // Reached by name: opening by file type is the host window's command.
    QMetaObject::invokeMethod(mainWindow, "openFile", Qt::DirectConnection,
                              Q_ARG(Path, Path(text)), Q_ARG(int, 0));
}
