/*
 * Offers the given formats in a combo box and, on OK, copies the selected text through the
 * caller's pointer, which must therefore stay valid while the dialog can be accepted.
 */
#include "binaryedit/binaryeditpastedialog.h"

#include "gui/zorvancombobox.h"

#include <QHBoxLayout>
#include <QPushButton>

BinaryEditPasteDialog::BinaryEditPasteDialog(QWidget *parent, const char *name,
                                             const QStringList &formats, QString *choice)
    : QDialog(parent, Qt::Tool), m_choice(choice)
{
    setObjectName(QString::fromLatin1(name));
    m_combo = new ZorvanComboBox(false, this, "combo1");
    m_combo->addItems(formats);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("flowLayout1"));
    row->addWidget(m_combo);
    row->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &BinaryEditPasteDialog::selectedType);
}

void BinaryEditPasteDialog::selectedType()
{
    // A null pointer discards the choice. The text is written before accept(), so it is in place
    // when the caller learns of the result.
    if (m_choice)
        *m_choice = m_combo->currentText();
    accept();
}
