/*
 * Asks which installed version to start and stores the answer under keys that hold the launcher's
 * group number. A click only notes the choice; OK writes it to the settings, and Cancel leaves
 * them as they were. The splash window at the end is separate from the dialog.
 */
#include "ide/zorvanchooserdialog.h"

#include "foundation/productidentity.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

QString launcherSettingsKey(int group, const QString &name)
{
    // Group 2 and "Version" give the maker's name followed by "/Quilldar Launcher/Last
    // Selected/2/Version", so groups do not overwrite each other's choice.
    return QString::fromUtf8(makerName()) + QStringLiteral("/Quilldar Launcher/Last Selected/")
        + QString::number(group) + QLatin1Char('/') + name;
}

ZorvanChooserRadioButton::ZorvanChooserRadioButton(const ProductChoice &choice, QWidget *parent)
    : QRadioButton(choice.product + QLatin1Char(' ') + choice.version.toString(), parent)
    , m_choice(choice)
{
}

ZorvanChooserDialog::ZorvanChooserDialog(const QList<ProductChoice> &choices, int group,
                                         QWidget *parent)
    : QDialog(parent)
    , m_group(group)
{
    setWindowTitle(tr("Choose a Version"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Several versions are installed. Start which one?"), this));
    for (const ProductChoice &choice : choices) {
        auto *button = new ZorvanChooserRadioButton(choice, this);
        connect(button, &QRadioButton::clicked, this, &ZorvanChooserDialog::buttonClicked);
        layout->addWidget(button);
        m_buttons.append(button);
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &ZorvanChooserDialog::onOk);
    connect(box, &QDialogButtonBox::rejected, this, &ZorvanChooserDialog::onCancel);
    layout->addWidget(box);
}

void ZorvanChooserDialog::buttonClicked()
{
    // Points into the clicked button's own copy of the choice, so it is valid only as long as that
    // button, a child of the dialog, exists.
    if (auto *button = qobject_cast<ZorvanChooserRadioButton *>(sender()))
        m_selected = &button->choice();
}

void ZorvanChooserDialog::onOk()
{
    if (m_selected) {
        QSettings settings;
        settings.setValue(launcherSettingsKey(m_group, QStringLiteral("Product")),
                          m_selected->product);
        settings.setValue(launcherSettingsKey(m_group, QStringLiteral("Version")),
                          m_selected->version.toString());
    }
    // Also reached without a click, so a caller that gets 1 must still test selectedChoice() for
    // null.
    done(1);
}

void ZorvanChooserDialog::onCancel()
{
    done(0);
}

Splash::Splash(const QPixmap &picture, QWidget *parent)
    : QLabel(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setPixmap(picture);
}

void Splash::timeout()
{
    // Only hides the window; deleting it is left to its owner.
    hide();
}
