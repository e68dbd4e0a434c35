/*
 * Draws the group rows of a list, each headed by a company's picture. A company name is looked up
 * in a fixed table, the resulting key decides whether an embedded image exists, and otherwise the
 * name itself is drawn as a label. The finished picture goes into a process-wide cache, and each
 * row keeps only a pointer into it, so cache entries must outlive the rows. Row height, logo
 * position and column width all derive from that picture and the same margins, and must be changed
 * together.
 */
#include "packages/companylogolistviewitem.h"

#include "foundation/productidentity.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listview.h"

#include <QPainter>

namespace {

// In lookup order; names that share a logo share a key (the first name).
struct LogoName
{
    // Must be lower case, since the company name is lowered before it is compared.
    const char *name;
    const char *key;
    bool prefix;
};

const LogoName logoNames[] = {
    { "actel", "actel", false }, { "microsemi", "actel", false },
    { "active-semi", "active-semi", false }, { "ambiq micro", "ambiq micro", false },
    { "analog devices", "analog devices", false }, { "andes technology", "andes technology", false },
    { "anglia", "anglia", false }, { "atmel", "atmel", false }, { "circuitco", "circuitco", false },
    { "diolan", "diolan", false }, { "elnico", "elnico", false },
    { "embedded artists", "embedded artists", false }, { "embest", "embest", false },
    { "energy micro", "energy micro", false }, { "etacompute", "etacompute", false },
    { "eta compute", "etacompute", false }, { "freescale", "freescale", false },
    { "fujitsu", "fujitsu", false }, { "generic", "generic", false },
    { "gigadevice", "gigadevice", false }, { "hitex", "hitex", false }, { "holtek", "holtek", false },
    { "iar", "iar", false }, { "infineon", "infineon", false }, { "keil", "keil", false },
    { "arm", "keil", false }, { "luminary micro", "luminary micro", false },
    { "makingthings", "makingthings", false }, { "maxim", "maxim", false },
    { "mindmotion", "mindmotion", false }, { "ngx", "ngx", false }, { "nuclei", "nuclei", false },
    { "nxp", "nxp", false }, { "nuvoton", "nuvoton", false }, { "oki", "oki", false },
    { "olimex", "olimex", false }, { "microchip", "microchip", false },
    { "revely microsystems", "revely microsystems", false },
    { "raspberry pi foundation", "raspberry pi foundation", false }, { "renesas", "renesas", false },
    { "dravell associates", "dravell associates", true }, { "morvec", "morvec", true },
    { "sifive", "sifive", false }, { "silicon labs", "silicon labs", false },
    { "silabs", "silicon labs", false }, { "silergy", "silergy", false }, { "spansion", "spansion", false },
    { "stmicroelectronics", "stmicroelectronics", false }, { "st", "stmicroelectronics", false },
    { "texas instruments", "texas instruments", false }, { "ti", "texas instruments", false },
    { "toshiba", "toshiba", false },
};

// A group row is about two text lines high, so that a list of a few
// companies still shows their packages: a shipped logo is scaled down to
// this height, a drawn name label is made to fit it.
int companylogoHeight(const QFont &font)
{
    // A font 15 pixels high gives 30.
    return 2 * QFontMetrics(font).height();
}

// The reference points into the cache, and rows keep its address: inserting into a QMap leaves
// other entries where they are, but removing an entry or clearing the map would leave rows with a
// dangling pointer. The font counts only the first time a name is asked for; later calls get the
// picture already made.
const QPixmap &logoFor(const QString &company, const QFont &font)
{
    QMap<QString, QPixmap> &cache = logoCache();
    auto it = cache.find(company);
    if (it != cache.end())
        return *it;
    QPixmap logo;
    int size = 0;
    if (const unsigned char *data = companyLogoData(company, size))
        logo.loadFromData(data, uint(size), "PNG");
    const int height = companylogoHeight(font);
    // Only ever scaled down, keeping the proportions: at a height of 30, a logo of 128 by 64
    // becomes 60 by 30, while one 20 high stays as it is.
    if (!logo.isNull() && logo.height() > height)
        logo = logo.scaledToHeight(height, Qt::SmoothTransformation);
    // Reached when no image ships for the company and also when the image data could not be
    // decoded, so the cache gets a drawn label instead of an empty picture.
    if (logo.isNull())
        logo = ZorvanLinearGradient(0x0F23).textPixmap(company, font, 10, 4, 5);
    return *cache.insert(company, logo);
}

// The room above a group that is not the first, holding its separator line,
// and the margin around the logo.
constexpr int companylogoSeparatorRoom = 8;
constexpr int companylogoMargin = 5;

} // namespace

QMap<QString, QPixmap> &logoCache()
{
    static QMap<QString, QPixmap> cache;
    return cache;
}

QString companyLogoKey(const QString &company)
{
    const QString lower = company.toLower();
    // The first match wins. Most entries need the whole name, so "st" does not catch every name
    // beginning with these letters; "Eta Compute" gives "etacompute".
    for (const LogoName &entry : logoNames) {
        const QLatin1String name(entry.name);
        if (entry.prefix ? lower.startsWith(name) : lower == name)
            return QLatin1String(entry.key);
    }
    return QString();
}

const unsigned char *companyLogoData(const QString &company, int &size)
{
    // A name outside the table has an empty key, which differs from "generic", and so ends in the
    // null answer below.
    if (companyLogoKey(company) == QLatin1String("generic"))
        return vendorLogoData(size);
    size = 0;
    return nullptr;
}

CompanyLogoListViewItem::CompanyLogoListViewItem(Q3ListView *view, Q3ListViewItem *after, const QString &company)
    : ZorvanListViewItem(view, after, company)
    , m_logo(&logoFor(company, view->font()))
{
}

const QPixmap *CompanyLogoListViewItem::pixmap(int column) const
{
    return column == 0 ? m_logo : nullptr;
}

void CompanyLogoListViewItem::setOpen(bool open)
{
    // A request to close is ignored, which keeps the group's rows in view.
    if (open)
        ZorvanListViewItem::setOpen(true);
}

void CompanyLogoListViewItem::setFirstGroup(bool first)
{
    if (first == m_firstGroup)
        return;
    m_firstGroup = first;
    // The separator room comes or goes with the flag, so the height has to follow it.
    setupHeight();
}

void CompanyLogoListViewItem::setupHeight()
{
    // With a logo 30 high, the first group is 30 + 10 = 40 high and a later one 48.
    setHeight(m_logo->height() + 2 * companylogoMargin + (m_firstGroup ? 0 : companylogoSeparatorRoom));
}

QRect CompanyLogoListViewItem::logoRect() const
{
    const int p = listView() ? listView()->header()->sectionPos(0) : 0;
    // Placed from the bottom up, so the separator room needs no case of its own: for a logo 30
    // high, the top is 40 - 5 - 30 = 5 in the first group and 48 - 5 - 30 = 13 in a later one.
    // This holds only while the row has the height setupHeight gave it.
    return QRect(QPoint(2 * companylogoMargin - p, height() - companylogoMargin - m_logo->height()),
                 m_logo->size());
}

void CompanyLogoListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int)
{
    const int h = height();
    // Every column paints its own background and its own piece of the separator, which together
    // make one line across the row; only column 0 goes on to the logo.
    painter->fillRect(0, 0, width, h, palette.color(QPalette::Base));
    if (!m_firstGroup) {
        painter->setPen(darkBackground ? palette.color(QPalette::Mid) : QColor(0xE0, 0xE0, 0xE0));
        painter->drawLine(0, companylogoSeparatorRoom / 2, width - 1, companylogoSeparatorRoom / 2);
    }
    if (column != 0)
        return;
    const QRect logo = logoRect();
    // On a dark background the logo gets a white plate, reaching 3 pixels above and below it and
    // so staying inside the margin of 5. It has to be painted before the logo, and save and
    // restore keep its brush and smoothing from what follows.
    if (darkBackground) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(logo.adjusted(-4, -3, 4, 3), 5, 5);
        painter->restore();
    }
    painter->drawPixmap(logo.topLeft(), *m_logo);
    // A shipped logo is a picture: the company's name follows it. A drawn
    // label already is the name.
    int size = 0;
    if (companyLogoData(text(0), size)) {
        QFont font = listView() ? listView()->font() : painter->font();
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::Text));
        // QRect's right() is the last pixel inside, hence the + 1: a logo at 10 and 60 wide ends
        // at 69, and the name starts at 80. In a cell 200 wide that leaves 120; a cell too narrow
        // gets 0 instead of a negative width.
        painter->drawText(QRect(logo.right() + 1 + 2 * companylogoMargin, logo.top(),
                                std::max(0, width - logo.right() - 1 - 2 * companylogoMargin), logo.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, text(0));
    }
}

int CompanyLogoListViewItem::width(const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    if (column != 0)
        return ZorvanListViewItem::width(metrics, view, column);
    int size = 0;
    QFont bold = view ? view->font() : QFont();
    bold.setBold(true);
    // Measured in bold because paintCell draws the name in bold; the plain font could give a
    // column too narrow for it. A logo 60 wide with a name of 50 needs 10 + 60 + (10 + 50) + 5 =
    // 135.
    const int name = companyLogoData(text(0), size) ? 2 * companylogoMargin + QFontMetrics(bold).horizontalAdvance(text(0)) : 0;
    return 2 * companylogoMargin + m_logo->width() + name + companylogoMargin;
}
