/*
 * Recognises, decodes and describes the bytes of text files, without keeping any state between
 * calls. A reader finds the byte-order mark first, chooses a codec from it or from the UTF-8 scan,
 * and passes the mark's length to decode as the offset before the text is split into lines. In the
 * other direction the write template in the header takes the mark bytes, the terminator and the
 * checked device write from here. Codecs may be null throughout, and each function that takes one
 * handles that case.
 */
#include "editor/codeeditencoding.h"

#include "foundation/textcodecs.h"

namespace {

// Name and group are separated by "~~". The order is part of the interface:
// CodeEdit::setTextCodecByIndex picks an encoding by its position in this list without "Default",
// so moving an entry changes what an index selects.
const char *const codecEntries[] = {
    "UTF-8~~Common", "ISO-8859-1~~ISO", "ISO-8859-2~~ISO", "ISO-8859-3~~ISO", "ISO-8859-4~~ISO",
    "ISO-8859-5~~ISO", "ISO-8859-6~~ISO", "ISO-8859-7~~ISO", "ISO-8859-8~~ISO", "ISO-8859-9~~ISO",
    "ISO-8859-10~~ISO", "ISO-8859-13~~ISO", "ISO-8859-14~~ISO", "ISO-8859-15~~ISO",
    "ISO-8859-16~~ISO", "CP 850~~Code Pages", "CP 866~~Code Pages", "CP 874~~Code Pages",
    "CP 1250~~Code Pages", "CP 1251~~Code Pages", "CP 1252~~Code Pages", "CP 1253~~Code Pages",
    "CP 1254~~Code Pages", "CP 1255~~Code Pages", "CP 1256~~Code Pages", "CP 1257~~Code Pages",
    "CP 1258~~Code Pages", "BIG-5~~Eastern", "BIG5-HKSCS~~Eastern", "EUC-JP~~Eastern",
    "EUC-KR~~Eastern", "GB2312~~Eastern", "GBK~~Eastern", "GB18030~~Eastern",
    "ISO-2022-JP~~Eastern", "Shift-JIS~~Eastern", "TSCII~~Eastern", "KOI8-R~~Eastern",
    "KOI8-U~~Eastern", "TIS-620~~Eastern", "UTF-16~~Others", "Apple Roman~~Others",
    "HP-Roman8~~Others",
};

// The MIB numbers of the Unicode forms: UTF-8, UTF-16, UTF-16BE, UTF-16LE.
constexpr int mibUtf8 = 106;
constexpr int mibUtf16 = 1015;
constexpr int mibUtf16Be = 1013;
constexpr int mibUtf16Le = 1014;

} // namespace

QStringList CodeEditEncoding::textCodecNames(bool withDefault, bool withGroups)
{
    QStringList names;
    if (withDefault)
        names << (withGroups ? QStringLiteral("Default~~Common") : QStringLiteral("Default"));
    for (const char *entry : codecEntries) {
        const QString text = QString::fromLatin1(entry);
        // The part before the separator, so "CP 850~~Code Pages" gives "CP 850".
        names << (withGroups ? text : text.section(QStringLiteral("~~"), 0, 0));
    }
    return names;
}

// The three marks start with different bytes, so the order of the tests does not matter. Input
// shorter than a mark simply does not match it.
int CodeEditEncoding::byteOrderMark(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFE\xFF"))
        return Utf16BeMark;
    if (bytes.startsWith("\xFF\xFE"))
        return Utf16LeMark;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Utf8Mark;
    return NoMark;
}

int CodeEditEncoding::markLength(int mark)
{
    // Has to agree with the size of markBytes for the same mark, since a load skips this many
    // bytes and a save writes those.
    return mark == Utf8Mark ? 3 : (mark == Utf16LeMark || mark == Utf16BeMark) ? 2 : 0;
}

QByteArray CodeEditEncoding::markBytes(int mark)
{
    switch (mark) {
    case Utf8Mark:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case Utf16LeMark:
        return QByteArrayLiteral("\xFF\xFE");
    case Utf16BeMark:
        return QByteArrayLiteral("\xFE\xFF");
    default:
        return {};
    }
}

// Empty input and plain ASCII pass. Overlong forms and five- or six-byte sequences pass too, so
// success does not promise that decode accepts the bytes; CodeEdit::load handles such a refusal by
// reading them as ISO-8859-1.
bool CodeEditEncoding::passesUtf8Scan(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b <= 0x7E) {
            ++i;
            continue;
        }
        int follow;
        // The lead byte gives the number of continuation bytes. For E2 82 AC that is 2; both
        // following bytes have the top bits 10, and the scan moves on by 3.
        if (b >= 0xC0 && b <= 0xDF)
            follow = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            follow = 2;
        else if (b >= 0xF0 && b <= 0xF7)
            follow = 3;
        else if (b >= 0xF8 && b <= 0xFB)
            follow = 4;
        else if (b >= 0xFC && b <= 0xFD)
            follow = 5;
        else
            return false; // 0x7F..0xBF without a lead, or 0xFE, 0xFF
        // Checked before the continuations are read, so that a sequence cut off at the end fails
        // instead of reading past the data: with size 3, a lead at index 1 that needs 2 more bytes
        // gives 3 > 2.
        if (i + follow > size - 1)
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

QTextCodec *CodeEditEncoding::codecForName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    return textCodecForName(name.toLatin1());
}

// An empty name and one without a registered codec both end at the locale's codec, which is how
// "Default" gets its meaning.
QTextCodec *CodeEditEncoding::codecOrLocale(const QString &name)
{
    if (QTextCodec *codec = codecForName(name))
        return codec;
    return textCodecForLocale();
}

bool CodeEditEncoding::isUnicode(QTextCodec *codec)
{
    return markFor(codec) != NoMark;
}

int CodeEditEncoding::markFor(QTextCodec *codec)
{
    // A missing codec is mapped to 0, which matches no case and so yields no mark.
    switch (codec ? codec->mibEnum() : 0) {
    case mibUtf8:
        return Utf8Mark;
    case mibUtf16Be:
        return Utf16BeMark;
    case mibUtf16Le:
        return Utf16LeMark;
    case mibUtf16:
        // The plain form writes the machine's order.
        return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? Utf16LeMark : Utf16BeMark;
    default:
        return NoMark;
    }
}

bool CodeEditEncoding::decode(QTextCodec *codec, const QByteArray &bytes, qsizetype offset,
                              QString *text)
{
    // The mark was read already: a decoder that met it again would either
    // drop it or, for a codec of another family, turn it into characters.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    // An offset beyond the end is clamped here and in the pointer below: 2 bytes with offset 3
    // decode as an empty text.
    const qsizetype length = std::max<qsizetype>(bytes.size() - offset, 0);
    // Reports failure even if the bytes were valid UTF-8, because the requested decoding did not
    // take place.
    if (!codec) {
        *text = QString::fromUtf8(bytes.constData() + std::min(offset, bytes.size()), length);
        return false;
    }
    *text = codec->toUnicode(bytes.constData() + std::min(offset, bytes.size()), int(length), &state);
    // A sequence cut off at the end is left in the state, not counted.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

int CodeEditEncoding::splitLines(const QString &text, QStringList *lines, bool *inconsistent)
{
    lines->clear();
    // The views point into the text being split, so each is copied into a string of its own before
    // it enters the list.
    return splitLines(text, [lines](QStringView line) { lines->append(line.toString()); },
                      inconsistent);
}

// UnknownEnding shares the line feed with Lf, so a terminator is never empty.
QString CodeEditEncoding::terminator(int ending)
{
    switch (ending) {
    case CrLf:
        return QStringLiteral("\r\n");
    case Cr:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

bool CodeEditEncoding::writeBytes(QIODevice &device, const QByteArray &bytes)
{
    // A short write counts as a failure just like the device's -1, while empty input succeeds.
    return device.write(bytes) == bytes.size();
}
