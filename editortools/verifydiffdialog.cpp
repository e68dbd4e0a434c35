/*
 * Turns the sections of two load files into hex dump rows and shows them side by side with the
 * differing bytes marked. compareBinaryFiles() asks for two files, reads both and runs the dialog;
 * the constructor builds the panes, dumps each file with dumpSections() and passes the rows to the
 * diff widget. Rows are paired by index, not by address.
 */
#include "editortools/verifydiffdialog.h"

#include "binaryedit/binaryloadfile.h"
#include "editortools/simpletextdiffwidget.h"
#include "foundation/hexception.h"
#include "gui/filedialog.h"
#include "gui/images/imagecatalogue.h"
#include "gui/zorvanmessagebox.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QIcon>
#include <QToolBar>

#include <optional>

namespace {

// These set the background only and leave the text colour to the marks for differing bytes.
const QLatin1String kShaded("\x1b[45m");
const QLatin1String kPlain("\x1b[47m");

const char kHexDigits[] = "0123456789ABCDEF";

// lastName carries over from section to section, so neighbours with the same name share one name
// row. An unnamed section leaves it unchanged and gets no name row.
void dumpSection(const LoadFileSectionInterface &section, int bytesPerRow, int addressWidth,
    QStringList &rows, QString &lastName)
{
    const char *name = section.name();
    if (name && *name) {
        const QString text = QString::fromLocal8Bit(name);
        if (text != lastName) {
            // The closing codes end the bold and the white text but not the background, which the
            // next row's own prefix replaces.
            rows.append(QLatin1String("\x1b[1;46;37m") + text + QLatin1String("\x1b[22;30m"));
            lastName = text;
        }
    }
    hexDumpLines(section.data(), section.address(), section.length(), rows, bytesPerRow,
        addressWidth);
    rows.append(kPlain);
}

} // namespace

void hexDumpLines(const uint8_t *bytes, uint32_t startAddress, uint32_t count, QStringList &rows,
    int bytesPerRow, int addressWidth)
{
    // A row size of 0 would never advance the offset below, so it is turned away here.
    if (!bytes || count == 0 || bytesPerRow <= 0)
        return;
    bool shaded = true;
    for (uint32_t offset = 0; offset < count; offset += uint32_t(bytesPerRow)) {
        // The last row may be short: 20 bytes at 16 a row give rows of 16 and 4.
        const uint32_t inRow = std::min<uint32_t>(uint32_t(bytesPerRow), count - offset);
        QString row;
        row.reserve(8 + addressWidth + 1 + 3 * int(inRow));
        row += shaded ? kShaded : kPlain;
        shaded = !shaded;
        // The address is zero-padded to addressWidth: at 0x1A0 with width 8, the bytes 4D 5A read
        // "000001A0: 4D 5A" after the background code.
        row += QStringLiteral("%1").arg(startAddress + offset, addressWidth, 16, QLatin1Char('0')).toUpper();
        row += QLatin1Char(':');
        for (uint32_t i = 0; i < inRow; ++i) {
            const uint8_t byte = bytes[offset + i];
            row += QLatin1Char(' ');
            row += QLatin1Char(kHexDigits[byte >> 4]);
            row += QLatin1Char(kHexDigits[byte & 15]);
        }
        rows.append(row);
    }
}

void dumpSections(LoadFileSections &sections, int bytesPerRow, int addressWidth, QStringList &rows)
{
    QString lastName;
    for (const auto &section : sections.sections)
        dumpSection(*section, bytesPerRow, addressWidth, rows, lastName);
    for (const LoadFileSectionInterface *section : sections.extraSections)
        dumpSection(*section, bytesPerRow, addressWidth, rows, lastName);
}

VerifyDiffDialog::VerifyDiffDialog(const QString &leftTitle, LoadFileSections &leftSections,
    const QString &rightTitle, LoadFileSections &rightSections, int addressWidth, QWidget *parent)
    : ZorvanDialog(parent)
{
    setCaption(QStringLiteral("Binary Comparison"));
    // This creates m_diff, so it has to run before the append below.
    createContents(leftTitle, rightTitle);
    QStringList leftRows;
    QStringList rightRows;
    // Both sides need the same row size and address width, or equal bytes would end up in unequal
    // rows.
    dumpSections(leftSections, 16, addressWidth, leftRows);
    dumpSections(rightSections, 16, addressWidth, rightRows);
    m_diff->append(leftRows, rightRows);
}

VerifyDiffDialog::~VerifyDiffDialog() = default;

void VerifyDiffDialog::createContents(const QString &leftTitle, const QString &rightTitle)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tools = new QToolBar(this);
    tools->setMovable(false);
    layout->addWidget(tools);
    m_diff = new SimpleTextDiffWidget(leftTitle, rightTitle, this);
    // A changed byte is marked whole, not just the digit that differs.
    m_diff->setMarksWholeWords(true);
    layout->addWidget(m_diff);

    QAction *next = tools->addAction(*nextDifferenceIcon(), QStringLiteral("&Next Difference"));
    next->setStatusTip(QStringLiteral("Display the next difference."));
    connect(next, &QAction::triggered, m_diff, &SimpleTextDiffWidget::locateNextDifferentLine);
    QAction *previous
        = tools->addAction(*previousDifferenceIcon(), QStringLiteral("&Previous Difference"));
    previous->setStatusTip(QStringLiteral("Display the previous difference."));
    connect(previous, &QAction::triggered, m_diff,
        &SimpleTextDiffWidget::locatePreviousDifferentLine);
}

void VerifyDiffDialog::compareBinaryFiles(QWidget *parent)
{
    QString names[2];
    // Cancelling either file dialog ends the command silently.
    for (QString &name : names) {
        FileDialogRequest request;
        request.mustExist = true;
        request.owner = parent;
        const FileDialogAnswer answer = runFileDialog(request);
        if (!answer.accepted || answer.files.isEmpty())
            return;
        name = answer.files.first();
    }
    // The readers report files they cannot read by throwing; this is where
    // the command meets the user, so the error ends here in a box.
    std::optional<BinaryLoadFile> files[2];
    try {
        for (int i = 0; i < 2; ++i) {
            // Every 16 bytes make a row of text on each side.
            if (QFileInfo(names[i]).size() > VerifyDiffDialog::MaximumFileSize)
                throw HException(QStringLiteral("%1 is larger than %2 MiB and cannot be compared")
                                     .arg(names[i])
                                     .arg(VerifyDiffDialog::MaximumFileSize >> 20));
            files[i].emplace(QFile::encodeName(names[i]).toStdString());
            // Called here so that an error in reading the sections is thrown inside the try block;
            // the calls further down are outside it.
            files[i]->sections();
        }
    } catch (const HException &error) {
        // The message can hold a file name, so it is escaped to keep "<" or "&" from being read as
        // markup.
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, parent, QStringLiteral("Binary Comparison"),
            QStringLiteral("Binary Comparison"), error.text().toHtmlEscaped(),
            int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton);
        return;
    }
    VerifyDiffDialog dialog(QFileInfo(names[0]).fileName(), files[0]->sections(),
        QFileInfo(names[1]).fileName(), files[1]->sections(), 8, parent);
    dialog.setModal(true);
    dialog.exec();
}
