/*
 * Draws icons from SVG text on demand and keeps the results in QPixmapCache. A paint goes to
 * pixmap, which looks up a key built from the engine's serial and the request; on a miss
 * renderPixmap draws the text and the application style adapts it to the mode. The drawing is done
 * by a function in a library that is loaded with the first rendering. A new engine takes a fresh
 * serial, while a clone keeps its source's and so shares its cached pixmaps.
 */
#include "gui/images/svgiconengine.h"

#include "foundation/ondemandlibrary.h"
#include "gui/images/svgrenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <cstring>

int nextSvgIconSerial = 0;
QString svgIconStyle;

namespace {

const QString placeholder = QStringLiteral("<style/>");

std::unique_ptr<char[]> svgiconengineCopyOf(const char *text)
{
    const std::size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

} // namespace

// The initialisers rely on the members' declaration order: m_ownedText must be set before m_text
// and m_ownsText read it. A null text is accepted, even with copyText, and renders as a null
// pixmap.
SVGIconEngine::SVGIconEngine(const char *text, bool copyText)
    : m_ownedText(copyText && text ? svgiconengineCopyOf(text) : nullptr)
    , m_text(m_ownedText ? m_ownedText.get() : text)
    , m_ownsText(bool(m_ownedText))
    , m_serial(nextSvgIconSerial)
{
    ++nextSvgIconSerial;
}

// Same serial, hence the same cached pixmaps; an owned text is copied again
// so that each engine frees only its own.
SVGIconEngine::SVGIconEngine(const SVGIconEngine &other)
    : QIconEngine(other)
    , m_ownedText(other.m_ownsText ? svgiconengineCopyOf(other.m_text) : nullptr)
    , m_text(m_ownedText ? m_ownedText.get() : other.m_text)
    , m_ownsText(other.m_ownsText)
    , m_serial(other.m_serial)
{ }

SVGIconEngine::~SVGIconEngine() = default;

void SVGIconEngine::paint(
    QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The pixmap can differ in size from rect, as it does for 22x22, so it is scaled to fill it.
    const QPixmap pm = pixmap(rect.size(), mode, state);
    painter->drawPixmap(QRectF(rect), pm, QRectF(pm.rect()));
}

QString SVGIconEngine::cacheKey(const QSize &size, QIcon::Mode mode, QIcon::State state) const
{
    // 64 bits so that no width, height, mode or state can collide.
    const quint64 packed = (quint64(quint32(size.width())) << 26)
        + (quint64(quint32(size.height())) << 15) + (quint64(mode) << 4) + quint64(state);
    // Serial 0 asked for 16x16, Normal and Off packs to 0x40080001, which gives
    // "SVGIconEngine_0_40080001".
    return QStringLiteral("SVGIconEngine_") + QString::number(m_serial, 16) + QLatin1Char('_')
        + QString::number(packed, 16);
}

QPixmap SVGIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const QString key = cacheKey(size, mode, state);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;

    // 22x22 requests (tool bars) get the crisp 16x16 drawing rather than a
    // blurred scale-up; the key keeps the size that was asked for.
    result = renderPixmap(size == QSize(22, 22) ? QSize(16, 16) : size);

    // Styling needs a QApplication; without one the plain rendering is kept, as it is when the
    // style returns a null pixmap.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QStyleOption option(0, 0);
        option.palette = QApplication::palette();
        const QPixmap styled = app->style()->generatedIconPixmap(mode, result, &option);
        if (!styled.isNull())
            result = styled;
    }
    // A null rendering is not cached, so the next request tries again.
    if (!result.isNull())
        QPixmapCache::insert(key, result);
    return result;
}

QString SVGIconEngine::key() const
{
    return QStringLiteral("SVGIconEngine");
}

QIconEngine *SVGIconEngine::clone() const
{
    return new SVGIconEngine(*this);
}

QPixmap SVGIconEngine::renderPixmap(const QSize &size) const
{
    if (!m_text)
        return QPixmap();
    // Wraps m_text without copying it, so the text must stay alive until render has returned.
    QByteArray bytes = QByteArray::fromRawData(m_text, qsizetype(std::strlen(m_text)));
    if (!svgIconStyle.isEmpty())
        bytes = QString::fromUtf8(bytes).replace(placeholder, svgIconStyle).toUtf8();

    // Both are static, so the library is looked up once and a failure lasts for the rest of the
    // process.
    static QString loadError;
    static const auto render = reinterpret_cast<SvgRenderEntryFunction>(
            resolveOnDemandLibrary(SvgLibrary, SvgRenderEntry, &loadError));
    if (!render) {
        static const bool warned = [] {
            qWarning("Qt Svg cannot be loaded (%s); SVG pictures are left blank.", qPrintable(loadError));
            return true;
        }();
        Q_UNUSED(warned);
        return QPixmap();
    }
    QImage image;
    render(bytes, size, &image);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon svgIcon(const char *text, bool copyText)
{
    // The QIcon owns the engine. A borrowed text must outlive the icon and its copies.
    return QIcon(new SVGIconEngine(text, copyText));
}
