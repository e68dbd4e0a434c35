#include "crashreport/crashreporter.h"

#include "crashreport/reporttext.h"
#include "foundation/productidentity.h"
#include "gui/images/imagecatalogue.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanlineargradient.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>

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
    layout->addWidget(text, 100);

    m_description = new QPlainTextEdit(mainFrame());
    m_description->setFixedHeight(100);
    layout->addWidget(m_description, 0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    layout->addLayout(buttons);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    auto *send = new QPushButton(QStringLiteral("&Send Error Report"), mainFrame());
    auto *dontSend = new QPushButton(QStringLiteral("&Don't Send"), mainFrame());
    buttons->addWidget(send);
    buttons->addWidget(dontSend);

    connect(send, &QPushButton::clicked, this, &CrashReporter::sendReportClicked);
    connect(dontSend, &QPushButton::clicked, this, &CrashReporter::closeClicked);
}

CrashReporter::~CrashReporter() = default;

void CrashReporter::restartClicked()
{
    done(1);
}

void CrashReporter::closeClicked()
{
    done(0);
}

void CrashReporter::sendReportClicked()
{
    sendCrashReport(m_description->toPlainText(), m_dumpPath, m_route, *m_clock);
    done(0);
}
