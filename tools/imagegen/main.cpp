// Build-time generator of the image catalogue: reads the getter table, draws
// every picture from its SVG sources at exactly the listed size, and writes
// one C++ source holding the PNG streams, the SVG icon texts and the getters.
//
// Usage: zorvan_imagegen <table> <svg folder> <icon themes folder> <output.cpp>
//
// Source expressions of the table (layers joined by "+", the first fills the
// picture, later ones are emblems in the lower right corner):
//   breeze:<category>/<name>       an icon of the Breeze theme ("+" as %2B)
//   breeze-dark:<category>/<name>  the same icon drawn for dark backgrounds
//   svg:<file>[?key=value&...]     gui/images/svg/<file>.svg, {key} replaced
//   stars:<n>                      a rating row of five stars, n filled
//   pale:<expr>                    the picture lightened for dark backgrounds
//   disabled:<expr>                greyed and faded
//   active:<expr>                  on a highlighted rounded background
//   rotate:<degrees>:<expr>        turned about its centre
//   blank                          fully transparent
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

QString svgFolder;
QString themesFolder;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "zorvan_imagegen: %s\n", qPrintable(message));
    std::exit(1);
}

QImage emptyImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Draws an SVG document centred in the image, fitted keeping its aspect.
void drawSvg(QImage &image, const QByteArray &svg, const QString &what)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        fail(QStringLiteral("cannot read SVG %1").arg(what));
    QSizeF natural = renderer.viewBoxF().size();
    if (natural.isEmpty())
        natural = renderer.defaultSize();
    const QSizeF fitted = natural.scaled(QSizeF(image.size()), Qt::KeepAspectRatio);
    const QRectF target((image.width() - fitted.width()) / 2,
        (image.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
}

// Breeze keeps each icon in several drawn sizes; the closest one not
// smaller than the target looks best.
QString themeFile(const QString &theme, const QString &path, int extent)
{
    const int slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0)
        fail(QStringLiteral("theme icon needs category/name: %1").arg(path));
    const QString category = path.left(slash);
    const QString name = path.mid(slash + 1);
    QString best;
    int bestSize = 0;
    const QDir dir(themesFolder + QLatin1Char('/') + theme + QLatin1Char('/') + category);
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int size = sub.toInt(&ok);
        const QString file = dir.filePath(sub + QLatin1Char('/') + name + QStringLiteral(".svg"));
        if (!ok || !QFileInfo::exists(file))
            continue;
        const bool better = best.isEmpty() || (bestSize < extent && size > bestSize)
            || (size >= extent && size < bestSize);
        if (better) {
            best = file;
            bestSize = size;
        }
    }
    if (best.isEmpty())
        fail(QStringLiteral("no %1 icon %2").arg(theme, path));
    return best;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

QImage render(const QString &expr, QSize size);

QImage renderLayer(const QString &expr, QSize size)
{
    QImage image = emptyImage(size);
    if (expr == QLatin1String("blank"))
        return image;
    if (expr.startsWith(QLatin1String("breeze:"))
        || expr.startsWith(QLatin1String("breeze-dark:"))) {
        const int colon = expr.indexOf(QLatin1Char(':'));
        // "+" joins layers, so names holding one spell it %2B.
        const QString file
            = themeFile(expr.left(colon), QUrl::fromPercentEncoding(expr.mid(colon + 1).toUtf8()),
                std::max(size.width(), size.height()));
        drawSvg(image, readFile(file), file);
        return image;
    }
    if (expr.startsWith(QLatin1String("svg:"))) {
        QString name = expr.mid(4);
        QString query;
        if (const int q = name.indexOf(QLatin1Char('?')); q >= 0) {
            query = name.mid(q + 1);
            name.truncate(q);
        }
        QString text = QString::fromUtf8(readFile(svgFolder + QLatin1Char('/') + name + ".svg"));
        for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const int eq = pair.indexOf(QLatin1Char('='));
            text.replace(QLatin1Char('{') + pair.left(eq) + QLatin1Char('}'),
                QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8()).toHtmlEscaped());
        }
        drawSvg(image, text.toUtf8(), name);
        return image;
    }
    if (expr.startsWith(QLatin1String("stars:"))) {
        const int filled = expr.mid(6).toInt();
        const int cell = size.height();
        QPainter painter(&image);
        for (int i = 0; i < 5; ++i) {
            const QImage star = render(i < filled ? QStringLiteral("breeze:emblems/rating")
                                                  : QStringLiteral("breeze:emblems/rating-unrated"),
                QSize(cell, cell));
            painter.drawImage(i * size.width() / 5 + (size.width() / 5 - cell) / 2, 0, star);
        }
        return image;
    }
    if (expr.startsWith(QLatin1String("pale:"))) {
        image = render(expr.mid(5), size);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x]; // premultiplied: lighten towards alpha
                const int a = qAlpha(p);
                auto lift = [a](int c) { return c + (a - c) * 3 / 5; };
                line[x] = qRgba(lift(qRed(p)), lift(qGreen(p)), lift(qBlue(p)), a);
            }
        }
        return image;
    }
    if (expr.startsWith(QLatin1String("disabled:"))) {
        const QImage source = render(expr.mid(9), size);
        QPainter painter(&image);
        painter.setOpacity(0.4);
        painter.drawImage(0, 0,
            source.convertToFormat(QImage::Format_Grayscale8)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        painter.end();
        // The grey copy lost its alpha channel: take the source's back.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const auto *mask = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(mask[x]) * 2 / 5;
                const int g = qGray(line[x]) * a / 255;
                line[x] = qRgba(g, g, g, a);
            }
        }
        return image;
    }
    if (expr.startsWith(QLatin1String("active:"))) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(61, 174, 233));
        painter.setBrush(QColor(61, 174, 233, 70));
        painter.drawRoundedRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.drawImage(0, 0, render(expr.mid(7), size));
        return image;
    }
    if (expr.startsWith(QLatin1String("rotate:"))) {
        const int colon = expr.indexOf(QLatin1Char(':'), 7);
        const qreal degrees = expr.mid(7, colon - 7).toDouble();
        const QImage source = render(expr.mid(colon + 1), size);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.rotate(degrees);
        painter.translate(-size.width() / 2.0, -size.height() / 2.0);
        painter.drawImage(0, 0, source);
        return image;
    }
    fail(QStringLiteral("unknown source %1").arg(expr));
}

QImage render(const QString &expr, QSize size)
{
    const QStringList layers = expr.split(QLatin1Char('+'));
    QImage image = renderLayer(layers.first(), size);
    if (layers.size() > 1) {
        QPainter painter(&image);
        const QSize emblem((size.width() * 5 + 7) / 8, (size.height() * 5 + 7) / 8);
        for (qsizetype i = 1; i < layers.size(); ++i)
            painter.drawImage(size.width() - emblem.width(), size.height() - emblem.height(),
                renderLayer(layers.at(i), emblem));
    }
    return image;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG", 9))
        fail(QStringLiteral("cannot encode PNG"));
    return bytes;
}

void writeBytes(QTextStream &out, const QString &name, const QByteArray &bytes)
{
    out << "const unsigned char " << name << "[] = {";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0)
            out << "\n   ";
        out << ' ' << int(quint8(bytes.at(i))) << ',';
    }
    out << "\n};\n";
}

QString cString(const QByteArray &text)
{
    QString result = QStringLiteral("\"");
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += QStringLiteral("\\") + QLatin1Char(c);
        else if (c == '\n')
            result += QStringLiteral("\\n\"\n    \"");
        else
            result += QLatin1Char(c);
    }
    return result + QLatin1Char('"');
}

QSize parseSize(const QString &text, int line)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const QSize size(parts.value(0).toInt(&okW), parts.value(1).toInt(&okH));
    if (parts.size() != 2 || !okW || !okH || size.isEmpty() || size.width() > 2048
        || size.height() > 2048)
        fail(QStringLiteral("line %1: bad size %2").arg(line).arg(text));
    return size;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        fail(QStringLiteral(
            "usage: zorvan_imagegen <table> <svg folder> <themes folder> <out.cpp>"));
    svgFolder = args.at(2);
    themesFolder = args.at(3);

    QFile table(args.at(1));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1").arg(args.at(1)));

    QString data;
    QString getters;
    QTextStream dataOut(&data);
    QTextStream getterOut(&getters);
    int count = 0;
    int lineNumber = 0;
    const QList<int> iconSizes = { 32, 22, 16 };

    while (!table.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (f.size() < 4)
            fail(QStringLiteral("line %1: too few columns").arg(lineNumber));
        const QString &name = f.at(0);
        const QString &kind = f.at(1);
        const QString &normal = f.at(3);
        const QString pale = f.value(4);
        ++count;

        if (kind == QLatin1String("pixmap")) {
            // "32x32@2x": a picture drawn on screens at a scale of 2 too.
            const bool doubled = f.at(2).endsWith(QLatin1String("@2x"));
            const QSize size = parseSize(f.at(2).chopped(doubled ? 3 : 0), lineNumber);
            writeBytes(dataOut, name + QStringLiteral("_png"), pngOf(render(normal, size)));
            // A 16-pixel picture may be shown on a big tool button, and a
            // picture marked so on a screen at a scale of 2: it gets a
            // twice-as-large drawing of its own.
            const bool large = size == QSize(16, 16) || doubled;
            if (large)
                writeBytes(dataOut, name + QStringLiteral("_png32"),
                           pngOf(render(normal, size * 2)));
            getterOut << "const QPixmap *" << name << "()\n{\n"
                      << "    static const QPixmap *slot = nullptr;\n"
                      << "    return PictureStore::plainPixmap(slot, {" << name << "_png, sizeof "
                      << name << "_png}";
            if (large)
                getterOut << ", {" << name << "_png32, sizeof " << name << "_png32}";
            getterOut << ");\n}\n\n";
        } else if (kind == QLatin1String("variant")) {
            const QSize size = parseSize(f.at(2), lineNumber);
            if (pale.isEmpty())
                fail(QStringLiteral("line %1: variant needs a pale source").arg(lineNumber));
            writeBytes(dataOut, name + QStringLiteral("_png"), pngOf(render(normal, size)));
            writeBytes(dataOut, name + QStringLiteral("_pale_png"), pngOf(render(pale, size)));
            const bool large = size == QSize(16, 16);
            if (large) {
                writeBytes(dataOut, name + QStringLiteral("_png32"),
                           pngOf(render(normal, size * 2)));
                writeBytes(dataOut, name + QStringLiteral("_pale_png32"),
                           pngOf(render(pale, size * 2)));
            }
            getterOut << "const QPixmap *" << name << "()\n{\n"
                      << "    static const QPixmap *slot = nullptr;\n"
                      << "    return PictureStore::variantPixmap(slot, {" << name << "_png, sizeof "
                      << name << "_png}, {" << name << "_pale_png, sizeof " << name
                      << "_pale_png}";
            if (large)
                getterOut << ", {" << name << "_png32, sizeof " << name << "_png32}, {" << name
                          << "_pale_png32, sizeof " << name << "_pale_png32}";
            getterOut << ");\n}\n\n";
        } else if (kind == QLatin1String("sizes") || kind == QLatin1String("sizes2")) {
            const bool twoSets = kind == QLatin1String("sizes2");
            if (twoSets && pale.isEmpty())
                fail(QStringLiteral("line %1: sizes2 needs a pale source").arg(lineNumber));
            for (int s : iconSizes) {
                writeBytes(dataOut, QStringLiteral("%1_%2_png").arg(name).arg(s),
                    pngOf(render(normal, QSize(s, s))));
                if (twoSets)
                    writeBytes(dataOut, QStringLiteral("%1_pale_%2_png").arg(name).arg(s),
                        pngOf(render(pale, QSize(s, s))));
            }
            auto set = [&](const QString &prefix) {
                QString r = QStringLiteral("{{");
                for (int s : iconSizes)
                    r += QStringLiteral("{%1_%2_png, sizeof %1_%2_png}, ").arg(prefix).arg(s);
                return r + QStringLiteral("}}");
            };
            getterOut << "const QIcon *" << name << "()\n{\n"
                      << "    static ThreeSizeSlots slots_;\n"
                      << "    static const PngSet normal = " << set(name) << ";\n";
            if (twoSets)
                getterOut
                    << "    static const PngSet pale = " << set(name + QStringLiteral("_pale"))
                    << ";\n    return PictureStore::threeSizeIcon(slots_, normal, &pale);\n}\n\n";
            else
                getterOut
                    << "    return PictureStore::threeSizeIcon(slots_, normal, nullptr);\n}\n\n";
        } else if (kind == QLatin1String("svg")) {
            const QString file = svgFolder + QStringLiteral("/icons/") + normal + ".svg";
            QByteArray text = readFile(file).trimmed();
            const QByteArray root = text.left(text.indexOf('>'));
            if (!text.contains("<style/>") || !root.contains("viewBox=") || root.contains(" width=")
                || root.contains(" height=") || !QSvgRenderer(text).isValid())
                fail(QStringLiteral("%1: an icon text needs a view box, no size and <style/>")
                         .arg(file));
            dataOut << "const char " << name << "_svg[] =\n    " << cString(text) << ";\n";
            getterOut << "const QIcon *" << name << "()\n{\n"
                      << "    static const QIcon *slot = nullptr;\n"
                      << "    return PictureStore::svgIconOf(slot, " << name << "_svg);\n}\n\n";
        } else {
            fail(QStringLiteral("line %1: unknown kind %2").arg(lineNumber).arg(kind));
        }
    }

    QFile out(args.at(4));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        fail(QStringLiteral("cannot write %1").arg(args.at(4)));
    QTextStream stream(&out);
    stream << "// Generated by zorvan_imagegen from gui/images/catalogue.txt; do not edit.\n"
           << "#include \"gui/images/imagecatalogue.h\"\n"
           << "#include \"gui/images/picturestore.h\"\n\n"
           << "namespace {\n\n"
           << data << "\n} // namespace\n\n"
           << "const int imageCatalogueSize = " << count << ";\n\n"
           << getters;
    return 0;
}
