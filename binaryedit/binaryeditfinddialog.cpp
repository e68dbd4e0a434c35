/*
 * Turns what the user types into a search call on the editor. The checked radio button decides how
 * the field is read: as text, or as hex digits that findHex parses into bytes. In both modes a
 * single byte goes to the editor as a number and a longer value as a string, which in hex mode
 * holds one character per byte. upDateSearchType keeps the label and the validator in line with
 * the buttons, so it has to run after a change of mode.
 */
#include "binaryedit/binaryeditfinddialog.h"

#include "binaryedit/binaryedit.h"
#include "gui/basevalidator.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>

static BaseValidator *hexValidator(QObject *parent)
{
    return new BaseValidator(0, INT_MAX, 16, parent);
}

BinaryEditFindDialog::BinaryEditFindDialog(BinaryEdit *editor)
    : QDialog(editor, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_editor(editor)
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(true);

    auto *group = new QGroupBox(QStringLiteral("Search for"), this);
    group->setObjectName(QStringLiteral("SearchInWhat"));
    auto *groupLayout = new QVBoxLayout(group);
    m_textButton = new QRadioButton(QStringLiteral("&Text String"), group);
    m_textButton->setObjectName(QStringLiteral("radioTextSearch"));
    m_hexButton = new QRadioButton(QStringLiteral("&Hex Value"), group);
    m_hexButton->setObjectName(QStringLiteral("radioHexSearch"));
    // Hex is the starting mode; the label and validator set below already match it, so the
    // constructor needs no call to upDateSearchType.
    m_hexButton->setChecked(true);
    groupLayout->addWidget(m_textButton);
    groupLayout->addWidget(m_hexButton);

    m_label = new QLabel(QStringLiteral("&Value : 0x"), this);
    m_label->setObjectName(QStringLiteral("m_lable1"));
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("text1"));
    m_value->setValidator(hexValidator(m_value));
    m_label->setBuddy(m_value);

    auto *findButton = new QPushButton(QStringLiteral("Find next"), this);
    findButton->setObjectName(QStringLiteral("findNext"));
    findButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // keyPressEvent does not pass keys on to QDialog, so the dialog's built-in Escape handling is
    // not reached; this shortcut closes it instead.
    cancel->setShortcut(Qt::Key_Escape);

    // The value above the kind of search, the buttons beside both; the
    // layout sets the smallest size, so nothing overlaps in any font.
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_label);
    valueRow->addWidget(m_value, 1);
    auto *fields = new QVBoxLayout;
    fields->addLayout(valueRow);
    fields->addWidget(group);
    fields->addStretch(1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->addLayout(fields, 1);
    row->addLayout(buttons);
    row->setSizeConstraint(QLayout::SetMinimumSize);
    fitValueField();
    m_value->installEventFilter(this);
    resize(sizeHint());

    connect(findButton, &QPushButton::clicked, this, &BinaryEditFindDialog::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_textButton, &QRadioButton::clicked, this, &BinaryEditFindDialog::upDateSearchType);
    connect(m_hexButton, &QRadioButton::clicked, this, &BinaryEditFindDialog::upDateSearchType);
    m_value->setFocus();
}

void BinaryEditFindDialog::fitValueField()
{
    // Room for a search of eight bytes written as hex pairs.
    m_value->setMinimumWidth(
            m_value->fontMetrics().horizontalAdvance(QStringLiteral("00 11 22 33 44 55 66 77 "))
            + 2 * m_value->fontMetrics().averageCharWidth());
}

// The minimum width was measured in the old font, so it is computed again. The event still goes to
// the base class and is not swallowed here.
bool BinaryEditFindDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_value && event->type() == QEvent::FontChange)
        fitValueField();
    return QDialog::eventFilter(watched, event);
}

void BinaryEditFindDialog::warn(const QString &text)
{
    BinaryEdit::warn(this, QStringLiteral("Input Warning"), text);
}

// In text mode an empty field starts no search. One character is sent as the low eight bits of its
// UTF-16 unit, so U+00E9 searches for byte 0xE9; longer text goes to the string overload.
void BinaryEditFindDialog::findNext()
{
    m_keepOpen = true;
    if (m_textButton->isChecked()) {
        const QString text = m_value->text();
        if (text.size() == 1)
            m_editor->findNextValue(uint(text.at(0).unicode() & 0xFF));
        else if (!text.isEmpty())
            m_editor->findNextValue(text);
        return;
    }
    // Spaces only help reading: "0D 0A" and "0D0A" start the same search.
    findHex(m_value->text().remove(QLatin1Char(' ')));
}

// Expects digits without spaces. One or two make a single byte, so "A" is 0x0A; more are read in
// pairs, so "0D0A" becomes the characters U+000D and U+000A. An odd count such as "0D0" warns but
// keeps the input for correction, while a value that does not parse is cleared from the field.
void BinaryEditFindDialog::findHex(QString text)
{
    const qsizetype count = text.size();
    if (count == 0)
        return;
    if (count <= 2) {
        bool ok = false;
        const uint value = text.toUInt(&ok, 16);
        if (ok && value <= 0xFF) {
            m_editor->findNextValue(value);
            return;
        }
    } else if (count % 2 != 0) {
        warn(QStringLiteral("Please enter an even length argument."));
        return;
    } else {
        QString characters;
        bool ok = true;
        for (qsizetype i = 0; ok && i < count; i += 2) {
            const QStringView pair = QStringView(text).mid(i, 2);
            // "+1" and the like pass a number parser but are no hex pair.
            ok = pair.at(0).isLetterOrNumber() && pair.at(1).isLetterOrNumber();
            const uint value = ok ? pair.toUInt(&ok, 16) : 0;
            // A bad pair adds a character too, but ok is false by then: the loop ends and the
            // string is dropped.
            characters.append(QChar(value));
        }
        if (ok) {
            m_editor->findNextValue(characters);
            return;
        }
    }
    m_value->clear();
    warn(QStringLiteral("Invalid argument."));
}

// The old input is dropped because the same characters mean something else in the other mode. A
// click on the button that is already checked comes here too and also clears the field.
void BinaryEditFindDialog::upDateSearchType()
{
    m_value->clear();
    if (m_hexButton->isChecked()) {
        m_label->setText(QStringLiteral("&Value : 0x"));
        m_value->setValidator(hexValidator(m_value));
    } else {
        m_label->setText(QStringLiteral("&Value :   "));
        m_value->setValidator(nullptr);
    }
}

void BinaryEditFindDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::AltModifier
        && (event->key() == Qt::Key_T || event->key() == Qt::Key_H)) {
        QRadioButton *button = event->key() == Qt::Key_T ? m_textButton : m_hexButton;
        button->setChecked(true);
        // setChecked does not emit clicked, so the connection made in the constructor does not
        // fire and the update is called directly.
        upDateSearchType();
        event->accept();
        return;
    }
    // Return does not search from here: only the button does.
    event->ignore();
}
