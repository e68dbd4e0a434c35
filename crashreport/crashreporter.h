// The crash reporter's one window: it apologises for the crash, takes the
// user's account of what led to it, and either sends the report (then closes)
// or closes at once, leaving the dump where it is.
#pragma once

#include "crashreport/clock.h"
#include "crashreport/mailclient.h"
#include "gui/zorvandialog.h"

#include <QString>

class QPlainTextEdit;

class CrashReporter : public ZorvanDialog
{
    Q_OBJECT

public:
    explicit CrashReporter(const QString &dumpPath, QWidget *parent = nullptr);
    ~CrashReporter() override;

    QString dumpPath() const { return m_dumpPath; }

    // Seams for tests: where the report is mailed and which clock stamps it.
    void setReportRoute(const ReportRoute &route) { m_route = route; }
    void setClock(const Clock *clock) { m_clock = clock ? clock : &Clock::system(); }

public slots:
    void restartClicked();
    void closeClicked();
    void sendReportClicked();

private:
    const QString m_dumpPath;
    QPlainTextEdit *m_description = nullptr;
    ReportRoute m_route = ReportRoute::standard();
    const Clock *m_clock = &Clock::system();
};
