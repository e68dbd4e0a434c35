/*
 * Builds the About box: first its rich text from the product identity, the installation's settings
 * and a table of tools, then a frameless dialog sized around that text. The text label comes first
 * because its height decides the scale, and the scale decides the banner, the button and the
 * label's final place. The banner sits in layouts; the label and the button are placed by hand on
 * top of it.
 */
#include "mainwindow/aboutdialog.h"

#include "foundation/installationconfig.h"
#include "foundation/productidentity.h"
#include "foundation/producttexts.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The IDE's own tools and the versions shipped with this release.
struct ToolEntry
{
    const char *name;
    const char *version;
};

// Shown in this order, one line for each entry.
constexpr ToolEntry toolEntries[] = {
    { "Halvorin Assembler", "3.10" },
    { "Halvorin C Compiler", "3.10" },
    { "Halvorin C++ Compiler", "3.10" },
    { "Halvorin Linker", "3.10" },
    { "Halvorin Run-time Library", "3.10" },
};

} // namespace

QString AboutDialog::aboutText()
{
    return aboutText(QString::fromUtf8(gccToolchainVersion()), QString::fromUtf8(llvmVersion()));
}

QString AboutDialog::aboutText(const QString &gcc, const QString &llvm)
{
    QString text = QString::fromUtf8(productTitle()) + QStringLiteral("<br/>Release ")
        + QString::fromUtf8(fullVersionString()) + QStringLiteral("&nbsp;&nbsp;Build ")
        + QString::fromUtf8(buildId()) + QLatin1Char('.') + QString::fromUtf8(buildNumber());
    const InstallationConfig &config = InstallationConfig::instance();
    // A variant version counts only together with a caption: without the caption neither is shown.
    const QString caption = config.value(QStringLiteral("variant-caption"));
    if (!caption.isEmpty()) {
        // The installation's settings are outside text: shown, never markup.
        text += QStringLiteral("<br/>") + caption.toHtmlEscaped();
        const QString version = config.value(QStringLiteral("variant-version"));
        if (!version.isEmpty())
            text += QLatin1Char(' ') + version.toHtmlEscaped();
    }
    text += QStringLiteral("<br/>") + buildPlatformText() + QStringLiteral("<br/>");
    for (const QString &line : copyrightLines())
        text += QStringLiteral("<br/>") + line.toHtmlEscaped();
    text += QStringLiteral("<br/>");
    for (const ToolEntry &tool : toolEntries)
        text += QStringLiteral("<br/>") + QLatin1String(tool.name) + QStringLiteral(": version ")
            + QLatin1String(tool.version);
    if (!gcc.isEmpty())
        text += QStringLiteral("<br/><br/>GCC/BINUTILS: built using the GNU ARM Embedded "
                               "Toolchain version ")
            + gcc + QStringLiteral(" source distribution");
    if (!llvm.isEmpty())
        text += QStringLiteral("<br/><br/>Clang/LLVM: built using the version ") + llvm
            + QStringLiteral(" source distribution");
    return text;
}

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setModal(true);

    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::RichText);
    m_text->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(QStringLiteral("QLabel { color: #808080; background-color: white; }"));
    m_text->setText(aboutText());

    // The banner's design: a 566 by 350 picture, the text in the 300 by 220
    // pixels at (30, 80) and the OK button of 80 by 24 at 110 and 50 pixels
    // from the picture's right and bottom edges. All of it grows together,
    // from the font's size on, until the text fits its part: the text is
    // the dialog's font, in whatever size, and wraps to the width it has.
    const QPixmap *picture = aboutBannerPixmap();
    // Without a usable picture the design size still gives the box its measures, over an empty
    // banner.
    const QSize designSize = picture && !picture->isNull() ? picture->size() : QSize(566, 350);
    const double fontFactor = fontScale(font());
    double scale = fontFactor;
    const auto scaled = [&scale](int pixels) { return int(std::lround(pixels * scale)); };
    // Each step widens the text's part as well as raising it, so the wrapped text needs fewer
    // lines while it gets more room: at a scale of 1.05 the part is 315 by 231. The limit of four
    // times the font's factor ends the loop for a text that never fits.
    while (m_text->heightForWidth(scaled(300)) > scaled(220) && scale < 4 * fontFactor)
        scale += 0.05;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *frame = new ZorvanFrame(this, "about-dialog-frame");
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    frame->m_lineColor = Qt::black;
    layout->addWidget(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->setSpacing(0);
    auto *banner = new ZorvanLabel(QString(), frame);
    banner->setFrameStyle(QFrame::NoFrame);
    const QSize bannerSize(scaled(designSize.width()), scaled(designSize.height()));
    if (picture && !picture->isNull()) {
        // Drawn from the picture at the screen's pixels, not stretched later.
        const qreal ratio = devicePixelRatioF();
        // At a ratio of 1.5 a banner of 566 by 350 needs 849 by 525 pixels. The ratio is then set
        // on the pixmap, which would otherwise be taken for one 849 wide and be cut off by the
        // label's fixed size.
        const QSize pixels = bannerSize * ratio;
        QPixmap shown = pixels == picture->size()
                ? *picture
                : picture->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        banner->setPixmap(shown);
    }
    banner->setFixedSize(bannerSize);
    frameLayout->addWidget(banner);

    m_ok = new QPushButton(tr("OK"), this);
    // The font may need a larger button than the design has. The extra width goes to the left and
    // the right edge stays: at scale 1 an 80 wide button starts at 566 - 110 = 456, a 100 wide one
    // at 436, and both end at 536.
    const QSize okSize = QSize(scaled(80), scaled(24)).expandedTo(m_ok->sizeHint());
    m_ok->setGeometry(bannerSize.width() - scaled(110) + scaled(80) - okSize.width(),
                      bannerSize.height() - scaled(50), okSize.width(), okSize.height());
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);

    // The text's part ends right above the button: at scale 1 the button's top is 350 - 50 = 300,
    // so the text covers rows 80 to 299. A QRect made from two points includes both, hence the -
    // 1.
    m_text->setGeometry(QRect(QPoint(scaled(30), m_ok->y() - scaled(220)),
                              QPoint(scaled(30) + scaled(300) - 1, m_ok->y() - 1)));
    // The frame was made after the label and would cover it; both are children of the dialog,
    // where later ones lie on top.
    m_text->raise();
    m_ok->raise();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}
