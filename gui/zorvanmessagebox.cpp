/*
 * Builds a message dialog, shows it and turns the click, key or close that ends it into an answer
 * code. create() makes and fills the box for both ways of showing it: run() blocks in exec() and
 * deletes the box before returning, while showModeless() returns at once and lets the box delete
 * itself. popup() can skip the box when a stored option already answers it, and buttonClicked()
 * writes that option. A registered answer provider is handed the box from the event loop.
 */
#include "gui/zorvanmessagebox.h"

#include "gui/dialogparent.h"
#include "gui/externallinks.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"
#include "settings/propertyvalue.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// A plain pointer, not owned here; null means boxes wait for the user.
MessageBoxAnswerProvider *s_answerProvider = nullptr;

// The low byte of the first code word carrying the flag, 0 when none does.
int firstCodeWith(int flag, std::initializer_list<int> words)
{
    // With a flag of 0x100, say, the words 0x001, 0x102 and 0x103 give 2. A flagged word whose low
    // byte is 0 looks the same as no match.
    for (int word : words)
        if (word & flag)
            return word & 0xFF;
    return 0;
}

} // namespace

// A box picks the pointer up when it is created and uses it later from a timer, so a provider must
// outlive timers still pending, not just its registration.
void ZorvanMessageBox::setAnswerProvider(MessageBoxAnswerProvider *provider)
{
    s_answerProvider = provider;
}

MessageBoxAnswerProvider *ZorvanMessageBox::answerProvider()
{
    return s_answerProvider;
}

// Returns a flagged answer without building a box when the option allows it: a true option gives
// the when-true code, a false one the when-false code. If that code is missing, or there is no
// option, the user is asked.
int ZorvanMessageBox::popup(int level, QWidget *parent, const QString &caption,
                            const QString &heading, const QString &message, int codeWord1,
                            int codeWord2, int codeWord3, PropertyValue *showAgainOption)
{
    const int whenTrue = firstCodeWith(AnswerWhenTrue, { codeWord1, codeWord2, codeWord3 });
    if (showAgainOption) {
        const int whenFalse = firstCodeWith(AnswerWhenFalse, { codeWord1, codeWord2, codeWord3 });
        const bool option = showAgainOption->toBool();
        if (whenTrue != 0 && option)
            return whenTrue;
        if (whenFalse != 0 && !option)
            return whenFalse;
    }

    return run(create(level, parent, caption, heading, message, codeWord1, codeWord2, codeWord3,
                      showAgainOption));
}

int ZorvanMessageBox::popupWithDetails(int level, QWidget *parent, const QString &caption,
                                       const QString &heading, const QString &message,
                                       const QString &details, int codeWord1, int codeWord2,
                                       int codeWord3)
{
    ZorvanMessageBox *box = create(level, parent, caption, heading, message, codeWord1,
                                   codeWord2, codeWord3, nullptr);
    box->setDetails(details);
    return run(box);
}

// Takes over the box: the pointer passed in is dangling once this returns.
int ZorvanMessageBox::run(ZorvanMessageBox *created)
{
    // A box must be seen even while the main window holds its repaints back.
    QPointer<QWidget> window = DialogParent::window();
    // True just when updates were off, so that the end of this method puts back the state it found
    // and leaves an enabled window alone.
    const bool updatesSwitchedOn = window && !window->updatesEnabled();
    if (updatesSwitchedOn)
        window->setUpdatesEnabled(true);

    QPointer<ZorvanMessageBox> box = created;
    const int result = box->exec();
    // Gone at once, not later: until it is deleted an answered box can stay
    // the active window, and the next box (an error told right after this
    // one) would be made its child and go with it, unseen. The parent may
    // have taken the box with it during the nested loop.
    delete box.data();

    if (updatesSwitchedOn && window)
        window->setUpdatesEnabled(false);
    return result;
}

// The returned box deletes itself after it finishes, so a caller who keeps the pointer should hold
// it in a QPointer.
ZorvanMessageBox *ZorvanMessageBox::showModeless(std::function<void(int)> finished, int level,
                                                 QWidget *parent, const QString &caption,
                                                 const QString &heading, const QString &message,
                                                 int codeWord1, int codeWord2, int codeWord3)
{
    ZorvanMessageBox *box = create(level, parent, caption, heading, message, codeWord1,
                                   codeWord2, codeWord3, nullptr);
    // Must precede show(): Qt does not apply a new modality to a visible window.
    box->setWindowModality(Qt::NonModal);
    connect(box, &QDialog::finished, box, [box, finished = std::move(finished)](int code) {
        // deleteLater() leaves the box alive until control returns to the event loop, so the
        // callback can still read it.
        box->deleteLater();
        if (finished)
            finished(code);
    });
    box->show();
    return box;
}

ZorvanMessageBox *ZorvanMessageBox::create(int level, QWidget *parent, const QString &caption,
                                           const QString &heading, const QString &message,
                                           int codeWord1, int codeWord2, int codeWord3,
                                           PropertyValue *showAgainOption)
{
    auto *box = new ZorvanMessageBox(parent);
    // init() makes the header, label and layout that the later steps fill, so it has to come
    // first.
    box->init(codeWord1, codeWord2, codeWord3, showAgainOption,
              firstCodeWith(AnswerWhenFalse, { codeWord1, codeWord2, codeWord3 }));
    box->setCaption(caption);
    // The message goes in as markup; pre-wrap keeps the line breaks and runs of spaces that HTML
    // would fold.
    box->m_messageLabel->setText(QLatin1String("<div style=\"white-space:pre-wrap\">")
                                 + message + QLatin1String("</div>"));
    box->setLevel(level);
    box->headerLabel()->setText(heading);
    box->headerLabel()->setVisible(!heading.isEmpty());
    if (MessageBoxAnswerProvider *provider = s_answerProvider) {
        QPointer<ZorvanMessageBox> shown = box;
        // A zero timer fires once the event loop runs, so the caller can finish setting up and
        // showing the box before it is answered.
        QTimer::singleShot(0, box, [provider, shown] {
            if (shown)
                provider->answer(shown);
        });
    }
    return box;
}

// Needs the layout made by init(). The view starts hidden, and adjustSize() lets the box grow or
// shrink as it is toggled.
void ZorvanMessageBox::setDetails(const QString &details)
{
    m_detailsButton = new QToolButton(mainFrame());
    m_detailsButton->setText(tr("&Details"));
    m_detailsButton->setCheckable(true);
    m_detailsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailsButton->setArrowType(Qt::RightArrow);
    m_detailsButton->setAutoRaise(true);
    m_detailsView = new QPlainTextEdit(details, mainFrame());
    m_detailsView->setReadOnly(true);
    m_detailsView->setMaximumHeight(m_detailsView->fontMetrics().lineSpacing() * 6);
    m_detailsView->hide();
    m_contentLayout->addWidget(m_detailsButton, 0, Qt::AlignLeft);
    m_contentLayout->addWidget(m_detailsView, 0);
    connect(m_detailsButton, &QToolButton::toggled, this, [this](bool shown) {
        m_detailsButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
        m_detailsView->setVisible(shown);
        adjustSize();
    });
}

QString ZorvanMessageBox::details() const
{
    return m_detailsView ? m_detailsView->toPlainText() : QString();
}

ZorvanMessageBox::ZorvanMessageBox(QWidget *parent)
    : ZorvanDialog(parent, nullptr, true, nullptr, QSize(-1, -1),
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint)
{
}

void ZorvanMessageBox::init(int codeWord1, int codeWord2, int codeWord3,
                            PropertyValue *showAgainOption, int answerWhenFalseCode)
{
    m_showAgainOption = showAgainOption;
    createHeader(QString());
    // Headings often carry file names; they are never read as markup.
    headerLabel()->setTextFormat(Qt::PlainText);
    headerLabel()->hide();

    m_messageLabel = new ZorvanLabel(QString(), mainFrame());
    m_messageLabel->setTextFormat(Qt::RichText);
    // Long file names and paths break into lines (after their slashes)
    // rather than running past the box's right edge.
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setMinimumWidth(scaledToFont(350, m_messageLabel));
    m_contentLayout = new QVBoxLayout(mainFrame());
    m_contentLayout->setContentsMargins(20, 20, 20, 20);
    m_contentLayout->addWidget(m_messageLabel, 100);
    m_showAgainCheckBox = nullptr;
    m_answerWhenFalseCode = answerWhenFalseCode;

    buttonFrame(false);
    createButtons(codeWord1, codeWord2, codeWord3, 0);

    if (showAgainOption) {
        auto *row = new QHBoxLayout(showButtonFrame());
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        row->addSpacing(8);
        m_showAgainCheckBox = new QCheckBox(tr("&Show this dialog next time"), showButtonFrame());
        m_showAgainCheckBox->setChecked(true);
        row->addWidget(m_showAgainCheckBox);
        row->addStretch(100);
    }

    connect(m_messageLabel, &QLabel::linkActivated, this, &ZorvanMessageBox::linkActivated);
}

// An unknown level leaves a gradient without stops and an empty pixmap.
void ZorvanMessageBox::setLevel(int level)
{
    ZorvanLinearGradient gradient;
    const QPixmap *icon = nullptr;
    switch (level) {
    case Information:
        gradient = ZorvanLinearGradient(46);
        icon = informationShieldPixmap();
        break;
    case Warning:
        gradient = ZorvanLinearGradient(47);
        icon = warningShieldPixmap();
        break;
    case Error:
        gradient = ZorvanLinearGradient(48);
        icon = errorShieldPixmap();
        break;
    case Question:
        gradient = ZorvanLinearGradient(46);
        icon = questionShieldPixmap();
        break;
    case Success:
        gradient = ZorvanLinearGradient(42);
        icon = successShieldPixmap();
        break;
    default:
        break;
    }
    headerLabel()->setGradient(gradient);
    headerLabel()->setTitlePixmap(icon ? *icon : QPixmap());
}

void ZorvanMessageBox::buttonClicked()
{
    if (m_showAgainOption && m_showAgainCheckBox) {
        // With an answer-when-false button the option means "show the box";
        // otherwise it means "skip it".
        const bool checked = m_showAgainCheckBox->isChecked();
        // With a when-false button of code 2, an unticked box stores 0 and the next popup()
        // returns 2 without asking. With no such button, unticked stores 1, and popup() then
        // returns the when-true code if there is one.
        const bool option = m_answerWhenFalseCode != 0 ? checked : !checked;
        m_showAgainOption->setValue(option ? 1 : 0);
    }
    ZorvanDialog::buttonClicked();
}

void ZorvanMessageBox::linkActivated(const QString &link)
{
    ExternalLinks::open(link);
}

void ZorvanMessageBox::accept()
{
    // A message box remembers no geometry.
    QDialog::accept();
}

void ZorvanMessageBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape acts as a click on the escape button, so it takes the same path as the mouse;
        // without such a button the key falls through to the code below.
        if (QPushButton *escape = button(escapeButtonIndex())) {
            escape->animateClick();
            event->accept();
            return;
        }
    }
    if (!(event->modifiers() & Qt::AltModifier)) {
        // A plain press of a button's mnemonic letter answers as Alt and the
        // letter would.
        const QList<QPushButton *> buttons = findChildren<QPushButton *>();
        for (QPushButton *candidate : buttons) {
            const QKeySequence shortcut = candidate->shortcut();
            // A button labelled "&Yes" has the shortcut Alt+Y; key() drops the Alt, so it can be
            // compared with a bare Y. A button without a mnemonic gives 0 and is passed over, and
            // with equal letters the first button found wins.
            const int key = shortcut.isEmpty() ? 0 : int(shortcut[0].key());
            if (key != 0 && key == event->key()) {
                candidate->animateClick();
                event->accept();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void ZorvanMessageBox::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Closing from the title bar leaves result 0, which is replaced by the escape button's code.
    // exec() reads the result after this handler, so run() returns that code; a non-zero answer
    // already given is kept.
    if (result() == 0 && escapeButtonCode() != 0)
        setResult(escapeButtonCode());
}
