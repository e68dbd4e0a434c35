// The hex editor on files of 64 KB, 4 MB and 64 MB: opening, painting one
// screen, paging, typing mid-file, pasting 1 MB and searching for an absent
// byte. Only opening and the search may cost the file's size. Search, typing
// and paste run on a store whose memory was read through once before the
// clock starts, as an open file's is by the time a user searches or types in
// it: otherwise their figures hold the first touch of freshly read pages.
#include "binaryedit/binaryedit.h"
#include "binaryedit/binaryeditinterface.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <memory>

#include "offscreenbenchmarkmain.h"

namespace {

constexpr int screenRows = 40;

// Bytes 0 to 254 in a repeating pattern: 0xFF never occurs.
QString fileOf(int64_t size)
{
    static QTemporaryDir dir;
    static std::map<int64_t, QString> made;
    auto found = made.find(size);
    if (found != made.end())
        return found->second;
    const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(size));
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (int64_t i = 0; i < size; ++i)
        bytes[qsizetype(i)] = char((i * 7) % 255);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    made.emplace(size, path);
    return path;
}

// Reads every byte of the store once (a search for a byte the files never
// hold), leaving the caret where it was.
void warm(BinaryEdit *edit)
{
    const uint32_t caret = edit->caret();
    edit->findNextValue(uint(0xFF));
    edit->findAddress(caret);
}

std::unique_ptr<BinaryEdit> editorOn(int64_t size)
{
    auto edit = std::make_unique<BinaryEdit>();
    edit->resize(80 * edit->characterWidth() + 120, screenRows * edit->lineHeight());
    edit->load(Path(fileOf(size)));
    return edit;
}

void typeText(BinaryEdit *edit, int count)
{
    for (int i = 0; i < count; ++i) {
        const QChar c(QLatin1Char(char('a' + i % 26)));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

void BM_Open(benchmark::State &state)
{
    const QString path = fileOf(state.range(0));
    for (auto _ : state) {
        BinaryEdit edit;
        benchmark::DoNotOptimize(edit.load(Path(path)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Open)->Arg(64 << 10)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// One screen at the first, middle and last rows (second argument 0, 1, 2).
void BM_PaintScreen(benchmark::State &state)
{
    auto edit = editorOn(state.range(0));
    const uint32_t rows = edit->store()->size() / 16;
    const uint32_t top = state.range(1) == 0 ? 0 : state.range(1) == 1 ? rows / 2 : rows - screenRows;
    edit->setTopLine(int(top));
    // The editor's own painting, as into the window's backing store: no
    // window background under it and no scroll bar over it.
    QImage image(edit->size(), QImage::Format_RGB32);
    for (auto _ : state)
        edit->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
}
BENCHMARK(BM_PaintScreen)
    ->ArgsProduct({ { 64 << 10, 4 << 20, 64 << 20 }, { 0, 1, 2 } })
    ->Unit(benchmark::kMicrosecond);

void BM_PageDown1000(benchmark::State &state)
{
    auto edit = editorOn(state.range(0));
    for (auto _ : state) {
        edit->documentStart();
        for (int i = 0; i < 1000; ++i)
            edit->pageDown();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_PageDown1000)->Arg(64 << 10)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

// 10,000 characters typed in the middle of the file (second argument: 1
// insert mode).
void BM_Type10000MidFile(benchmark::State &state)
{
    auto edit = editorOn(state.range(0));
    edit->toggleTextHex();
    BinaryEdit::setInsertMode(state.range(1) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        edit->load(Path(fileOf(state.range(0))));
        edit->toggleTextHex();
        warm(edit.get());
        edit->findAddress(edit->store()->size() / 2);
        state.ResumeTiming();
        typeText(edit.get(), 10000);
    }
    BinaryEdit::setInsertMode(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Type10000MidFile)
    ->ArgsProduct({ { 64 << 10, 4 << 20, 64 << 20 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

void BM_Paste1MBInsert(benchmark::State &state)
{
    auto edit = editorOn(state.range(0));
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/octet-stream"), QByteArray(1 << 20, 'p'));
    QApplication::clipboard()->setMimeData(mime);
    for (auto _ : state) {
        state.PauseTiming();
        edit->load(Path(fileOf(state.range(0))));
        warm(edit.get());
        edit->findAddress(edit->store()->size() / 2);
        state.ResumeTiming();
        QTimer::singleShot(0, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->findChild<QPushButton *>(QStringLiteral("OK"))->click();
        });
        edit->paste();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}
BENCHMARK(BM_Paste1MBInsert)->Arg(64 << 10)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void BM_SearchAbsentByte(benchmark::State &state)
{
    auto edit = editorOn(state.range(0));
    warm(edit.get());
    for (auto _ : state)
        edit->findNextValue(uint(0xFF));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SearchAbsentByte)->Arg(64 << 10)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
