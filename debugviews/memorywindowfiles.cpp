// The memory window's file commands: saving the displayed range or the
// selection in a load-file format, loading a load file into the target and
// exporting the displayed range into a binary editor.

#include "debugviews/memorywindow.h"

#include "binaryedit/binaryedit.h"
#include "binaryedit/binaryloadfile.h"
#include "binaryedit/codebuffer.h"
#include "binaryedit/hexloadfile.h"
#include "binaryedit/intelhexloadfile.h"
#include "binaryedit/srecordloadfile.h"
#include "binaryedit/tihexloadfile.h"
#include "debugviews/memorywindowview.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/hexception.h"
#include "foundation/savefile.h"
#include "gui/filedialog.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QToolButton>

#include <functional>

namespace {

// Each menu command fixes an extension string, and that string, not the name the user types,
// selects the file format from there on. The save commands add an address range and meet in
// saveRange(), which reads the whole range from the target before it touches the chosen file. The
// load commands meet in loadFile(), which parses the file before it writes to the target. Failures
// travel as HException up to runReporting(), which turns them into a popup. The debugger interface
// is looked up again for each transfer, and a null result means there is no connection.
DebuggerInterface *memorywindowfilesEngine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

// The extension is a format key here and not the suffix of path, which names a temporary file.
// "lst" has no case of its own and gets the hex dump writer at the end. "bin" is handled by
// saveRange() itself and does not come here.
std::unique_ptr<CodeBuffer> makeWriter(const QString &extension, const std::string &path)
{
    if (extension == QLatin1String("srec"))
        return std::make_unique<SRecordBuffer>(path);
    if (extension == QLatin1String("hex"))
        return std::make_unique<IntelHexBuffer>(path);
    if (extension == QLatin1String("txt"))
        return std::make_unique<TIHexBuffer>(path);
    return std::make_unique<HexBuffer>(path);
}

// Takes the same keys as makeWriter() plus "bin", because a raw image needs a reader too. An
// unlisted key falls through to the hex dump reader, so a new format needs a case in both
// functions or it is treated as a hex dump.
std::unique_ptr<LoadFileInterface> makeReader(const QString &extension, const std::string &path)
{
    if (extension == QLatin1String("bin"))
        return std::make_unique<BinaryLoadFile>(path);
    if (extension == QLatin1String("srec"))
        return std::make_unique<SRecordLoadFile>(path);
    if (extension == QLatin1String("hex"))
        return std::make_unique<IntelHexLoadFile>(path);
    if (extension == QLatin1String("txt"))
        return std::make_unique<TIHexLoadFile>(path);
    return std::make_unique<HexLoadFile>(path);
}

// An empty result stands for a cancelled dialog, and both callers then end the command without a
// message.
QString askForFile(QWidget *owner, bool save, const QString &extension)
{
    FileDialogRequest request;
    request.save = save;
    request.mustExist = !save;
    request.title = QObject::tr("Choose a file");
    request.filters = QStringList { QStringLiteral("*.") + extension };
    request.selectedFilter = 1;
    request.owner = owner;
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || answer.files.isEmpty())
        return QString();
    return answer.files.first();
}

// The whole range, or an exception before anything is written: a read the
// target refuses must not leave a file that looks like a good image.
QByteArray readRange(const QString &space, quint32 start, quint32 bytes)
{
    DebuggerInterface *debugger = memorywindowfilesEngine();
    if (!debugger)
        throw HException(QObject::tr("No target connection"));
    // Checked before the buffer is allocated and the count is narrowed to int, so an oversized
    // range ends in a message instead of a huge allocation.
    if (bytes > quint32(MemoryWindow::MaxElements))
        throw HException(QObject::tr("The range of %1 bytes is too large to read").arg(bytes));
    // readMemory() fills the buffer through a raw pointer, so the array must have its full size
    // before the call.
    QByteArray data(int(bytes), '\0');
    debugger->readMemory(space, start, bytes, data.data());
    return data;
}

// Runs a file command; a failure (an unreadable or malformed file, memory
// the target refuses) is shown over the window instead of leaving the slot.
void runReporting(QWidget *window, const std::function<void()> &command)
{
    // A throw abandons the rest of the command, so steps that depend on earlier ones need no
    // checks of their own. Exceptions of other types are not caught here.
    try {
        command();
    } catch (const HException &error) {
        // Escaping keeps characters such as < in a file name or an error text from being read as
        // markup.
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, window, window->windowTitle(), QString(),
                                error.text().toHtmlEscaped(), 1);
    }
}

} // namespace

void MemoryWindow::buildFileMenu()
{
    m_fileMenu = new ZorvanPopupMenu(this);
    struct Command
    {
        const char *text;
        void (MemoryWindow::*slot)();
    };
    const Command commands[] = {
        { "Save as &Binary...", &MemoryWindow::saveToBinary },
        { "Save as &S-Record...", &MemoryWindow::saveToSRecord },
        { "Save as &Intel Hex...", &MemoryWindow::saveToIntelHex },
        { "Save as &Hex Dump...", &MemoryWindow::saveToHex },
        { "Save as &TI-TXT...", &MemoryWindow::saveToTIHex },
        { nullptr, nullptr },
        { "Save Selection as Binary...", &MemoryWindow::saveSelectionToBinary },
        { "Save Selection as S-Record...", &MemoryWindow::saveSelectionToSRecord },
        { "Save Selection as Intel Hex...", &MemoryWindow::saveSelectionToIntelHex },
        { "Save Selection as Hex Dump...", &MemoryWindow::saveSelectionToHex },
        { "Save Selection as TI-TXT...", &MemoryWindow::saveSelectionToTIHex },
        { nullptr, nullptr },
        { "Load Binary...", &MemoryWindow::loadFromBinary },
        { "Load S-Record...", &MemoryWindow::loadFromSRecord },
        { "Load Intel Hex...", &MemoryWindow::loadFromIntelHex },
        { "Load Hex Dump...", &MemoryWindow::loadFromHex },
        { "Load TI-TXT...", &MemoryWindow::loadFromTIHex },
        { nullptr, nullptr },
        { "&Export to Binary Editor", &MemoryWindow::exportToBinary },
    };
    // A row with a null text becomes a separator, and the continue keeps its null slot away from
    // connect().
    for (const Command &command : commands) {
        if (!command.text) {
            m_fileMenu->addSeparator();
            continue;
        }
        QAction *action = m_fileMenu->addAction(tr(command.text));
        connect(action, &QAction::triggered, this, command.slot);
    }
    m_fileButton = new QToolButton(this);
    m_fileButton->setObjectName(QStringLiteral("memory-file"));
    m_fileButton->setText(tr("File"));
    m_fileButton->setAutoRaise(true);
    m_fileButton->setMenu(m_fileMenu);
    m_fileButton->setPopupMode(QToolButton::InstantPopup);
}

// When it returns false, both outputs are left as they were. A plain click makes a selection
// active but not shown, so it does not count as a range to save.
bool MemoryWindow::selectionRange(quint32 &start, quint32 &bytes) const
{
    if (!m_view->selectionActive() || !m_view->selectionShown())
        return false;
    const quint32 low = qMin(m_view->selectionStart(), m_view->selectionEnd());
    const quint32 high = qMax(m_view->selectionStart(), m_view->selectionEnd());
    // The upper end is the last selected element's address, or (after
    // select all) its last byte: either way that element is taken whole.
    start = low;
    // With 4-byte elements and low 0x100, an upper end of 0x108 gives 8 / 4 * 4 + 4 = 12 bytes. An
    // upper end of 0x10B, the last byte of the same element, gives 11 / 4 * 4 + 4 = 12 as well.
    bytes = (high - low) / quint32(m_width) * quint32(m_width) + quint32(m_width);
    return true;
}

void MemoryWindow::saveRange(const QString &extension, quint32 start, quint32 bytes)
{
    QString name = askForFile(this, true, extension);
    if (name.isEmpty())
        return;
    // Only the file's own name decides: folders such as ~/.config carry dots.
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QLatin1Char('.') + extension;
    const QFileInfo info(name);
    // A file without any write permission is read-only to us even where
    // the user could override it (as root).
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Tested on the completed name and before the target is read, so a file that cannot be
    // replaced costs no memory transfer.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & writable))) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(), info.fileName() + tr(" read-only"),
                                name + tr("\n\nThis file exists and is not writable. Please use a different filename."),
                                1);
        return;
    }
    runReporting(this, [&] {
        const QByteArray data = readRange(spaceName(), start, bytes);
        QByteArray content = data;
        if (extension != QLatin1String("bin")) {
            // The record writers write to a file of their own; it is made in
            // the temporary folder and its text replaces the chosen file in
            // one step, so a failure never leaves that file cut.
            QTemporaryFile records;
            if (!records.open())
                throw HException(QTx::cannotWriteText(records.fileTemplate(),
                                                      records.errorString()));
            // The writer opens the temporary file by name while the QTemporaryFile stays open, so
            // the finished text can be read back through it. The temporary file is removed when it
            // goes out of scope, also after a throw.
            std::unique_ptr<CodeBuffer> writer
                = makeWriter(extension, QFile::encodeName(records.fileName()).toStdString());
            // The address has to be set before the first byte, since putByte() is given data
            // alone.
            writer->setAddress(start);
            for (char byte : data)
                writer->putByte(uint8_t(byte));
            writer->finish(start);
            // The order matters: the status is taken while the writer still exists, and the writer
            // is destroyed before the text is read back, so that nothing it still holds is missed.
            const bool written = writer->ok();
            writer.reset();
            content = records.readAll();
            if (!written || records.error() != QFileDevice::NoError)
                throw HException(QTx::cannotWriteText(records.fileName(), records.errorString()));
        }
        QString reason;
        if (!QTx::writeFileSafely(name, content, &reason))
            throw HException(QTx::cannotWriteText(name, reason));
    });
}

void MemoryWindow::saveSelection(const QString &extension)
{
    quint32 start = 0;
    quint32 bytes = 0;
    // Without a shown selection the command does nothing and opens no dialog.
    if (selectionRange(start, bytes))
        saveRange(extension, start, bytes);
}

void MemoryWindow::loadFile(const QString &extension)
{
    const QString name = askForFile(this, false, extension);
    if (name.isEmpty())
        return;
    runReporting(this, [&] {
        DebuggerInterface *debugger = memorywindowfilesEngine();
        if (!debugger)
            throw HException(tr("No target connection"));
        std::unique_ptr<LoadFileInterface> reader = makeReader(extension, name.toStdString());
        // A format that carries no addresses is placed at the window's current address. This must
        // happen before sections() is called, because the sections are written to the addresses
        // they report.
        if (!reader->hasAddresses())
            reader->setLoadAddress(m_address);
        // Every section is read and checked before the first byte goes to
        // the target.
        LoadFileSections &sections = reader->sections();
        // Sections go out one by one. If a write throws, the loop ends there, the sections before
        // it stay written and evaluate() is not reached.
        for (const auto &section : sections.sections)
            debugger->writeMemory(spaceName(), section->address(), section->length(),
                                  reinterpret_cast<const char *>(section->data()));
        evaluate();
    });
}

void MemoryWindow::exportToBinary()
{
    runReporting(this, [&] {
        // Read before the editor is created, so a refused read does not leave an empty editor
        // behind.
        QByteArray data = readRange(spaceName(), rangeStart(), rangeBytes());
        BinaryEdit *editor = mainWindow ? mainWindow->newBinaryEditor() : nullptr;
        if (editor)
            editor->setData(&data);
    });
}

void MemoryWindow::saveToBinary()
{
    saveRange(QStringLiteral("bin"), rangeStart(), rangeBytes());
}

void MemoryWindow::saveToSRecord()
{
    saveRange(QStringLiteral("srec"), rangeStart(), rangeBytes());
}

void MemoryWindow::saveToHex()
{
    // "lst" matches no case in makeWriter() and therefore selects the hex dump by falling through.
    saveRange(QStringLiteral("lst"), rangeStart(), rangeBytes());
}

void MemoryWindow::saveToIntelHex()
{
    saveRange(QStringLiteral("hex"), rangeStart(), rangeBytes());
}

void MemoryWindow::saveToTIHex()
{
    saveRange(QStringLiteral("txt"), rangeStart(), rangeBytes());
}

void MemoryWindow::saveSelectionToBinary()
{
    // The range is worked out when the command runs, so it follows the selection as it is at that
    // moment.
    saveSelection(QStringLiteral("bin"));
}

void MemoryWindow::saveSelectionToSRecord()
{
    saveSelection(QStringLiteral("srec"));
}

void MemoryWindow::saveSelectionToHex()
{
    saveSelection(QStringLiteral("lst"));
}

void MemoryWindow::saveSelectionToIntelHex()
{
    saveSelection(QStringLiteral("hex"));
}

void MemoryWindow::saveSelectionToTIHex()
{
    saveSelection(QStringLiteral("txt"));
}

void MemoryWindow::loadFromBinary()
{
    loadFile(QStringLiteral("bin"));
}

void MemoryWindow::loadFromSRecord()
{
    loadFile(QStringLiteral("srec"));
}

void MemoryWindow::loadFromHex()
{
    loadFile(QStringLiteral("lst"));
}

void MemoryWindow::loadFromIntelHex()
{
    loadFile(QStringLiteral("hex"));
}

void MemoryWindow::loadFromTIHex()
{
    loadFile(QStringLiteral("txt"));
}
