#include "editortools/diffdocument.h"

#include "editortools/diffdisplaywidget.h"
#include "gui/fileselectorcombobox.h"
#include "gui/zorvanlineedit.h"

#include <QBoxLayout>
#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <vector>

DiffDocument::DiffDocument(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_display = new DiffDisplayWidget(this);
    m_left = new FileSelectorComboBox(0, this, "diff-file1-line-edit:flat");
    m_right = new FileSelectorComboBox(0, this, "diff-file2-line-edit:flat");
    m_left->lineEdit()->setHintText(QStringLiteral("First file"));
    m_right->lineEdit()->setHintText(QStringLiteral("Second file"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto *names = new QHBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_left, 10);
    names->addSpacing(15);
    names->addWidget(m_right, 10);
    layout->addLayout(names);
    layout->addWidget(m_display, 100);

    setTabOrder(m_left, m_right);
    connect(m_left->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusRightEdit);
    connect(m_right->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusLeftEdit);
    connect(m_display, &DiffDisplayWidget::note, this, &DiffDocument::note);
    connect(m_display, &DiffDisplayWidget::message, this, &DiffDocument::message);
    setFocusProxy(m_left);
    setAutoFillBackground(true);
}

DiffDocument::~DiffDocument() = default;

namespace {

// Lines of up to this many bytes that repeat (blank lines, braces, "else")
// share one string instead of each making its own.
constexpr qsizetype diffdocumentSharedLineBytes = 16;
constexpr size_t diffdocumentSharedLineSlots = 1024;

// The text of a file that starts with a UTF-16 or UTF-32 byte order mark,
// split at line feeds with every carriage return dropped.
QStringList diffdocumentDecodedLines(QByteArray bytes)
{
    bytes.replace('\r', QByteArrayView());
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// One line's characters. A byte order mark that opens a line after the
// first is a character of it (QString::fromUtf8 would drop it).
QString diffdocumentDecodedLine(QByteArrayView line)
{
    static constexpr QByteArrayView mark("\xEF\xBB\xBF");
    if (!line.startsWith(mark))
        return QString::fromUtf8(line);
    QString text;
    while (line.startsWith(mark)) {
        text.append(QChar(0xFEFF));
        line = line.sliced(mark.size());
    }
    return text + QString::fromUtf8(line);
}

} // namespace

// The file's bytes are read at once and each line decoded straight into its
// own string: no decoded copy of the whole text to split again, and short
// lines that repeat share one string, which saves most of the memory a file
// of braces and blank lines would take.
bool DiffDocument::readLines(const QString &path, QStringList *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        *lines = diffdocumentDecodedLines(std::move(bytes));
        return true;
    }
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    // Carriage returns are dropped wherever they stand, so CR LF line ends
    // arrive as LF; a text of nothing else has no lines.
    if (rest.isEmpty() || std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\r'; })) {
        *lines = QStringList();
        return true;
    }
    QStringList result;
    result.reserve(rest.count('\n') + 1);
    std::vector<QString> shared(diffdocumentSharedLineSlots);
    QByteArray withoutReturns;
    for (;;) {
        const qsizetype feed = rest.indexOf('\n');
        QByteArrayView line = feed < 0 ? rest : rest.first(feed);
        if (line.endsWith('\r'))
            line.chop(1); // CR LF, without a copy
        if (line.contains('\r')) {
            withoutReturns = line.toByteArray();
            withoutReturns.replace('\r', QByteArrayView());
            line = withoutReturns;
        }
        if (line.isEmpty()) {
            result.append(QString());
        } else if (line.size() <= diffdocumentSharedLineBytes) {
            uint32_t hash = 0;
            bool ascii = true;
            for (char c : line) {
                hash = hash * 31 + uchar(c);
                ascii = ascii && uchar(c) < 0x80;
            }
            QString &slot = shared[hash % diffdocumentSharedLineSlots];
            // An ASCII line's characters are its bytes.
            const bool same = ascii && slot.size() == line.size()
                && std::equal(line.begin(), line.end(), slot.constBegin(),
                    [](char b, QChar c) { return c.unicode() == uchar(b); });
            if (!same) {
                QString decoded = diffdocumentDecodedLine(line);
                if (ascii)
                    slot = decoded;
                result.append(std::move(decoded));
            } else {
                result.append(slot);
            }
        } else {
            result.append(diffdocumentDecodedLine(line));
        }
        if (feed < 0)
            break;
        rest = rest.sliced(feed + 1);
    }
    *lines = std::move(result);
    return true;
}

void DiffDocument::setLeftFileName(const QString &name)
{
    m_left->setText(name);
}

void DiffDocument::setRightFileName(const QString &name)
{
    m_right->setText(name);
}

void DiffDocument::refresh()
{
    recompare();
}

void DiffDocument::recompare()
{
    const QString leftName = m_left->text();
    const QString rightName = m_right->text();
    if (leftName.isEmpty() || rightName.isEmpty())
        return;
    QStringList leftLines;
    QStringList rightLines;
    for (const auto &[name, lines] : {std::pair{leftName, &leftLines}, {rightName, &rightLines}}) {
        // A comparison of files that are not there any more must not stay
        // on screen as if it were current.
        if (!readLines(name, lines)) {
            m_display->clear();
            emit note(QStringLiteral("Can't open %1 for reading").arg(name));
            return;
        }
    }
    m_display->compare(leftLines, rightLines);
}

void DiffDocument::nextDifference()
{
    m_display->nextDifference();
}

void DiffDocument::prevDifference()
{
    m_display->prevDifference();
}

void DiffDocument::viewSideBySide()
{
    m_display->viewSideBySide();
}

void DiffDocument::viewAboveAndBelow()
{
    m_display->viewAboveAndBelow();
}

void DiffDocument::swapFiles()
{
    const QString leftName = m_left->text();
    m_left->setText(m_right->text());
    m_right->setText(leftName);
    recompare();
}

void DiffDocument::focusLeftEdit()
{
    m_left->setFocus();
    recompare();
}

void DiffDocument::focusRightEdit()
{
    m_right->setFocus();
    recompare();
}
