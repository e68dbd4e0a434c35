#include "crashreport/crashreporter.h"

#include "crashreport/reporttext.h"
#include "foundation/productidentity.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanlineargradient.h"

#include "gui/zorvanmessagebox.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

// What the worker hands back to the window.
struct CrashReporter::Sending
{
    std::unique_ptr<QThread> worker;
    bool dumpExisted = false;
    bool mailed = false;
    QString failure;
    HLinkError::Reason reason = HLinkError::Other;
    std::atomic<bool> cancel{false};
};

CrashReporter::CrashReporter(const QString &dumpPath, QWidget *parent)
    : ZorvanDialog(parent, nullptr, false)
    , m_dumpPath(dumpPath)
{
    setCaption(QStringLiteral("Crash Reporter"));

    createHeader(QStringLiteral("We're Sorry"));
    headerLabel()->setGradient(ZorvanLinearGradient(48));
    headerLabel()->setTitlePixmap(*errorShieldPixmap());

    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    auto *text = new ZorvanLabel(
        QStringLiteral("<p>") + QString(applicationTitle())
            + QStringLiteral(
                " has encountered a problem and needs to close.</p><p>If you are not using the "
                "latest release, please consider upgrading as the problem may already<br/>have "
                "been fixed.</p><p>Clicking <b>Send Error Report</b> will send us details of the "
                "crash in order to help us fix the problem<br/>in future releases.</p><p>If "
                "possible, please describe below the steps required to reproduce the crash:</p>"),
        mainFrame());
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text, 0);
    // A dump that is not there is said at once: the report still goes,
    // with what the program knows without it.
    if (m_dumpPath.isEmpty() || !QFileInfo::exists(m_dumpPath)) {
        m_missingDump = new ZorvanLabel(
            QStringLiteral("<p><b>The crash dump was not found</b> (") + m_dumpPath.toHtmlEscaped()
                + QStringLiteral(" does not exist): the report is sent without its analysis.</p>"),
            mainFrame());
        m_missingDump->setTextFormat(Qt::RichText);
        m_missingDump->setWordWrap(true);
        layout->addWidget(m_missingDump, 0);
    }

    // The description takes whatever room a grown window has.
    m_description = new QPlainTextEdit(mainFrame());
    m_description->setMinimumHeight(scaledToFont(100, m_description));
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tab leads on to the buttons as in every other field of a dialog;
    // Ctrl+Tab still writes a tab (see eventFilter).
    m_description->setTabChangesFocus(true);
    m_description->installEventFilter(this);
    layout->addWidget(m_description, 100);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    layout->addLayout(buttons);
    // Told only while the report is on its way; it takes the room the spacer
    // would have, so the buttons keep their place.
    m_status = new QLabel(mainFrame());
    m_status->hide();
    buttons->addWidget(m_status);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    m_send = new QPushButton(QStringLiteral("&Send Error Report"), mainFrame());
    m_dontSend = new QPushButton(QStringLiteral("&Don't Send"), mainFrame());
    // The dialog has no default button: Return in the description is a new
    // line, and no button is drawn as the one Return would press.
    m_send->setAutoDefault(false);
    m_dontSend->setAutoDefault(false);
    buttons->addWidget(m_send);
    buttons->addWidget(m_dontSend);

    connect(m_send, &QPushButton::clicked, this, &CrashReporter::sendReportClicked);
    connect(m_dontSend, &QPushButton::clicked, this, &CrashReporter::dontSendClicked);

    // Opens with the description at its least height; growing the window
    // grows the description.
    resize(sizeHint().width(), minimumSizeHint().height());
}

CrashReporter::~CrashReporter()
{
    // Only reached with a worker still running when the program ends in the
    // middle of a send; the mail's own time limits bound this wait.
    if (m_sendingState && m_sendingState->worker)
        m_sendingState->worker->wait();
}

bool CrashReporter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_description && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            if (!m_description->isReadOnly())
                m_description->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return ZorvanDialog::eventFilter(watched, event);
}

void CrashReporter::reject()
{
    if (m_sending)
        return;
    ZorvanDialog::reject();
}

void CrashReporter::restartClicked()
{
    done(1);
}

void CrashReporter::closeClicked()
{
    done(0);
}

void CrashReporter::dontSendClicked()
{
    if (!m_sending) {
        closeClicked();
        return;
    }
    // The worker looks at the flag between short waits, and ends the dump's
    // analysis at once if that is still running; the window closes when the
    // worker has stopped, keeping the dump.
    m_cancelling = true;
    m_sendingState->cancel = true;
    m_dontSend->setEnabled(false);
    m_status->setText(QStringLiteral("Cancelling..."));
}

void CrashReporter::sendReportClicked()
{
    if (m_sending)
        return;
    m_sending = true;
    m_send->setEnabled(false);
    m_description->setReadOnly(true);
    m_status->setText(QStringLiteral("Sending the error report..."));
    m_status->show();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);

    // The worker reads nothing of the window: it gets copies of what it needs.
    m_sendingState = std::make_unique<Sending>();
    Sending *state = m_sendingState.get();
    const QString description = m_description->toPlainText();
    const QString dumpPath = m_dumpPath;
    const ReportRoute route = m_route;
    const Clock *clock = m_clock;
    state->worker.reset(QThread::create([state, description, dumpPath, route, clock] {
        const CrashReport report = assembleCrashReport(description, dumpPath, *clock, &state->cancel);
        state->dumpExisted = report.dumpExisted;
        if (state->cancel)
            return;
        state->mailed = mailCrashReportAndDisposeDump(report, route, *clock, &state->failure,
                                                      &state->reason, &state->cancel);
    }));
    // Queued to this window's thread: the outcome is read after the worker
    // has finished writing it.
    connect(state->worker.get(), &QThread::finished, this, &CrashReporter::sendingFinished,
            Qt::QueuedConnection);
    state->worker->start();
}

void CrashReporter::sendingFinished()
{
    m_sendingState->worker->wait();
    // The send is over before the window shows it: the failure message runs
    // an event loop of its own, in which nothing may still see a send going on
    // that no longer shows as one.
    m_sending = false;
    QGuiApplication::restoreOverrideCursor();
    m_status->hide();
    const Sending &state = *m_sendingState;
    // A send the user called off needs no message: they know it did not go.
    if (!state.mailed && !m_cancelling) {
        // The user must not believe the report went out; and where the dump
        // is kept lets them send it some other way. The cause in plain words
        // comes first, the link's own text under Details.
        QString message = QStringLiteral("The error report could not be sent.\n")
            + plainMailFailure(state.reason, m_route.host).toHtmlEscaped() + QLatin1Char('.');
        if (state.dumpExisted) {
            message += QStringLiteral("\n\nThe crash dump is kept at\n")
                + m_dumpPath.toHtmlEscaped();
        }
        ZorvanMessageBox::popupWithDetails(ZorvanMessageBox::Error, this,
                                           QStringLiteral("Crash Reporter"),
                                           QStringLiteral("Report Not Sent"), message,
                                           state.failure,
                                           int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                               | ZorvanDialog::EscapeButton);
    }
    done(0);
}
