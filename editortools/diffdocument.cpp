#include "editortools/diffdocument.h"

#include "editortools/diffdisplaywidget.h"
#include "gui/fileselectorcombobox.h"
#include "gui/zorvanlineedit.h"

#include <QBoxLayout>
#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Makes the strings of UTF-8 lines as slices of a few large blocks of
// UTF-16, each followed by a null as any string's characters are.
class DiffDocumentLineBlocks
{
public:
    // A block's size in code units: a line longer than it gets a block of
    // its own.
    static constexpr qsizetype blockUnits = qsizetype(1) << 19;

    // bytesLeft: the bytes of the file from this line on, as far as known,
    // so that a small file's one block is no larger than it needs.
    QString line(QByteArrayView bytes, qint64 bytesLeft)
    {
        if (bytes.isEmpty())
            return QString();
        // A byte gives at most one code unit, and the line feed's unit its
        // null.
        if (m_end - m_out < bytes.size() + 1) {
            // A file longer than its size said (it grew, or has no size)
            // takes full blocks, whose pages are taken only as they are
            // written.
            const bool sized = bytesLeft > 0;
            const qsizetype units =
                sized ? qsizetype(std::min<qint64>(bytesLeft + 1, blockUnits)) : blockUnits;
            m_block = QString(std::max(units, bytes.size() + 1), Qt::Uninitialized);
            m_out = reinterpret_cast<char16_t *>(m_block.data());
            m_end = m_out + m_block.size();
            if (sized)
                populate(m_out, m_end);
        }
        char16_t *const start = m_out;
        const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
        const qsizetype n = bytes.size();
        qsizetype i = 0;
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time become sixteen code units.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            if (_mm_movemask_epi8(chunk) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(m_out), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(m_out + 8), _mm_unpackhi_epi8(chunk, zero));
            m_out += 16;
        }
        // The last few bytes of a line as the last sixteen (or eight, of a
        // shorter line), widened again where they overlap the units before.
        if (i < n && n - i < 16 && n >= 8) {
            if (n >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + n - 16));
                if (_mm_movemask_epi8(chunk) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(start + n - 16), _mm_unpacklo_epi8(chunk, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(start + n - 8), _mm_unpackhi_epi8(chunk, zero));
                    m_out = start + n;
                    i = n;
                }
            } else {
                const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in));
                const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + n - 8));
                if ((_mm_movemask_epi8(head) | _mm_movemask_epi8(tail)) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(start), _mm_unpacklo_epi8(head, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(start + n - 8), _mm_unpacklo_epi8(tail, zero));
                    m_out = start + n;
                    i = n;
                }
            }
        }
#endif
        while (i < n && in[i] < 0x80)
            *m_out++ = in[i++];
        if (i < n)
            m_out = reinterpret_cast<char16_t *>(
                m_decoder.appendToBuffer(reinterpret_cast<QChar *>(m_out), bytes.sliced(i)));
        const qsizetype length = m_out - start;
        *m_out++ = 0;
        QString::DataPointer slice = m_block.data_ptr();
        slice.ptr = start;
        slice.size = length;
        return QString(std::move(slice));
    }

private:
    // Takes the block's pages in one call rather than a fault each (about a
    // third cheaper a page); a kernel without the call takes them as they
    // are written.
    static void populate(char16_t *from, char16_t *to)
    {
#if defined(MADV_POPULATE_WRITE)
        const uintptr_t page = 4096;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
        if (end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#else
        Q_UNUSED(from);
        Q_UNUSED(to);
#endif
    }

    QString m_block;
    char16_t *m_out = nullptr;
    char16_t *m_end = nullptr;
    // Each line is decoded alone (lines end at an ASCII byte, so the result
    // is the whole text's), and a byte order mark that opens a line after
    // the first is a character of it, as in the whole text.
    QStringDecoder m_decoder{QStringConverter::Utf8,
                             QStringConverter::Flag::Stateless
                                 | QStringConverter::Flag::ConvertInitialBom};
};

} // namespace

// The file is read in pieces into one reused buffer, and each line decoded
// into a few large blocks that its string is a slice of. A comparison pays a
// page fault for every fresh page it fills, most of all the first one in a
// process: a string allocated for each line took about twice the pages of the
// text it held (and a call to the allocator a line), and a copy of the whole
// file as many again.
bool DiffDocument::readLines(const QString &path, QStringList *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qsizetype pieceBytes = qsizetype(1) << 18;
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    QStringList result;
    DiffDocumentLineBlocks blocks;
    QByteArray withoutReturns;
    // Carriage returns are dropped wherever they stand, so CR LF line ends
    // arrive as LF; a text of nothing else has no lines.
    bool onlyReturns = true;
    bool first = true;
    qsizetype carried = 0; // the start of a line whose end is not read yet
    const qint64 size = file.size();
    qint64 done = 0; // the bytes before the line being added
    const auto addLine = [&](QByteArrayView line, bool returns) {
        const qint64 left = size - done;
        done += line.size() + 1;
        if (returns && line.endsWith('\r'))
            line.chop(1); // CR LF, without a copy
        if (returns && line.contains('\r')) {
            withoutReturns = line.toByteArray();
            withoutReturns.replace('\r', QByteArrayView());
            line = withoutReturns;
        }
        result.append(blocks.line(line, left));
    };
    for (;;) {
        if (carried == piece.size())
            piece.resize(piece.size() * 2); // a line longer than the buffer
        const qint64 got = file.read(piece.data() + carried, piece.size() - carried);
        if (got < 0)
            return false;
        QByteArrayView data(piece.constData(), carried + got);
        if (first) {
            first = false;
            const auto encoding = QStringConverter::encodingForData(data);
            if (encoding && *encoding != QStringConverter::Utf8) {
                *lines = diffdocumentDecodedLines(data.toByteArray() + file.readAll());
                return true;
            }
            if (data.startsWith("\xEF\xBB\xBF")) {
                data = data.sliced(3);
                done = 3;
            }
            // The list is made about as long as the file needs at once (the
            // feeds found by the C library's search, which takes a fraction
            // of the instructions of a count a byte at a time).
            qsizetype feeds = 0;
            for (const char *at = data.data(), *end = at + data.size();
                 (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)))); ++at)
                ++feeds;
            if (got > 0 && size > got)
                result.reserve(qsizetype(double(feeds + 1) * double(size) / double(got)) + 16);
            else
                result.reserve(feeds + 1);
        }
        if (got == 0) {
            // The last line, which has no line feed after it (maybe empty).
            if (onlyReturns)
                onlyReturns = std::all_of(data.begin(), data.end(), [](char c) { return c == '\r'; });
            if (!onlyReturns)
                addLine(data, data.contains('\r'));
            break;
        }
        const bool returns = data.contains('\r');
        QByteArrayView rest = data;
        for (;;) {
            const char *feed = static_cast<const char *>(std::memchr(rest.data(), '\n', size_t(rest.size())));
            if (!feed)
                break;
            onlyReturns = false;
            addLine(rest.first(feed - rest.data()), returns);
            rest = rest.sliced(feed - rest.data() + 1);
        }
        if (onlyReturns && !std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\r'; }))
            onlyReturns = false;
        carried = rest.size();
        if (carried > 0 && rest.data() != piece.constData())
            std::memmove(piece.data(), rest.data(), size_t(carried));
    }
    if (onlyReturns)
        result.clear();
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
