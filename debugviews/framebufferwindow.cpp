/*
 * Shows a block of target memory as a picture, one 32-bit entry per pixel. evaluate reads the
 * boxes, checks the address and creates an image of the requested size; read then asks the
 * debugger for the memory, which comes back through addEntry into that image and ends up as the
 * label's pixmap. update repeats the read with the address and image already set. Without an image
 * or a connection, or when the target fails, read shows a text badge in the same label.
 */
#include "debugviews/framebufferwindow.h"

#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/debugger/memoryaccessexception.h"
#include "foundation/parserexception.h"
#include "gui/fontscale.h"
#include "gui/zorvanlineargradient.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollArea>

namespace {

// Null when there is no main window, so callers must test the result before use.
DebuggerInterface *framebufferwindowEngine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

} // namespace

FrameBufferWindow::FrameBufferWindow(QWidget *parent, const char *name)
    : DisplayWindow(parent, name),
      m_widthBox(new QLineEdit(this)),
      m_heightBox(new QLineEdit(this)),
      m_addressBox(new QLineEdit(this)),
      m_spaceBox(new QComboBox(this)),
      m_content(new QWidget(this)),
      m_label(new QLabel(m_content))
{
    setWindowTitle(tr("Frame Buffer"));
    m_widthBox->setObjectName(QStringLiteral("frame-buffer-width"));
    m_heightBox->setObjectName(QStringLiteral("frame-buffer-height"));
    m_addressBox->setObjectName(QStringLiteral("frame-buffer-address"));
    m_widthBox->setPlaceholderText(tr("Width"));
    m_heightBox->setPlaceholderText(tr("Height"));
    m_addressBox->setPlaceholderText(tr("Address"));
    m_widthBox->setMaximumWidth(scaledToFont(70, m_widthBox));
    m_heightBox->setMaximumWidth(scaledToFont(70, m_heightBox));
    // Stays hidden until fillAddressSpaces finds that the target has address spaces.
    m_spaceBox->hide();

    auto *bar = new QGridLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(m_spaceBox, 0, 0);
    bar->addWidget(m_addressBox, 0, 1);
    bar->addWidget(m_widthBox, 0, 2);
    bar->addWidget(m_heightBox, 0, 3);
    bar->setColumnStretch(1, 1);
    mainLayout()->addLayout(bar);
    auto *contentLayout = new QGridLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_label, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *scroller = new QScrollArea(this);
    scroller->setWidget(m_content);
    scroller->setWidgetResizable(true);
    mainLayout()->addWidget(scroller, 1);
    m_content->setEnabled(false);

    // The size boxes evaluate on Return and also when they lose the focus; the address box waits
    // for Return. The space box reacts to the user's choice, so setAddressSpace does not start an
    // evaluation.
    connect(m_widthBox, &QLineEdit::editingFinished, this, &FrameBufferWindow::evaluate);
    connect(m_heightBox, &QLineEdit::editingFinished, this, &FrameBufferWindow::evaluate);
    connect(m_addressBox, &QLineEdit::returnPressed, this, &FrameBufferWindow::evaluate);
    connect(m_spaceBox, qOverload<int>(&QComboBox::activated), this, &FrameBufferWindow::addressSpaceChanged);
}

FrameBufferWindow::~FrameBufferWindow() = default;

// Accepts decimal numbers from 1 to the limit, both included, with blanks around them. Everything
// else, such as 0 or 0x10, gives -1, which evaluate takes as no size.
int FrameBufferWindow::dimension(const QString &text, int limit)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value >= 1 && value <= limit ? value : -1;
}

// The number goes through the box's text, so one out of range is still shown there while m_width
// becomes -1. The image keeps its size until the next evaluate.
void FrameBufferWindow::setBufferWidth(int width)
{
    m_widthBox->setText(QString::number(width));
    m_width = dimension(m_widthBox->text(), MaxWidth);
}

void FrameBufferWindow::setBufferHeight(int height)
{
    m_heightBox->setText(QString::number(height));
    m_height = dimension(m_heightBox->text(), MaxHeight);
}

QString FrameBufferWindow::addressText() const
{
    return m_addressBox->text();
}

void FrameBufferWindow::setAddressText(const QString &text)
{
    m_addressBox->setText(text);
}

QString FrameBufferWindow::addressSpace() const
{
    // isHidden tells whether the box itself was hidden, so a chosen space still counts while the
    // whole window is not on screen.
    return m_spaceBox->isHidden() || m_spaceBox->count() == 0 ? QString() : m_spaceBox->currentText();
}

// A name that is not in the list leaves the selection as it was.
void FrameBufferWindow::setAddressSpace(const QString &space)
{
    const int index = m_spaceBox->findText(space);
    if (index >= 0)
        m_spaceBox->setCurrentIndex(index);
}

// Rebuilds the list with signals blocked and selects the earlier space again if the target still
// has it. With no debugger the list is emptied and the box hidden.
void FrameBufferWindow::fillAddressSpaces()
{
    DebuggerInterface *debugger = framebufferwindowEngine();
    const QStringList spaces = debugger ? debugger->addressSpaces() : QStringList();
    const QString current = m_spaceBox->currentText();
    const QSignalBlocker quiet(m_spaceBox);
    m_spaceBox->clear();
    m_spaceBox->addItems(spaces);
    const int kept = spaces.indexOf(current);
    if (kept >= 0)
        m_spaceBox->setCurrentIndex(kept);
    m_spaceBox->setVisible(!spaces.isEmpty());
}

void FrameBufferWindow::onConnect()
{
    fillAddressSpaces();
}

void FrameBufferWindow::spaceSelected(int) {}

void FrameBufferWindow::addressSpaceChanged(int)
{
    evaluate();
}

// Greys the content out but keeps the image and the label's pixmap.
void FrameBufferWindow::reset()
{
    m_content->setEnabled(false);
}

void FrameBufferWindow::evaluate()
{
    // The error box takes the focus from a box, whose editingFinished would
    // ask again while the first question is open.
    if (m_evaluating)
        return;
    const QScopedValueRollback<bool> busy(m_evaluating, true);
    // The old image goes before anything is checked, so after an early return a later update shows
    // the configuration badge instead of reading an outdated area.
    m_image.reset();
    m_width = dimension(m_widthBox->text(), MaxWidth);
    m_height = dimension(m_heightBox->text(), MaxHeight);
    if (m_width < 0 || m_height < 0)
        return;
    DebuggerInterface *debugger = framebufferwindowEngine();
    if (!debugger) {
        reset();
        return;
    }
    // An empty address box means address 0.
    quint32 address = 0;
    const QString text = m_addressBox->text();
    if (!text.trimmed().isEmpty()) {
        EvaluationContext context;
        // The debugger was reached through mainWindow, so the pointer is not null here.
        context.frame = mainWindow->selectedFrame();
        ExpressionValue value;
        try {
            debugger->evaluate(context, text, value);
            address = quint32(value.toUnsigned());
        } catch (const ParserException &) {
            // An expression that cannot be evaluated ends the attempt silently, leaving no image.
            return;
        } catch (const HException &) {
            return;
        }
    }
    if (debugger->checkMemory(addressSpace(), address) == 0) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, tr("Target System"),
                                windowTitle() + tr(" address error"),
                                tr("Address 0x%1 not in a valid memory range").arg(address, 8, 16, QLatin1Char('0')),
                                1);
        return;
    }
    // Address and image are set together after the checks have passed, so read finds either a
    // matching pair or no image.
    m_address = address;
    m_image = std::make_unique<QImage>(m_width, m_height, QImage::Format_RGB32);
    read();
}

void FrameBufferWindow::update()
{
    read();
}

void FrameBufferWindow::read()
{
    DebuggerInterface *debugger = framebufferwindowEngine();
    if (!debugger) {
        showMessage(tr("No target connection"));
        return;
    }
    if (!m_image) {
        showMessage(tr("Configuration error"));
        return;
    }
    // Every failure of the target ends here as a badge: an exception out
    // of a slot would end the program.
    try {
        // Checked again on each read, because the memory may have become unreadable since evaluate
        // accepted the address.
        if (debugger->checkMemory(addressSpace(), m_address) == 0) {
            reset();
            showMessage(tr("Can't read memory"));
            return;
        }
        m_content->setEnabled(true);
        // A new QImage has undefined pixels and a reused one holds the last picture; filling it
        // makes entries that do not arrive show as black.
        m_image->fill(Qt::black);
        // Four bytes per pixel: 320 by 240 pixels need 307200 bytes.
        const quint32 bytes = quint32(m_image->width()) * quint32(m_image->height()) * 4u;
        debugger->readMemoryEntries(addressSpace(), m_address, bytes, 4, true, *this);
    } catch (const HException &) {
        showMessage(tr("Can't read memory"));
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(*m_image, Qt::ColorOnly);
    if (pixmap.isNull()) {
        showMessage(tr("Can't read memory"));
        return;
    }
    // An empty message means that the label shows the picture, not a badge.
    m_message.clear();
    m_label->setPixmap(pixmap);
    m_label->resize(pixmap.size());
}

// Replaces the picture in the label but leaves the image alone, so the next update can try again.
void FrameBufferWindow::showMessage(const QString &text)
{
    m_message = text;
    const ZorvanLinearGradient badge(0x0F21);
    const QPixmap pixmap = badge.textPixmap(text, font(), 15, 10, 7);
    m_label->setPixmap(pixmap);
    m_label->resize(pixmap.size());
}

void FrameBufferWindow::begin(quint32, int) {}

// Positions count pixels row by row: with a width of 320, position 645 is row 2, column 5. Entries
// before the first or after the last row are dropped, which keeps the write inside the image.
void FrameBufferWindow::addEntry(int position, quint64 value)
{
    if (!m_image || position < 0)
        return;
    const int width = m_image->width();
    const int row = position / width;
    if (row >= m_image->height())
        return;
    auto *line = reinterpret_cast<QRgb *>(m_image->scanLine(row));
    // The low 24 bits are the colour and the top byte is forced to opaque: 0x12345678 is stored as
    // 0xff345678.
    line[position % width] = 0xff000000u | QRgb(value & 0x00ffffffu);
}
