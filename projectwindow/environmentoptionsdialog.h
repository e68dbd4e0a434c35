// The environment options dialog: a page dialog whose pages edit the
// environment options. It can make every bound widget of the application
// show the current values again, and hands a filter text to the page shown.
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

private:
    QList<PropertyAcceptorInterface *> m_acceptors;
};
