// The registry of the IDE's HTML dialogs: each has a name, a page, its
// properties text and the action that opens it. Opening runs the dialog
// modally over the main window.
#pragma once

#include "web/webviewdialogproperties.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>

class ZorvanWebViewDialog;

class ZorvanWebViewDialogFactory : public QObject
{
    Q_OBJECT
public:
    struct DialogEntry
    {
        QUrl url;
        WebViewDialogProperties properties;
        QPointer<QObject> action;
    };

    explicit ZorvanWebViewDialogFactory(QObject *parent = nullptr);

    // Registers the dialog and connects the action's trigger to openDialog.
    void registerDialog(const QString &name, const QUrl &url, const QString &propertiesText,
                        QObject *action);
    const QMap<QString, DialogEntry> &registry() const { return m_registry; }

    // The dialog as openDialog makes it, before its modal run.
    static ZorvanWebViewDialog *createDialog(const QString &name, const DialogEntry &entry,
                                             QWidget *parent);

signals:
    // Before each modal run; tests and hosts reach the dialog through it.
    void dialogCreated(ZorvanWebViewDialog *dialog);

public slots:
    // Runs every dialog registered for the action that sent the signal.
    void openDialog();

private:
    QMap<QString, DialogEntry> m_registry;
};
