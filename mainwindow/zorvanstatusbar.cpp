#include "mainwindow/zorvanstatusbar.h"

#include "settings/environmentsettings.h"

#include <QContextMenuEvent>
#include <QDateTime>

namespace {

// Only meaningful within one error(), warning() or find() call.
int pendingKind = ZorvanStatusBar::Note;
QDateTime lastImportantMessage;

} // namespace

ZorvanStatusBar::ZorvanStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, &ZorvanStatusBar::newText);
}

void ZorvanStatusBar::present(const QString &text)
{
    // QStatusBar announces a text only when it differs from the one shown,
    // so a repeated message is counted here instead; newText must see every
    // message exactly once.
    m_textSeen = false;
    showMessage(text);
    if (!m_textSeen)
        newText(text);
}

void ZorvanStatusBar::presentAs(int kind, const QString &text)
{
    pendingKind = kind;
    present(text);
    pendingKind = Note;
}

void ZorvanStatusBar::removeMessage()
{
    m_message = QString();
}

void ZorvanStatusBar::error(const QString &text)
{
    presentAs(Error, text);
}

void ZorvanStatusBar::warning(const QString &text)
{
    presentAs(Warning, text);
}

void ZorvanStatusBar::find(const QString &text)
{
    presentAs(FindResult, text);
}

void ZorvanStatusBar::note(const QString &text)
{
    presentAs(Note, text);
}

void ZorvanStatusBar::newText(const QString &text)
{
    m_textSeen = true;
    if (m_frozen)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!lastImportantMessage.isValid())
        lastImportantMessage = now;
    if (pendingKind != Note) {
        lastImportantMessage = now;
    } else {
        const int quietSeconds
            = optionNumber(environmentOption(&EnvironmentSettings::statusQuietTime), 0);
        if (lastImportantMessage.secsTo(now) < quietSeconds)
            return; // a note must not push an important message out of reach
    }
    m_kind = pendingKind;
    m_message = text;
}

void ZorvanStatusBar::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
    event->accept();
}
