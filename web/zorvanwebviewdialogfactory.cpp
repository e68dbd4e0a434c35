/*
 * Stores dialog entries by name and runs them when their action fires. Registration connects the
 * action, and the trigger finds its entries by comparing the sender with each stored action.
 * Matching dialogs run one after another in name order, since each modal run blocks the loop.
 */
#include "web/zorvanwebviewdialogfactory.h"

#include "mainwindow/zorvanwindow.h"
#include "web/zorvanwebviewdialog.h"

#include <QAction>

ZorvanWebViewDialogFactory::ZorvanWebViewDialogFactory(QObject *parent)
    : QObject(parent)
{
}

void ZorvanWebViewDialogFactory::registerDialog(const QString &name, const QUrl &url,
                                                const QString &propertiesText, QObject *action)
{
    // A name registered again replaces its earlier entry.
    m_registry.insert(name, { url, WebViewDialogProperties(propertiesText), action });
    // Two names sharing an action still make one connection, so a trigger walks the registry once
    // instead of opening both dialogs twice.
    if (auto *qaction = qobject_cast<QAction *>(action))
        connect(qaction, &QAction::triggered, this, &ZorvanWebViewDialogFactory::openDialog,
                Qt::UniqueConnection);
}

ZorvanWebViewDialog *ZorvanWebViewDialogFactory::createDialog(const QString &name,
                                                              const DialogEntry &entry,
                                                              QWidget *parent)
{
    const Qt::WindowFlags flags = entry.properties.text(QStringLiteral("frame")) == QLatin1String("none")
            ? Qt::Dialog | Qt::FramelessWindowHint
            : Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    auto *dialog = new ZorvanWebViewDialog(entry.url, parent, flags);
    dialog->setObjectName(name);
    dialog->setProperties(entry.properties);
    // Invisible until the page's first load lays it out.
    dialog->resize(0, 0);
    return dialog;
}

void ZorvanWebViewDialogFactory::openDialog()
{
    QObject *source = sender();
    // A direct call has no sender and opens nothing.
    if (!qobject_cast<QAction *>(source))
        return;
    // A copy: a dialog's page may register or change entries while it runs.
    const QMap<QString, DialogEntry> registry = m_registry;
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        if (it->action != source)
            continue;
        ZorvanWebViewDialog *dialog = createDialog(it.key(), *it, mainWindow);
        emit dialogCreated(dialog);
        dialog->exec();
        // The main window is the parent, so without this the closed dialog would live as long as
        // it does.
        dialog->deleteLater();
    }
}
