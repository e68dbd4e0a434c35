// The launcher's chooser: with several product versions installed, the user
// picks one; the choice is remembered per launcher group for the next start.
// Also the splash window shown while the IDE starts.
#pragma once

#include "foundation/version.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QRadioButton>

// One installed product version the launcher can start.
struct ProductChoice
{
    QString product;
    Version version;
};

// Where a launcher group's remembered choice lives in the application's
// settings: the maker, "/Quilldar Launcher/Last Selected/", the group and
// the value's name ("Product" or "Version").
QString launcherSettingsKey(int group, const QString &name);

class ZorvanChooserRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    ZorvanChooserRadioButton(const ProductChoice &choice, QWidget *parent = nullptr);
    const ProductChoice &choice() const { return m_choice; }

private:
    ProductChoice m_choice;
};

class ZorvanChooserDialog : public QDialog
{
    Q_OBJECT
public:
    ZorvanChooserDialog(const QList<ProductChoice> &choices, int group, QWidget *parent = nullptr);

    const QList<ZorvanChooserRadioButton *> &buttons() const { return m_buttons; }
    // The chosen product; null before a click.
    const ProductChoice *selectedChoice() const { return m_selected; }

public slots:
    // Stores the chosen product and version (when one was chosen) and ends
    // with 1.
    void onOk();
    void onCancel();
    void buttonClicked();

private:
    int m_group;
    const ProductChoice *m_selected = nullptr;
    QList<ZorvanChooserRadioButton *> m_buttons;
};

class Splash : public QLabel
{
    Q_OBJECT
public:
    explicit Splash(const QPixmap &picture, QWidget *parent = nullptr);

public slots:
    void timeout();
};
