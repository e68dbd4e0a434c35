#include "gui/zorvandialog.h"

#include "foundation/productidentity.h"
#include "gui/dialogparent.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/fontscale.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineargradient.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/guitexttable.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace {

const char *const buttonTexts[ZorvanDialog::MaxButtonCode] = {
    "OK", "Cancel", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "Yes to &All", "N&o to All",
    "Save &All", "Save &None", "&Install", "&Overwrite", "As &Binary", "As &Text", "Save &As",
    "&Save", "C&lose", "&Back", "&Forward", "< &Prev", "&Next >", "Go To", "&Recover",
    "&Discard"
};

QRect desktopGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

QString ZorvanDialog::buttonText(int code)
{
    if (code < 1 || code > MaxButtonCode)
        return {};
    return QString::fromLatin1(buttonTexts[code - 1]);
}

ZorvanDialog::ZorvanDialog(QWidget *parent, const char *name, bool modal,
                           const char *geometryName, const QSize &defaultSize,
                           Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);

    // A busy cursor belongs to the work that opened the dialog, not to the
    // dialog; it comes back when the dialog goes.
    if (const QCursor *cursor = QApplication::overrideCursor()) {
        m_hasSavedCursor = true;
        m_savedCursor = *cursor;
        QApplication::restoreOverrideCursor();
    }

    if (name) {
        const QString key = objectName().section(QLatin1Char(':'), 0, 0)
                + QLatin1String(".caption");
        setCaption(GuiTextTable::lookup(key));
    }

    if (QWidget *owner = DialogParent::window(); owner && !owner->windowIcon().isNull())
        setWindowIcon(owner->windowIcon());

    if (geometryName) {
        const QString internal = QStringLiteral("(Internal)");
        m_geometryClass = std::make_unique<PropertyClass>(
                QStringLiteral("Environment/%1/Geometry").arg(QString::fromLatin1(geometryName)),
                internal, internal, internal, internal, QString(), PropertyClass::Text);
        m_geometryClass->normaliseGroup();
        m_geometryValue = std::make_unique<EnvironmentPropertyValue>(m_geometryClass.get(), 1);
    }
    restoreGeometry(defaultSize);
}

ZorvanDialog::~ZorvanDialog()
{
    if (m_hasSavedCursor)
        QApplication::setOverrideCursor(m_savedCursor);
}

void ZorvanDialog::restoreGeometry(const QSize &designedSize)
{
    QRect rect = m_geometryValue ? m_geometryValue->toRect() : QRect();
    const QRect desktop = desktopGeometry();
    if (rect.isNull() && designedSize.width() >= 0 && designedSize.height() >= 0) {
        // A default size is the size at the reference font.
        const QSize defaultSize = scaledToFont(designedSize, this);
        const QRect reference = parentWidget() ? QRect(QPoint(0, 0), parentWidget()->size())
                                               : desktop;
        rect = QRect(reference.left() + (reference.width() - defaultSize.width()) / 2,
                     reference.top() + (reference.height() - defaultSize.height()) / 2,
                     defaultSize.width(), defaultSize.height());
    }
    const QRect visible = rect.intersected(desktop);
    if (!visible.isEmpty())
        setGeometry(visible);
    else if (rect.width() >= 1 && rect.height() >= 1)
        resize(rect.size()); // wholly off the desktop: the window system places it
}

void ZorvanDialog::storeGeometry()
{
    if (m_geometryValue)
        m_geometryValue->setValue(geometry());
}

void ZorvanDialog::accept()
{
    storeGeometry();
    QDialog::accept();
}

void ZorvanDialog::reject()
{
    storeGeometry();
    QDialog::reject();
}

void ZorvanDialog::setCaption(const QString &caption)
{
    QString title = QString::fromLatin1(applicationTitle()) + QLatin1String(" V")
            + QString::fromLatin1(versionString());
    if (!caption.isEmpty())
        title += QLatin1String(" - ") + caption;
    setWindowTitle(title);
}

QVBoxLayout *ZorvanDialog::mainLayout()
{
    if (!m_mainLayout) {
        m_mainLayout = new QVBoxLayout(this);
        m_mainLayout->setContentsMargins(0, 0, 0, 0);
        m_mainLayout->setSpacing(0);
    }
    return m_mainLayout;
}

QFrame *ZorvanDialog::headerFrame()
{
    if (!m_headerFrame) {
        m_headerFrame = new QFrame(this);
        m_headerFrame->setObjectName(QStringLiteral("zorvan-dialog-header-frame"));
        m_headerFrame->setBackgroundRole(QPalette::Base);
        m_headerFrame->setAutoFillBackground(true);
        // The band heads the dialog even when the contents were made first.
        mainLayout()->insertWidget(0, m_headerFrame, 0);
    }
    return m_headerFrame;
}

ZorvanFrame *ZorvanDialog::mainFrame()
{
    if (!m_mainFrame) {
        m_mainFrame = new ZorvanFrame(this, "zorvan-dialog-main-frame");
        m_mainFrame->setFrameStyle(QFrame::NoFrame);
        mainLayout()->addWidget(m_mainFrame, 100);
    }
    return m_mainFrame;
}

ZorvanFrame *ZorvanDialog::createButtonFrame(bool withSizeGrip)
{
    auto *frame = new ZorvanFrame(this, "zorvan-dialog-button-frame");
    frame->setFrameStyle(QFrame::NoFrame);
    mainLayout()->addWidget(frame, 0);
    if (withSizeGrip)
        frame->addSizeGrip();
    return frame;
}

ZorvanFrame *ZorvanDialog::buttonFrame(bool withSizeGrip)
{
    if (!m_buttonFrame)
        m_buttonFrame = createButtonFrame(withSizeGrip);
    return m_buttonFrame;
}

ZorvanFrame *ZorvanDialog::showButtonFrame(bool withSizeGrip)
{
    if (!m_secondButtonFrame)
        m_secondButtonFrame = createButtonFrame(withSizeGrip);
    m_secondButtonFrame->show();
    return m_secondButtonFrame;
}

void ZorvanDialog::createHeader(const QString &heading)
{
    createHeader(heading, ZorvanLinearGradient(46));
}

void ZorvanDialog::createHeader(const QString &heading, const ZorvanLinearGradient &gradient)
{
    QFrame *frame = headerFrame();
    if (!m_headingLabel) {
        auto *layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_headingLabel = new MessageBoxTitleLabel(heading, frame, false);
        layout->addWidget(m_headingLabel, 100);
    } else {
        m_headingLabel->setText(heading);
    }
    m_headingLabel->setGradient(gradient);
}

void ZorvanDialog::createButtons(int codeWord1, int codeWord2, int codeWord3,
                                 int leadingSpacing)
{
    std::array<int, 3> words { codeWord1, codeWord2, codeWord3 };
    // A gap in the row (a later button without an earlier one) voids the row;
    // what remains is the single "OK" of an empty row.
    if ((words[2] != 0 && words[1] == 0) || ((words[1] != 0 || words[2] != 0) && words[0] == 0))
        words = { 0, 0, 0 };

    auto *row = new QHBoxLayout(buttonFrame(true));
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(8);
    if (leadingSpacing != 0)
        row->addSpacing(leadingSpacing);
    row->addStretch(100);

    m_buttonCount = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const int word = words[slot];
        if (word & DefaultButton)
            m_defaultButtonIndex = slot;
        if (word & EscapeButton)
            m_escapeButtonIndex = slot;
        int code = word & 0xFF;
        bool used;
        if (slot == 0) {
            if (code == 0 || code > MaxButtonCode)
                code = Ok;
            used = true;
        } else if (code == 0) {
            used = false;
        } else if (code > MaxButtonCode) {
            code = Ok;
            used = true;
        } else {
            used = m_buttonCodes[slot - 1] != 0;
        }
        if (used) {
            m_buttonCodes[slot] = code;
            m_buttonFlags[slot] = word & 0xFF00;
            ++m_buttonCount;
        } else {
            m_buttonCodes[slot] = 0;
            m_buttonFlags[slot] = 0;
        }
    }

    for (int slot = 0; slot < 3; ++slot) {
        if (slot >= m_buttonCount) {
            m_buttons[slot] = nullptr;
            continue;
        }
        auto *button = new QPushButton(buttonText(m_buttonCodes[slot]), buttonFrame());
        button->setObjectName(QStringLiteral("button%1").arg(slot + 1));
        if (slot == m_defaultButtonIndex) {
            button->setDefault(true);
            button->setFocus();
        }
        button->setAutoDefault(!(m_buttonFlags[slot] & NoAutoDefault));
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button, 0);
        if (!(m_buttonFlags[slot] & DontReport))
            connect(button, &QPushButton::clicked, this, &ZorvanDialog::buttonClicked);
        m_buttons[slot] = button;
    }

    // Made after the reporting connection, so the accept or reject wins.
    for (int slot = 0; slot < 3; ++slot) {
        if (!m_buttons[slot])
            continue;
        if (m_buttonFlags[slot] & RejectOnClick)
            connect(m_buttons[slot], &QPushButton::clicked, this, &ZorvanDialog::reject);
        if (m_buttonFlags[slot] & AcceptOnClick)
            connect(m_buttons[slot], &QPushButton::clicked, this, &ZorvanDialog::accept);
    }
}

QPushButton *ZorvanDialog::button(int slot) const
{
    return slot >= 0 && slot < 3 ? m_buttons[slot] : nullptr;
}

int ZorvanDialog::buttonCode(int slot) const
{
    return slot >= 0 && slot < 3 ? m_buttonCodes[slot] : 0;
}

int ZorvanDialog::escapeButtonCode() const
{
    return button(m_escapeButtonIndex) ? m_buttonCodes[m_escapeButtonIndex] : 0;
}

void ZorvanDialog::buttonClicked()
{
    const QObject *clicked = sender();
    for (int slot = 0; slot < m_buttonCount; ++slot) {
        if (clicked && m_buttons[slot] == clicked) {
            // A button that accepts or rejects ends the dialog there alone
            // (connected after this): closed here first, the dialog could
            // not stay open when accept() or reject() refuse.
            if (m_buttonFlags[slot] & (AcceptOnClick | RejectOnClick))
                return;
            // OK is accepting, whatever else the dialog does then: accept()
            // ends it with the same code.
            if (m_buttonCodes[slot] == Ok)
                accept();
            else
                done(m_buttonCodes[slot]);
            return;
        }
    }
    done(0);
}

DisclosurePanel *ZorvanDialog::extension()
{
    if (!m_extension) {
        ZorvanFrame *content = mainFrame();
        m_extension = new DisclosurePanel(QString(), content, nullptr, 1.0);
        for (QWidget *widget : std::initializer_list<QWidget *> {
                     m_extension, m_extension->header(), m_extension->contentFrame() }) {
            widget->setBackgroundRole(content->backgroundRole());
            widget->setAutoFillBackground(content->autoFillBackground());
        }
        connect(m_extension->header(), &DisclosureWidget::revealed, this,
                &ZorvanDialog::toggleExtension);
        connect(m_extension->header(), &DisclosureWidget::concealed, this,
                &ZorvanDialog::toggleExtension);
    }
    return m_extension;
}

void ZorvanDialog::showEvent(QShowEvent *event)
{
    // A default or remembered size made for another font, or before the
    // contents grew, would cut them: the dialog opens at least at their
    // hint, within the screen.
    if (!event->spontaneous()) {
        QSize hint = sizeHint();
        if (const QScreen *screen = this->screen())
            hint = hint.boundedTo(screen->availableGeometry().size());
        if (!hint.isEmpty() && hint.expandedTo(size()) != size())
            resize(hint.expandedTo(size()));
    }
    QDialog::showEvent(event);
}

void ZorvanDialog::resizeEvent(QResizeEvent *event)
{
    const int open = m_extension ? (m_extension->header()->isConcealed() ? 0 : 1) : 1;
    m_sizes[open] = event->size();
    QDialog::resizeEvent(event);
}

void ZorvanDialog::keyPressEvent(QKeyEvent *event)
{
    // Return reaches the dialog when no control had a use for it.
    const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
            || (event->key() == Qt::Key_Enter
                && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    if (enter) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        // Qt moves the default with the focus, through the buttons' focus
        // events; a button can keep it after the focus went on without one,
        // and Return in a dialog's field then pressed Cancel instead of OK:
        // the default named at creation answers.
        QPushButton *main = button(m_defaultButtonIndex);
        if (main && main->isVisible() && !focused) {
            if (main->isEnabled())
                main->click();
            return;
        }
        // A focused button that leaves Return to its dialog (one that is not
        // auto-default) is pressed when the dialog names no default button
        // (a wizard's Finish, hidden while it is disabled, still is one):
        // Return on the Close of a dialog without one closes it.
        if (focused && focused->isVisible() && !main) {
            const QList<QPushButton *> buttons = findChildren<QPushButton *>();
            const bool anyDefault = std::any_of(buttons.begin(), buttons.end(),
                [](const QPushButton *b) { return b->isDefault(); });
            if (!anyDefault) {
                focused->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void ZorvanDialog::toggleExtension()
{
    if (!m_extension)
        return;
    const QSize size = m_sizes[m_extension->header()->isConcealed() ? 0 : 1];
    if (size.width() >= 0 && size.height() >= 0)
        setFixedSize(size);
}
