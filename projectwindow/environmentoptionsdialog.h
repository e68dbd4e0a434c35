// The environment options dialog: a page dialog whose pages edit the
// environment options, with OK and Cancel: Cancel (or Escape) gives every
// option its value from before the pages were made. It can make every bound
// widget of the application show the current values again, and hands a
// filter text to the page shown.
#pragma once

#include "gui/pagedialog.h"

#include <QList>

class PropertyAcceptorInterface;

// What a page implements when it can narrow what it shows to a text.
class EnvironmentOptionsPageFilterInterface
{
public:
    virtual ~EnvironmentOptionsPageFilterInterface() = default;
    virtual void setFilter(const QString &text) = 0;
};

// What a page implements when Cancel can take back what was changed on it.
class EnvironmentOptionsPageUndoInterface
{
public:
    virtual ~EnvironmentOptionsPageUndoInterface() = default;
    // Every option of the page gets back the value it had when the page was made.
    virtual void undoChanges() = 0;
};

class EnvironmentOptionsDialog : public PageDialog
{
    Q_OBJECT
public:
    explicit EnvironmentOptionsDialog(QWidget *parent = nullptr,
                                      const char *name = "EnvironmentOptionsDialog");
    ~EnvironmentOptionsDialog() override;

    // The bound widgets and rows the last update refreshed, in order.
    const QList<PropertyAcceptorInterface *> &acceptors() const { return m_acceptors; }

public slots:
    // Every bound widget of the application, and every bound row of its
    // list views (children before their parents), shows its value again.
    void update();
    // Hands the text to the page shown when it can filter; else nothing.
    void setFilter(const QString &text);
    // Closes without keeping the pages' changes (unless the page shown
    // refuses to close).
    void reject() override;

private:
    QList<PropertyAcceptorInterface *> m_acceptors;
};
