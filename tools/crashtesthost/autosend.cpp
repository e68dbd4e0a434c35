// The demo's stand-in for the user's click, preloaded into the crash reporter
// by crashtesthost when ZORVAN_DEMO_AUTOSEND is set: once a window with the
// "&Send Error Report" button shows, it types the variable's text into the
// window's description box and clicks the button. It uses only what any
// user sees (the button's text, the text box), nothing of the reporter's code.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

bool sendFrom(QWidget *window)
{
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text() != QLatin1String("&Send Error Report") || !button->isVisible())
            continue;
        const QString description = qEnvironmentVariable("ZORVAN_DEMO_AUTOSEND");
        if (auto *edit = window->findChild<QTextEdit *>())
            edit->setPlainText(description);
        else if (auto *plain = window->findChild<QPlainTextEdit *>())
            plain->setPlainText(description);
        fprintf(stderr, "demo: clicking \"Send Error Report\" with the description \"%s\"\n",
                qPrintable(description));
        button->click();
        return true;
    }
    return false;
}

void watchForTheDialog()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    auto *timer = new QTimer(app);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, app, [timer] {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->isVisible() && sendFrom(window)) {
                timer->stop();
                return;
            }
        }
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheDialog)
