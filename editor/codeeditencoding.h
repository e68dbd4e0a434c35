// The byte layer of the code editor's files: the offered encodings, the
// byte-order marks, the UTF-8 test, decoding with error detection, the split
// into lines with their line-ending convention, and the writer that turns
// lines back into bytes. It knows nothing of editors, so the load, the save,
// the recovery copies and the benchmarks share one code path.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextCodec>

#include <memory>

class CodeEditEncoding
{
public:
    enum ByteOrderMark : int { NoMark = 0, Utf8Mark = 1, Utf16LeMark = 2, Utf16BeMark = 3 };
    enum LineEnding : int { CrLf = 0, Lf = 1, Cr = 2, UnknownEnding = 3 };

    // The offered encodings, each "name~~group" when withGroups, else the
    // bare name; withDefault puts "Default" first.
    static QStringList textCodecNames(bool withDefault = false, bool withGroups = false);
    // The mark the bytes start with.
    static int byteOrderMark(const QByteArray &bytes);
    static int markLength(int mark);
    static QByteArray markBytes(int mark);
    // Whether every byte sequence is well-formed UTF-8 in the loose sense the
    // editor's detection uses (lead bytes announce their continuations; 0x7F
    // and above without a lead fail).
    static bool passesUtf8Scan(const QByteArray &bytes);
    // The codec registered under name; null when there is none (or when the
    // codecs cannot be loaded, foundation/textcodecs.h).
    static QTextCodec *codecForName(const QString &name);
    // The codec under name, else the system locale's (null only when the
    // codecs cannot be loaded).
    static QTextCodec *codecOrLocale(const QString &name);
    // Whether the codec writes one of the Unicode forms a mark belongs to.
    static bool isUnicode(QTextCodec *codec);
    // The mark that suits the codec when a document keeps one: 0 for codecs
    // that have none.
    static int markFor(QTextCodec *codec);

    // Decodes bytes from offset; false when some bytes did not decode (they
    // are then U+FFFD in text), or when there is no codec (the bytes are then
    // read as UTF-8).
    static bool decode(QTextCodec *codec, const QByteArray &bytes, qsizetype offset, QString *text);

    // Splits at CR LF, LF and lone CR. The text after the last terminator is
    // the last line, so a final terminator gives an empty last line. Returns
    // the ending found (UnknownEnding when none); *inconsistent is set when
    // two kinds were found.
    static int splitLines(const QString &text, QStringList *lines, bool *inconsistent);
    // The same, one line at a time, without building a list.
    template<typename Sink> static int splitLines(const QString &text, Sink &&sink,
                                                  bool *inconsistent);

    static QString terminator(int ending);

    // Writes lines as a file holds them: the mark, then the lines joined by
    // the ending's terminator (none after the last), encoded with codec.
    // Returns false when the device refused bytes, or when there is no
    // codec (nothing is written).
    template<typename LineAt>
    static bool write(QIODevice &device, QTextCodec *codec, int mark, int ending, int lineCount,
                      LineAt &&lineAt);

private:
    static bool writeBytes(QIODevice &device, const QByteArray &bytes);
};

template<typename Sink>
int CodeEditEncoding::splitLines(const QString &text, Sink &&sink, bool *inconsistent)
{
    int ending = UnknownEnding;
    bool mixed = false;
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    const QStringView view(text);
    if (!view.contains(u'\r')) {
        // Line feeds only, the common case: the library's search for one
        // character is much faster than a walk over every unit.
        for (qsizetype feed; (feed = view.indexOf(u'\n', start)) >= 0; start = feed + 1) {
            sink(QStringView(data + start, feed - start));
            ending = Lf;
        }
        sink(QStringView(data + start, size - start));
        if (inconsistent)
            *inconsistent = false;
        return ending;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        int found = Lf;
        qsizetype next = i + 1;
        if (c == u'\r') {
            if (next < size && data[next].unicode() == u'\n') {
                found = CrLf;
                ++next;
            } else {
                found = Cr;
            }
        }
        if (ending != UnknownEnding && ending != found)
            mixed = true;
        ending = found;
        sink(QStringView(data + start, i - start));
        start = next;
        i = next - 1;
    }
    sink(QStringView(data + start, size - start));
    if (inconsistent)
        *inconsistent = mixed;
    return ending;
}

template<typename LineAt>
bool CodeEditEncoding::write(QIODevice &device, QTextCodec *codec, int mark, int ending,
                             int lineCount, LineAt &&lineAt)
{
    if (!codec)
        return false;
    if (mark != NoMark && !writeBytes(device, markBytes(mark)))
        return false;
    // The mark is the document's; the encoder adds none of its own. The
    // state carries a sequence cut between chunks, as QTextEncoder's does.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const auto encoded = [codec, &state](const QString &text) {
        return codec->fromUnicode(text.constData(), int(text.size()), &state);
    };
    const QString separator = terminator(ending);
    // Encoded a chunk at a time: one large conversion would hold the whole
    // document twice more, one per line costs a call per line.
    constexpr qsizetype chunkSize = 1 << 16;
    QString chunk;
    chunk.reserve(chunkSize + 256);
    bool ok = true;
    for (int i = 0; i < lineCount && ok; ++i) {
        if (i > 0)
            chunk += separator;
        chunk += lineAt(i);
        if (chunk.size() >= chunkSize) {
            ok = writeBytes(device, encoded(chunk));
            chunk.clear();
        }
    }
    if (ok && !chunk.isEmpty())
        ok = writeBytes(device, encoded(chunk));
    return ok;
}
