// Qt Core5Compat's codec look-ups; built as libzorvan_textcodecs.so
// (foundation/textcodecs.h).
#include "foundation/textcodecs.h"

extern "C" Q_DECL_EXPORT QTextCodec *zorvanTextCodecForName(const char *name)
{
    return QTextCodec::codecForName(QByteArray(name));
}

extern "C" Q_DECL_EXPORT QTextCodec *zorvanTextCodecForLocale()
{
    return QTextCodec::codecForLocale();
}
