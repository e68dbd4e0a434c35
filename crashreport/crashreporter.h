// The crash reporter's one window: it apologises for the crash, takes the
// user's account of what led to it, and either sends the report (then closes)
// or closes at once, leaving the dump where it is. The report is made and
// mailed on a worker thread, so the window stays alive and says that it is
// sending; "Don't Send" then calls the send off (the dump stays). A report
// that did not go out is told, in plain words with the technical text under
// Details, before the window closes.
#pragma once

#include "crashreport/clock.h"
#include "crashreport/mailclient.h"
#include "gui/zorvandialog.h"

#include <QString>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QThread;

class CrashReporter : public ZorvanDialog
{
    Q_OBJECT

public:
    explicit CrashReporter(const QString &dumpPath, QWidget *parent = nullptr);
    ~CrashReporter() override;

    QString dumpPath() const { return m_dumpPath; }
    // From the click on "&Send Error Report" until the outcome is known.
    bool isSending() const { return m_sending; }
    // "&Don't Send" was clicked while sending: the window closes, without a
    // failure message, once the worker has stopped.
    bool isCancelling() const { return m_cancelling; }
    // What the window says of a dump that is not there; null when it is.
    QLabel *missingDumpNotice() const { return m_missingDump; }

    // Seams for tests: where the report is mailed and which clock stamps it.
    void setReportRoute(const ReportRoute &route) { m_route = route; }
    void setClock(const Clock *clock) { m_clock = clock ? clock : &Clock::system(); }

public slots:
    void restartClicked();
    void closeClicked();
    void sendReportClicked();
    // While the report is on its way the window is not closed by Escape or
    // the window's close button, which are easily hit by chance; "&Don't
    // Send" is the way to call the send off. The worker must not outlive the program.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Sending;
    void dontSendClicked();
    void sendingFinished();

    const QString m_dumpPath;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_dontSend = nullptr;
    QLabel *m_status = nullptr;
    // Says that the dump is not there; null while it is.
    QLabel *m_missingDump = nullptr;
    ReportRoute m_route = ReportRoute::standard();
    const Clock *m_clock = &Clock::system();
    bool m_sending = false;
    bool m_cancelling = false;
    std::unique_ptr<Sending> m_sendingState;
};
