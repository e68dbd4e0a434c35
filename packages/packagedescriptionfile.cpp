/*
 * Turns a package's description bytes into a DOM document and writes that document back as a UTF-8
 * manifest. load decodes the archive member with decodeDescriptionBytes and parses it;
 * packageElement then looks up the package element on demand and keeps it until the next load.
 * save writes what toBytes returns, whose fixed declaration lets decodeDescriptionBytes read the
 * manifest back as UTF-8.
 */
#include "packages/packagedescriptionfile.h"

#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/savefile.h"
#include "foundation/textcodecs.h"
#include "foundation/xml/domdocumentbuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

QString decodeDescriptionBytes(const QByteArray &bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        // UTF-8 is taken at once only when its three mark bytes are there; otherwise the
        // declaration is still asked.
        if (*encoding != QStringConverter::Utf8 || bytes.startsWith("\xEF\xBB\xBF"))
            return QStringDecoder(*encoding).decode(bytes);
    }
    // The declaration is ASCII in every encoding we read here.
    static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Latin-1 maps each byte to one character, so this cannot fail whatever the encoding. A
    // declaration that does not end its encoding name within 256 bytes is not seen.
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(256)));
    if (match.hasMatch()) {
        const QByteArray name = match.captured(1).toLatin1();
        // Qt's own converters are tried first, then the text codecs. A name neither knows falls
        // through to the UTF-8 attempt.
        if (auto encoding = QStringConverter::encodingForName(name.constData()))
            return QStringDecoder(*encoding).decode(bytes);
        if (QTextCodec *codec = textCodecForName(name))
            return textCodecDecode(codec, bytes);
    }
    // Stateless makes a sequence cut off at the end count as an error. The text must be a QString
    // before hasError is asked, for the decoding happens in that conversion.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

qsizetype firstCharacterXmlCannotHold(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A whole pair takes two units and is stepped over, so a surrogate that reaches the test
        // below is a lone half.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

void PackageDescriptionFile::load(PackageArchive &archive, const PackageArchiveFile *member)
{
    if (!member)
        member = archive.findPackageDescription();
    if (!member) {
        // The document is kept, so the next packageElement searches it afresh.
        m_packageElement = QDomElement();
        m_looked = false;
        return;
    }
    const QString text = decodeDescriptionBytes(archive.readFileData(member));
    QString message;
    int line = 0;
    int column = 0;
    if (!DomDocumentBuilder::build(document, text, &message, &line, &column)) {
        throw HException(QStringLiteral("cannot load package description file: %1 - %2 %3:%4")
                                 .arg(member->name(), message)
                                 .arg(column)
                                 .arg(line));
    }
    m_packageElement = QDomElement();
    m_looked = false;
}

QDomElement PackageDescriptionFile::packageElement()
{
    // The flag, not a null element, tells that the search was done, so a document without a
    // package element is searched only once per load.
    if (!m_looked) {
        m_packageElement = document.elementsByTagName(QStringLiteral("package")).item(0).toElement();
        m_looked = true;
    }
    return m_packageElement;
}

QByteArray PackageDescriptionFile::toBytes() const
{
    QString text = document.toString(2);
    // A declaration the document brought along would name another encoding.
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\?>\\s*"));
    text.remove(declaration);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + text.toUtf8();
}

void PackageDescriptionFile::save(const QString &path, bool overwrite)
{
    // exists follows links and is false for a dangling one, so the link itself is asked about too.
    if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !overwrite)
        throw HException(QLatin1String("cannot overwrite package description file ") + path);
    makeParentDirectory(path);
    // Replaced whole: a failure leaves the manifest that was there.
    QString reason;
    if (!QTx::writeFileSafely(path, toBytes(), &reason))
        throw HException(QTx::cannotWriteText(path, reason));
}
