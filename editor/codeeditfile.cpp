// The code editor's files: load, the saves, the encodings and line endings,
// the read-only modes, the recovery copies, compare with disk and insert
// file. The byte layer is CodeEditEncoding.
#include "editor/codeedit.h"
#include "editor/codeedit_p.h"

#include "editor/codeeditencoding.h"
#include "editortools/diffdialog.h"
#include "foundation/damagedfile.h"
#include "foundation/debugprint.h"
#include "foundation/directories.h"
#include "foundation/fileoperations.h"
#include "foundation/savefile.h"
#include "foundation/textcodecs.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/filedialog.h"
#include "gui/zorvanmessagebox.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file larger than this is refused rather than read whole into memory.
constexpr qint64 maxLoadBytes = qint64(1) << 30;
int s_recoveryIntervalOverride = 0;

QString readFailureText(const QString &path)
{
    return QStringLiteral("Can't open %1 for reading").arg(path);
}

QString writeFailureText(const QString &path, int error)
{
    return QTx::cannotWriteText(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Whether a save must ask before it replaces the file: by the mode bits as
// well as the system's access test (Path::isWritable), so that root too
// sees a file without write bits as protected.
bool writeProtected(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0)
        return false;
    return !Path(path).isWritable();
}

// Gives the owner the right to write the file; empty when the file is
// writable afterwards, else why not, as the system says.
QString liftWriteProtection(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!(st.st_mode & S_IWUSR) && ::chmod(name.constData(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (::access(name.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

// A recovery copy belongs to the editor that holds the exclusive lock on
// it; the lock goes with the open file, so a process that ends (or
// crashes) leaves none behind.
bool lockCopy(QFile &file)
{
    const int fd = file.handle();
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// A recovery copy is the text as a save writes it, then a check: a tag,
// the text's length and its SHA-256. A copy cut by a full disk or a crash
// fails the check and is never offered in place of the file.
constexpr char copyTag[] = "ZRVCOPY1";
constexpr qsizetype copyTagSize = 8;
constexpr qsizetype copyCheckSize = copyTagSize + 8 + 32;

// The text of a copy that passes its check; null otherwise.
QByteArray checkedCopyText(const QByteArray &copy)
{
    if (copy.size() < copyCheckSize)
        return QByteArray();
    const qsizetype length = copy.size() - copyCheckSize;
    const char *check = copy.constData() + length;
    if (std::memcmp(check, copyTag, copyTagSize) != 0)
        return QByteArray();
    quint64 stated = 0;
    for (int i = 0; i < 8; ++i)
        stated |= quint64(quint8(check[copyTagSize + i])) << (8 * i);
    if (stated != quint64(length))
        return QByteArray();
    const QByteArray text = copy.left(length);
    if (QCryptographicHash::hash(text, QCryptographicHash::Sha256)
        != QByteArray(check + copyTagSize + 8, 32))
        return QByteArray();
    return text.isNull() ? QByteArray("") : text;
}

// Passes what is written on to the copy and keeps its length and checksum.
class CheckedCopyWriter : public QIODevice
{
public:
    explicit CheckedCopyWriter(QIODevice &out) : m_out(out) { open(WriteOnly | Unbuffered); }
    bool isSequential() const override { return true; }
    // Appends the check; false when the copy refused bytes.
    bool finish()
    {
        QByteArray check(copyTag, copyTagSize);
        for (int i = 0; i < 8; ++i)
            check.append(char((quint64(m_length) >> (8 * i)) & 0xff));
        check.append(m_hash.result());
        return m_out.write(check) == check.size();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = m_out.write(data, size);
        if (written != size)
            return -1;
        m_hash.addData(QByteArrayView(data, size));
        m_length += size;
        return size;
    }

private:
    QIODevice &m_out;
    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
    qint64 m_length = 0;
};

// Removes a copy's folder when it became empty; never the recovery folder
// itself or anything above it.
void removeEmptyCopyFolder(const QString &copy)
{
    const QString folder = QFileInfo(copy).absolutePath();
    if (QDir(folder) != QDir(CodeEdit::autoRecoveryFolder()))
        QDir().rmdir(folder);
}

} // namespace

// ---------------------------------------------------------------------------
// Load

bool CodeEdit::load(const Path &path, const QString &codecName)
{
    m_codecName = codecName.isEmpty() ? QStringLiteral("Default") : codecName;
    return load(path);
}

bool CodeEdit::load(const Path &path)
{
    m_lastModifiedState = false;
    const QString pathText = path.toString();
    const auto failed = [this](const QString &text) {
        emit message(text);
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, QApplication::activeWindow(), QString(),
                                QStringLiteral("Can't read file"), text.toHtmlEscaped(),
                                ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
        return false;
    };
    // Everything is read and decoded before the editor changes, so a failure
    // leaves the document as it was.
    QFile file(pathText);
    if (!file.open(QIODevice::ReadOnly))
        return failed(readFailureText(pathText));
    if (file.size() > maxLoadBytes)
        return failed(QStringLiteral("%1 is too large to edit").arg(pathText));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(readFailureText(pathText));
    file.close();

    const int mark = CodeEditEncoding::byteOrderMark(bytes);
    QString name = m_codecName;
    if (name.isEmpty() || name == QLatin1String("Default")) {
        if (mark == CodeEditEncoding::Utf16BeMark)
            name = QStringLiteral("UTF-16BE");
        else if (mark == CodeEditEncoding::Utf16LeMark)
            name = QStringLiteral("UTF-16LE");
        else if (mark == CodeEditEncoding::Utf8Mark)
            name = QStringLiteral("UTF-8");
        else if (m_options.detectUtf8 && CodeEditEncoding::passesUtf8Scan(bytes))
            name = QStringLiteral("UTF-8");
        else if (m_options.defaultTextEncoding != QLatin1String("Default"))
            name = m_options.defaultTextEncoding;
    }
    QTextCodec *codec = CodeEditEncoding::codecOrLocale(name);
    if (!codec)
        return failed(QStringLiteral("%1 cannot be read: the text encodings cannot be loaded").arg(pathText));
    const int skip = CodeEditEncoding::markLength(mark);
    // The encoding the bytes were tried in, by its own name: "Default"
    // stands for the locale's, which the user may not know.
    const QString triedName = name.isEmpty() || name == QLatin1String("Default")
        ? QString::fromLatin1(codec->name())
        : name;
    QString decoded;
    bool fellBack = false;
    if (!CodeEditEncoding::decode(codec, bytes, skip, &decoded)) {
        // Bytes the encoding cannot read would be saved as replacement
        // characters; read as ISO-8859-1 every byte is a character and a
        // save writes it back unchanged.
        codec = CodeEditEncoding::codecForName(QStringLiteral("ISO-8859-1"));
        CodeEditEncoding::decode(codec, bytes, skip, &decoded);
        fellBack = true;
    }

    closeRecoveryCopy(false);
    setFileName(pathText, true);
    path.refresh();
    rememberDiskState(bytes.size());
    setReadOnlyMode(writeProtected(pathText) ? 1 : 0, true);
    m_core.deselect();
    CodeEditBuffer &buffer = m_core.buffer();
    ++m_textVersion;
    buffer.clear();
    m_core.clearHistory();
    m_core.resetModified();
    m_codecName = fellBack ? QStringLiteral("ISO-8859-1") : name;
    m_byteOrderMark = mark;
    bool inconsistent = false;
    m_lineEnding = CodeEditEncoding::splitLines(
        decoded, [&buffer](QStringView line) { buffer.append(line.toString()); }, &inconsistent);
    decoded.clear();
    m_core.setCaret({0, 0});
    if (fellBack) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, nullptr, QStringLiteral("Code Editor"),
            QStringLiteral("Undecodable characters"),
            QStringLiteral("This file %1 is not valid %2 text; it has been loaded as ISO-8859-1 "
                           "so that saving writes its bytes back unchanged")
                .arg(path.filePath().toHtmlEscaped(), triedName.toHtmlEscaped()),
            ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
    }
    if (inconsistent) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, nullptr, QStringLiteral("Code Editor"),
            QStringLiteral("Inconsistent line endings"),
            QStringLiteral("This file %1 has inconsistent line endings; all line endings have been "
                           "changed to native line endings")
                .arg(path.filePath().toHtmlEscaped()),
            ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
        m_core.setModified();
        m_lineEnding = m_options.defaultLineEnding;
    } else if (m_lineEnding == CodeEditEncoding::UnknownEnding) {
        m_lineEnding = m_options.defaultLineEnding;
    }
    m_sizeOnDisk = int(bytes.size());
    linesChanged();
    columnsChanged();
    offerRecoveryCopy(path, codec);
    // The file's bookmarks outlive its editors: a reopened file shows them.
    syncBookmarks();
    update(viewRect());
    getSkippedRanges();
    emit finished();
    return true;
}

QStringList CodeEdit::textCodecNames(bool withDefault, bool withGroups)
{
    return CodeEditEncoding::textCodecNames(withDefault, withGroups);
}

QTextCodec *CodeEdit::textCodec() const
{
    QString name = m_codecName;
    if (name.isEmpty() || name == QLatin1String("Default")) {
        if (m_options.defaultTextEncoding != QLatin1String("Default"))
            name = m_options.defaultTextEncoding;
    }
    return CodeEditEncoding::codecOrLocale(name);
}

// ---------------------------------------------------------------------------
// Writing

bool CodeEdit::writeText(QIODevice &device)
{
    if (m_lineEnding == CodeEditEncoding::UnknownEnding)
        m_lineEnding = m_options.defaultLineEnding;
    CodeEditBuffer &buffer = m_core.buffer();
    const bool logging = DebugPrint::enabled(DebugPrint::FileWriting);
    if (logging) {
        const auto *file = qobject_cast<QFile *>(&device);
        debugPrintf("CodeEdit", 1, "Writing %s to file",
                    file ? QFile::encodeName(file->fileName()).constData() : "");
    }
    const int count = buffer.lineCount();
    const bool ok = CodeEditEncoding::write(device, textCodec(), m_byteOrderMark, m_lineEnding,
        count, [&buffer, logging](int i) -> const QString & {
            const CodeEditLine *line = i == 0 ? buffer.getFirstLine() : buffer.getNextLine();
            static const QString none;
            if (!line)
                return none;
            if (logging)
                debugPrintf("CodeEdit", 1, "Writing line %d: \"%s\"", i + 1,
                            line->text().toUtf8().constData());
            return line->text();
        });
    if (logging)
        debugPrintf("CodeEdit", 1, "Write complete (%d lines written)", count);
    return ok;
}

bool CodeEdit::writeToFile(QIODevice &file)
{
    const int top = topLine();
    const CodeEditBufferPosition position = caret();
    if (m_options.deleteTrailingWhitespaceOnSave)
        deleteTrailingWhitespace();
    const int last = std::max(m_core.buffer().lineCount() - 1, 0);
    if (m_options.tabsOnSave == 1 || m_options.tabsOnSave == 2) {
        m_core.beginTransaction();
        if (m_options.tabsOnSave == 1) {
            selectAll();
            untabify(0, last);
        } else {
            tabify(0, last);
        }
        setTopLine(top);
        setCaret(position);
        m_core.endTransaction(0);
    }
    return writeText(file);
}

bool CodeEdit::writeDocument(const QString &path, bool rotate, QString *error)
{
    // A link stays a link: its target is what gets replaced.
    const QString target = writeTargetOf(path);
    if (target.isEmpty()) {
        *error = writeFailureText(path, ELOOP);
        return false;
    }
    const QByteArray targetName = QFile::encodeName(target);
    struct stat st;
    const bool exists = ::stat(targetName.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        *error = writeFailureText(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    // The text replaces the file only once every byte is on the disk, and the
    // backup is a second name of the old file, so that a failure or a kill
    // at any moment leaves the old file or the new one at the path.
    QTx::SaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QTx::cannotWriteText(path, file.errorString());
        return false;
    }
    if (!writeToFile(file)) {
        *error = QTx::cannotWriteText(path, file.errorString());
        return false;
    }
    if (rotate && exists && backupCount() > 0) {
        shiftBackups(Path(target));
        file.setBackupPath(backupFileName(Path(target), 1).toString());
    }
    if (!file.commit()) {
        *error = QTx::cannotWriteText(path, file.errorString());
        return false;
    }
    if (::stat(targetName.constData(), &st) == 0) {
        m_lastWrittenBytes = qint64(st.st_size);
        m_lastWrittenSize = int(std::min<qint64>(st.st_size, std::numeric_limits<int>::max()));
    }
    return true;
}

bool CodeEdit::saveTo(const Path &path, bool rotate, bool rename, bool copy)
{
    QString error;
    if (!writeDocument(path.toString(), rotate, &error)) {
        emit message(error);
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, QApplication::activeWindow(), QString(),
                                QStringLiteral("Can't write file"), error.toHtmlEscaped(),
                                ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
        return false;
    }
    // A copy leaves the editor's file, its time and size, and the modified
    // state alone: they describe the editor's own file.
    if (!copy) {
        if (rename)
            setFileName(path.toString(), true);
        m_sizeOnDisk = m_lastWrittenSize;
        path.refresh();
        rememberDiskState(m_lastWrittenBytes);
        resetModified();
        setReadOnlyMode(0, true);
    }
    update(viewRect());
    getSkippedRanges();
    emit saved(this);
    if (rename || copy)
        emit renamed(this);
    emit finished();
    return true;
}

bool CodeEdit::save()
{
    if (!m_named)
        return saveAs();
    if (!checkEncoding(true))
        return false;
    const QString pathText = m_path.toString();
    while (QFileInfo::exists(pathText) && writeProtected(pathText)) {
        const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(),
            QStringLiteral("File is write protected"),
            (QStringLiteral("The file ") + pathText
             + QStringLiteral(" cannot be saved because it is write-protected.\n\nYou can either "
                              "save the file in a different location, or you can attempt to\n"
                              "remove the write-protection and overwrite the file in its "
                              "current location."))
                .toHtmlEscaped(),
            ZorvanDialog::SaveAs | ZorvanDialog::DefaultButton, ZorvanDialog::Overwrite,
            ZorvanDialog::Cancel | ZorvanDialog::EscapeButton);
        if (answer == ZorvanDialog::SaveAs)
            return saveAs();
        if (answer != ZorvanDialog::Overwrite)
            return false;
        // The lift changes the file's change time: not another program's
        // change, so it is not asked about below when it was the only one.
        const bool unchangedBefore = !changedOnDisk();
        const QString reason = liftWriteProtection(pathText);
        if (reason.isEmpty() && unchangedBefore)
            rememberDiskState(fileSize);
        setReadOnlyMode(writeProtected(pathText) ? 1 : 0, false);
        // A file whose protection cannot be lifted (a read-only mount, a
        // file of another user's) would ask for ever; the user learns why.
        if (!reason.isEmpty()) {
            const QString text = QStringLiteral("The write protection of %1 cannot be removed: %2")
                                     .arg(pathText, reason);
            emit message(text);
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                QStringLiteral("Can't write file"), text.toHtmlEscaped(),
                ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
            return false;
        }
    }
    // Another program wrote the file since this editor loaded or saved it:
    // its bytes are not replaced without the user's word.
    if (!confirmReplacingOutsideChange(this))
        return false;
    return saveTo(m_path, true, false, false);
}

bool CodeEdit::runSaveDialog(const QString &caption, bool confirmOverwrite, QString *chosen)
{
    for (;;) {
        FileDialogRequest request;
        request.save = true;
        request.title = caption;
        request.owner = this;
        // An unnamed editor's name is a suggestion (an export's name).
        if (!m_path.isEmpty())
            request.name = m_path.toString();
        if (m_named)
            request.folder = m_path.dirPath(true);
        // The dialog's own overwrite question is the Save Copy As one; Save
        // As asks through the checked file instead.
        request.mustExist = false;
        Q_UNUSED(confirmOverwrite)
        const FileDialogAnswer answer = runFileDialog(request);
        if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
            return false;
        const QString file = answer.files.first();
        if (QFileInfo::exists(file) && writeProtected(file)) {
            const int again = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(),
                QStringLiteral("Write to read-only file"),
                (QFileInfo(file).absoluteFilePath()
                 + QStringLiteral("\n\nThis file exists and is read-only. Please use a different "
                                  "filename."))
                    .toHtmlEscaped(),
                ZorvanDialog::Ok | ZorvanDialog::DefaultButton,
                ZorvanDialog::Cancel | ZorvanDialog::EscapeButton);
            if (again == ZorvanDialog::Ok)
                continue;
            return false;
        }
        *chosen = file;
        return true;
    }
}

bool CodeEdit::saveAs()
{
    if (!checkEncoding(true))
        return false;
    QString file;
    if (!runSaveDialog(QStringLiteral("Save As"), false, &file))
        return false;
    return saveAs(Path(file));
}

bool CodeEdit::saveAs(const Path &path)
{
    if (!ZorvanCheckedFile::confirmWrite(path.toString(), QIODevice::WriteOnly, true))
        return false;
    return saveTo(path, true, true, false);
}

bool CodeEdit::saveCopyAs()
{
    if (!checkEncoding(true))
        return false;
    QString file;
    if (!runSaveDialog(QStringLiteral("Save Copy As"), true, &file))
        return false;
    return saveCopyAs(Path(file));
}

bool CodeEdit::saveCopyAs(const Path &path)
{
    if (!ZorvanCheckedFile::confirmWrite(path.toString(), QIODevice::WriteOnly, true))
        return false;
    return saveTo(path, false, false, true);
}

bool CodeEdit::saveAndClose()
{
    const bool saved = save();
    if (saved)
        deleteLater();
    return saved;
}

bool CodeEdit::checkEncoding(bool ask)
{
    QTextCodec *codec = textCodec();
    // The Unicode forms represent every character.
    if (!codec || CodeEditEncoding::isUnicode(codec))
        return true;
    const bool latin1 = codec->mibEnum() == 4;
    CodeEditBuffer &buffer = m_core.buffer();
    for (const CodeEditLine *line = buffer.getFirstLine(); line; line = buffer.getNextLine()) {
        const QString &text = line->text();
        bool encodable = true;
        if (latin1) {
            // One pass without early exit, which the compiler vectorises.
            char16_t high = 0;
            for (const QChar c : text)
                high |= c.unicode();
            encodable = high <= 0xFF;
        } else {
            encodable = textCodecCanEncode(codec, text);
        }
        if (encodable)
            continue;
        if (!ask)
            return false;
        const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(),
            QStringLiteral("Possible loss when encoding document"),
            QStringLiteral("This document contains characters that cannot be represented using "
                           "the encoding '%1'.\n\nDo you want to save the document anyway?")
                .arg(m_codecName.toHtmlEscaped()),
            ZorvanDialog::Save,
            ZorvanDialog::Cancel | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
        return answer == ZorvanDialog::Save;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Encodings, line endings, read-only modes

void CodeEdit::setTextCodecByIndex(int index)
{
    const QStringList names = textCodecNames();
    if (index < 0 || index >= names.size())
        return;
    m_codecName = names.at(index);
    // A mark belongs to a Unicode form: another encoding writes none, and
    // a Unicode form writes its own.
    const int mark = CodeEditEncoding::markFor(CodeEditEncoding::codecForName(m_codecName));
    if (mark == CodeEditEncoding::NoMark)
        m_byteOrderMark = CodeEditEncoding::NoMark;
    else if (m_byteOrderMark != CodeEditEncoding::NoMark || mark != CodeEditEncoding::Utf8Mark)
        m_byteOrderMark = mark;
}

void CodeEdit::setLineEndingCR()
{
    m_lineEnding = CodeEditEncoding::Cr;
}

void CodeEdit::setLineEndingLF()
{
    m_lineEnding = CodeEditEncoding::Lf;
}

void CodeEdit::setLineEndingCRLF()
{
    m_lineEnding = CodeEditEncoding::CrLf;
}

void CodeEdit::toggleReadOnly()
{
    if (!m_named || !m_path.exists())
        return;
    const QString pathText = m_path.toString();
    const QByteArray name = QFile::encodeName(pathText);
    struct stat st;
    // Only the owner's write bit flips; the other bits stay as they were.
    // The flip moves the change time: when nothing else changed the file,
    // it is still the one loaded.
    const bool unchangedBefore = !changedOnDisk();
    if (::stat(name.constData(), &st) == 0 && ::chmod(name.constData(), (st.st_mode & 07777) ^ S_IWUSR) == 0
        && unchangedBefore)
        rememberDiskState(fileSize);
    setReadOnlyMode(writeProtected(pathText) ? 1 : 0, false);
}

bool CodeEdit::canEdit()
{
    switch (m_core.readOnlyMode()) {
    case CodeEditCore::Locked:
        return false;
    case CodeEditCore::ReadOnlyFile:
        return m_options.editReadOnlyFiles;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// The document as lines

QStringList CodeEdit::getAllLines() const
{
    const CodeEditBuffer &buffer = m_core.buffer();
    QStringList lines;
    lines.reserve(buffer.lineCount());
    for (int i = 0; i < buffer.lineCount(); ++i)
        lines << buffer.lineAt(i)->text();
    return lines;
}

void CodeEdit::setLines(const QStringList &lines, bool undoable)
{
    if (!m_core.checkEditable())
        return;
    m_core.beginTransaction(0, 0);
    const int count = m_core.buffer().lineCount();
    const int common = std::min<int>(count, int(lines.size()));
    for (int i = 0; i < common; ++i) {
        const QString old = m_core.buffer().lineText(i);
        if (old != lines.at(i))
            m_core.replaceText({i, 0}, old, lines.at(i), undoable);
    }
    if (lines.size() < count) {
        const CodeEditBufferPosition from = common == 0
            ? CodeEditBufferPosition(0, 0)
            : CodeEditBufferPosition(common - 1, m_core.lineLength(common - 1));
        m_core.deleteText(from, {count - 1, m_core.lineLength(count - 1)}, undoable);
    } else if (lines.size() > count) {
        const int last = count - 1;
        const QString rest = lines.mid(count).join(QLatin1Char('\n'));
        if (last < 0)
            m_core.insertText({0, 0}, rest, undoable);
        else
            m_core.insertText({last, m_core.lineLength(last)}, QLatin1Char('\n') + rest, undoable);
    }
    m_core.endTransaction(CodeEditCore::RepaintAll | CodeEditCore::TextChanged);
}

void CodeEdit::clear()
{
    m_core.beginTransaction();
    m_core.deselect();
    ++m_textVersion;
    m_core.buffer().clear();
    m_core.buffer().append(QString());
    m_core.setCaret({0, 0});
    m_core.endTransaction(CodeEditCore::RepaintAll);
    m_core.clearHistory();
    resetModified();
    linesChanged();
}

void CodeEdit::resetModified()
{
    m_core.resetModified();
    updateAutoRecovery();
}

void CodeEdit::setModified()
{
    if (m_core.isModified() && m_lastModifiedState)
        return;
    m_core.setModified();
    updateAutoRecovery();
}

// ---------------------------------------------------------------------------
// Recovery copies

QString CodeEdit::autoRecoveryFolder()
{
    return rootUserDirectory() + QStringLiteral("/Morvec Halvorin/v3/backups");
}

QString CodeEdit::autoRecoveryFileName(const Path &file)
{
    const QString folder = file.dirPath();
    if (QDir::isRelativePath(folder))
        return autoRecoveryFolder() + QStringLiteral("/unsaved/") + file.fileName();
    // UTF-8, so that folders differing only outside Latin-1 keep apart.
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Md5);
    return autoRecoveryFolder() + QLatin1Char('/') + QString::fromLatin1(digest.toHex())
        + QLatin1Char('/') + file.fileName();
}

void setCodeEditAutoRecoveryInterval(int milliseconds)
{
    s_recoveryIntervalOverride = std::max(milliseconds, 0);
}

bool CodeEdit::ownsRecoveryCopy() const
{
    return m_recoveryFile && m_recoveryFile->isOpen();
}

static int recoveryIntervalMs(const CodeEditOptions &options)
{
    if (s_recoveryIntervalOverride > 0)
        return s_recoveryIntervalOverride;
    return options.autoRecoveryInterval > 0 ? options.autoRecoveryInterval * 60000 : 0;
}

void CodeEdit::updateAutoRecovery()
{
    const bool modifiedNow = m_core.isModified();
    if (modifiedNow == m_lastModifiedState)
        return;
    if (modifiedNow) {
        if (const int interval = recoveryIntervalMs(m_options))
            m_recoveryTimer.start(interval);
    } else {
        closeRecoveryCopy(true);
        m_recoveryTimer.stop();
    }
    m_lastModifiedState = modifiedNow;
}

void CodeEdit::closeRecoveryCopy(bool remove)
{
    if (m_recoveryFile) {
        const QString name = m_recoveryFile->fileName();
        const bool open = m_recoveryFile->isOpen();
        m_recoveryFile.reset();
        if (remove && open) {
            QFile::remove(name);
            removeEmptyCopyFolder(name);
        }
    }
    m_recoveryMarkSet = false;
}

void CodeEdit::autoRecoveryTimeout()
{
    if (!ownsRecoveryCopy()) {
        const QString name = autoRecoveryFileName(m_path);
        createDirectory(QFileInfo(name).absolutePath());
        auto file = std::make_unique<QFile>(name);
        // Another process holding the lock owns this copy; this editor
        // writes none and tries again at the next timeout.
        if (file->open(QIODevice::ReadWrite | QIODevice::Unbuffered) && lockCopy(*file))
            m_recoveryFile = std::move(file);
    }
    if (ownsRecoveryCopy()
        && (!m_recoveryMarkSet || m_core.undoCount() == 0
            || m_recoveryMark != m_core.undoTopSerial())) {
        // The copy is replaced whole, so that a full disk or a crash during
        // the write leaves the previous copy. Write errors are not reported:
        // the copy is a safety net, and the next timeout writes it again.
        const QString name = m_recoveryFile->fileName();
        QTx::SaveFile copy(name);
        bool written = false;
        if (copy.open(QIODevice::WriteOnly)) {
            CheckedCopyWriter checked(copy);
            written = writeText(checked) && checked.finish() && copy.commit();
        }
        if (written) {
            // The lock goes with the file it was taken on: take it on the new
            // copy. Should another process take it first, that process owns
            // the (whole) copy from now on and this editor tries again later.
            auto file = std::make_unique<QFile>(name);
            if (file->open(QIODevice::ReadWrite | QIODevice::Unbuffered) && lockCopy(*file))
                m_recoveryFile = std::move(file);
            else
                m_recoveryFile.reset();
            m_recoveryMark = m_core.undoTopSerial();
            m_recoveryMarkSet = m_core.undoCount() > 0;
        }
    }
    if (const int interval = recoveryIntervalMs(m_options))
        m_recoveryTimer.start(interval);
}

void CodeEdit::offerRecoveryCopy(const Path &file, QTextCodec *codec)
{
    const QString name = autoRecoveryFileName(file);
    if (!QFileInfo(QFileInfo(name).absolutePath()).isDir())
        return;
    // What an editor killed while it wrote the copy left beside it and holds
    // no text (a write still running in another editor keeps its own); none
    // goes while one with text could not be kept aside.
    if (takeKilledCopyWrites(file, name) && QTx::removeSaveLeftovers(name) > 0 && !QFileInfo::exists(name))
        removeEmptyCopyFolder(name);
    if (!QFileInfo::exists(name))
        return;
    auto copy = std::make_unique<QFile>(name);
    if (!copy->open(QIODevice::ReadWrite))
        return;
    // A copy that a running editor holds is that editor's business.
    if (!lockCopy(*copy))
        return;
    const QByteArray content = copy->readAll();
    const QByteArray bytes = checkedCopyText(content);
    if (bytes.isNull()) {
        copy.reset();
        // Nothing in it: what an editor killed before its first copy left.
        if (content.isEmpty()) {
            emit message(QStringLiteral("The unsaved version of %1 found from another session "
                                        "was empty and has been discarded.")
                             .arg(file.toString()));
            QFile::remove(name);
            removeEmptyCopyFolder(name);
            return;
        }
        keepUncheckedCopyAside(file, name);
        return;
    }
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(),
        QStringLiteral("Recover File"),
        (QStringLiteral("An unsaved version of ") + file.toString()
         + QStringLiteral(" from another session has been found.\n\nDo you want to recover this "
                          "file or discard the changes?"))
            .toHtmlEscaped(),
        ZorvanDialog::Recover | ZorvanDialog::DefaultButton, ZorvanDialog::Discard);
    if (answer == ZorvanDialog::Recover) {
        // The copy was written as a save writes: split as a load splits, so
        // CR and UTF-16 copies come back line for line.
        QString text;
        CodeEditEncoding::decode(codec, bytes,
            CodeEditEncoding::markLength(CodeEditEncoding::byteOrderMark(bytes)), &text);
        QStringList lines;
        CodeEditEncoding::splitLines(text, &lines, nullptr);
        setLines(lines, true);
        m_recoveryFile = std::move(copy);
        m_recoveryMark = m_core.undoTopSerial();
        m_recoveryMarkSet = m_core.undoCount() > 0;
    } else if (answer == ZorvanDialog::Discard) {
        copy.reset();
        QFile::remove(name);
        removeEmptyCopyFolder(name);
    }
}

// An editor killed while it wrote a copy leaves the copy's temporary file:
// one killed after the last byte and before the rename holds the newest
// text the user did not save, newer than the copy at the name, and becomes
// that copy (offered next, as any copy). Any other leftover with text in it
// is kept aside as a copy whose check fails; only an empty one goes, with
// the sweep. A copy a running editor holds leaves its leftovers alone. False
// when no sweep may follow: a leftover with text in it stayed, or the copy
// is another editor's.
bool CodeEdit::takeKilledCopyWrites(const Path &file, const QString &copy)
{
    QFile current(copy);
    if (current.exists() && !(current.open(QIODevice::ReadWrite) && lockCopy(current)))
        return false;
    bool allKept = true;
    QTx::takeSaveLeftovers(copy, [&](const QString &leftover) {
        QFile written(leftover);
        if (!written.open(QIODevice::ReadOnly) || written.size() == 0)
            return;
        const bool whole = written.size() <= maxLoadBytes + copyCheckSize
            && !checkedCopyText(written.readAll()).isNull();
        written.close();
        struct stat at;
        struct stat was;
        const bool newer = ::stat(QFile::encodeName(copy).constData(), &at) != 0
            || (::stat(QFile::encodeName(leftover).constData(), &was) == 0
                && (was.st_mtim.tv_sec > at.st_mtim.tv_sec
                    || (was.st_mtim.tv_sec == at.st_mtim.tv_sec && was.st_mtim.tv_nsec >= at.st_mtim.tv_nsec)));
        if (whole && newer
            && ::rename(QFile::encodeName(leftover).constData(), QFile::encodeName(copy).constData()) == 0)
            return;
        if (!keepUncheckedCopyAside(file, leftover, copy))
            allKept = false;
    });
    return allKept;
}

// A copy whose check fails (one written by an older version without the
// check, one cut short by a crash while an older version wrote it in place)
// may hold the only copy of text the user did not save, and would replace
// good text with a part of it: it is never offered, nor removed, but kept
// aside and the user told where.
bool CodeEdit::keepUncheckedCopyAside(const Path &file, const QString &copy, const QString &namedAs)
{
    QString reason;
    const QString aside = QTx::setDamagedFileAside(copy, &reason, namedAs);
    const QString text = aside.isEmpty()
        ? QStringLiteral("The unsaved version of %1 found from another session (%2) carries no "
                         "valid check, so it is not offered; it could not be moved aside (%3) "
                         "and was left where it is. Move it away before editing %1, or the next "
                         "recovery copy replaces it.")
              .arg(file.toString(), copy, reason)
        : QStringLiteral("The unsaved version of %1 found from another session carries no valid "
                         "check (an older format, or incomplete), so it is not offered. It was "
                         "kept unchanged as %2, and nothing will overwrite it there; it may hold "
                         "text that was not saved.")
              .arg(file.toString(), aside);
    emit message(text);
    QTx::tellUser(QStringLiteral("Unsaved version kept aside"), text);
    return !aside.isEmpty();
}

int CodeEdit::removeExpiredAutoRecoveryFiles()
{
    const int days = m_options.autoRecoveryDays;
    if (days <= 0)
        return 0;
    const QDir root(autoRecoveryFolder());
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo &folder :
         root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        bool removed = false;
        const QFileInfoList files = QDir(folder.absoluteFilePath())
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QFileInfo &info : files) {
            if (info.lastModified().daysTo(now) <= days)
                continue;
            // A copy kept aside is the user's to remove: they were told
            // nothing would.
            if (info.fileName().contains(QLatin1String(".damaged")))
                continue;
            // A copy that a running editor holds is not expired, only old.
            QFile probe(info.absoluteFilePath());
            if (probe.open(QIODevice::ReadWrite) && !lockCopy(probe))
                continue;
            probe.close();
            removed = forceRemoveFile(info.absoluteFilePath()) || removed;
        }
        if (removed)
            QDir().rmdir(folder.absoluteFilePath());
    }
    return days;
}

// ---------------------------------------------------------------------------
// Compare with disk, insert file

void CodeEdit::compareToDisk()
{
    const QString name = m_path.fileName();
    // The disk copy is read as a load reads it, with the document's
    // encoding, so that a compare right after a save shows no difference.
    QStringList disk;
    QFile file(m_path.filePath());
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxLoadBytes) {
        const QByteArray bytes = file.readAll();
        QString text;
        CodeEditEncoding::decode(textCodec(), bytes,
            CodeEditEncoding::markLength(CodeEditEncoding::byteOrderMark(bytes)), &text);
        CodeEditEncoding::splitLines(text, &disk, nullptr);
    }
    DiffDialog dialog(this, name + QStringLiteral(" (in editor)"), getAllLines(),
                      name + QStringLiteral(" (on disk)"), disk,
                      QStringLiteral("Comparing editor copy of %1 and disk copy").arg(name));
    dialog.exec();
}

void CodeEdit::insertFile()
{
    if (!m_core.checkEditable())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Insert File");
    request.mustExist = true;
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    const QString chosen = answer.files.first();
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxLoadBytes) {
        const QString text = readFailureText(chosen);
        emit message(text);
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, QApplication::activeWindow(), QString(),
                                QStringLiteral("Can't read file"), text.toHtmlEscaped(),
                                ZorvanDialog::Ok | ZorvanDialog::DefaultButton);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString decoded;
    CodeEditEncoding::decode(textCodec(), bytes,
        CodeEditEncoding::markLength(CodeEditEncoding::byteOrderMark(bytes)), &decoded);
    QStringList lines;
    CodeEditEncoding::splitLines(decoded, &lines, nullptr);
    // A final line break ends the last line; it does not start another.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const QString text = lines.join(QLatin1Char('\n'));
    constexpr int pasteKind = 2;
    m_core.beginTransaction(0, pasteKind);
    if (m_core.selecting()) {
        m_core.addSelectionRestorePoint();
        m_core.deleteSelection();
    }
    if (!text.isEmpty())
        m_core.insertAtCaret(text);
    m_core.endTransaction(0);
    if (!text.isEmpty() && m_core.transactionDepth() == 0)
        emit message(QStringLiteral("Inserted from file '") + chosen + QLatin1Char('\''));
}
