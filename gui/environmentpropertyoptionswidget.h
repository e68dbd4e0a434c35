// An options page over a list of property values: one labelled line edit
// per value, optionally only those of one group. A small page until the
// options dialog's own editors replace it.
#pragma once

#include <QList>
#include <QWidget>

class PropertyValue;
class QLineEdit;

class EnvironmentPropertyOptionsWidget : public QWidget
{
    Q_OBJECT
public:
    // An empty group shows every value. The values must outlive the page.
    EnvironmentPropertyOptionsWidget(QWidget *parent, const QString &name,
                                     const QList<PropertyValue *> &values,
                                     const QString &group = QString());

    int editCount() const { return int(m_edits.size()); }
    QLineEdit *edit(int index) const { return m_edits.value(index); }

private:
    QList<QLineEdit *> m_edits;
};
