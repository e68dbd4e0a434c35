/*
 * Finds the two codec functions in the on-demand library at the first request and keeps their
 * addresses for the rest of the process. Both public functions go through that one look-up and
 * return null when it failed.
 */
#include "foundation/textcodecs.h"

#include "foundation/ondemandlibrary.h"

namespace {

struct TextCodecEntries
{
    TextCodecForNameFunction forName = nullptr;
    TextCodecForLocaleFunction forLocale = nullptr;
};

const TextCodecEntries &textCodecEntries()
{
    // The local static is initialised once, even when threads race to it; a failure is kept as
    // well, so it is not retried.
    static const TextCodecEntries entries = [] {
        TextCodecEntries loaded;
        QString error;
        loaded.forName = reinterpret_cast<TextCodecForNameFunction>(
                resolveOnDemandLibrary(TextCodecsLibrary, TextCodecForNameEntry, &error));
        if (loaded.forName)
            loaded.forLocale = reinterpret_cast<TextCodecForLocaleFunction>(
                    resolveOnDemandLibrary(TextCodecsLibrary, TextCodecForLocaleEntry, &error));
        if (!loaded.forName || !loaded.forLocale) {
            // Drops a half-found pair, so that either both functions work or neither does.
            loaded = {};
            qWarning("Qt Core5Compat cannot be loaded (%s); no text encoding can be used.", qPrintable(error));
        }
        return loaded;
    }();
    return entries;
}

} // namespace

QTextCodec *textCodecForName(const QByteArray &name)
{
    if (name.isEmpty())
        return nullptr;
    const TextCodecEntries &entries = textCodecEntries();
    return entries.forName ? entries.forName(name.constData()) : nullptr;
}

QTextCodec *textCodecForLocale()
{
    const TextCodecEntries &entries = textCodecEntries();
    return entries.forLocale ? entries.forLocale() : nullptr;
}
