// The legacy text codecs (ISO 8859, code pages, the Eastern encodings) come
// from Qt Core5Compat. Every host would load it at start, and only a file
// read or written in such an encoding needs it, so the codecs are looked up
// through a library of its own (libzorvan_textcodecs.so) that no level
// links, loaded beside the levels with the first look-up. A codec found
// that way is used through QTextCodec's virtual functions and the inline
// ones below, which call into Core5Compat only through its virtual table.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextCodec>

constexpr char TextCodecsLibrary[] = "libzorvan_textcodecs.so";
constexpr char TextCodecForNameEntry[] = "zorvanTextCodecForName";
constexpr char TextCodecForLocaleEntry[] = "zorvanTextCodecForLocale";
using TextCodecForNameFunction = QTextCodec *(*)(const char *name);
using TextCodecForLocaleFunction = QTextCodec *(*)();

// The codec registered under name; null when there is none, or when the
// codecs cannot be loaded (said once, as a warning).
QTextCodec *textCodecForName(const QByteArray &name);
// The system locale's codec; null only when the codecs cannot be loaded.
QTextCodec *textCodecForLocale();

// QTextCodec::toUnicode(const QByteArray &).
inline QString textCodecDecode(const QTextCodec *codec, const char *bytes, qsizetype length)
{
    const QString text = codec->toUnicode(bytes, int(length));
    // The codec's own call gives an empty text, not a null one, for no bytes.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

inline QString textCodecDecode(const QTextCodec *codec, const QByteArray &bytes)
{
    return textCodecDecode(codec, bytes.constData(), bytes.size());
}

// QTextCodec::fromUnicode(const QString &).
inline QByteArray textCodecEncode(const QTextCodec *codec, const QString &text)
{
    const QByteArray bytes = codec->fromUnicode(text.constData(), int(text.size()));
    return bytes.isNull() ? QByteArray("") : bytes;
}

// QTextCodec::canEncode(const QString &).
inline bool textCodecCanEncode(const QTextCodec *codec, const QString &text)
{
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    codec->fromUnicode(text.constData(), int(text.size()), &state);
    return state.invalidChars == 0;
}
