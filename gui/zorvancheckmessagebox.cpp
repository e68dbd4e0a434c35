/*
 * Builds the complete dialog in its constructor: icon and text above, a centred row of buttons
 * below. Each button is bound to its answer bit and hands it through buttonClicked() to done(),
 * which makes it the result of exec().
 */
#include "gui/fontscale.h"
#include "gui/zorvancheckmessagebox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

struct AnswerText
{
    int bit;
    const char *text;
};

// The order here is the order of the buttons, whatever their bit values: answers 0x111 gives Yes,
// No, Cancel. The letters after "&" all differ, so no combination of answers has clashing
// shortcuts.
const AnswerText answerTexts[] = {
    { ZorvanCheckMessageBox::Yes, "&Yes" },       { ZorvanCheckMessageBox::YesToAll, "Yes to &All" },
    { ZorvanCheckMessageBox::Ok, "&OK" },         { ZorvanCheckMessageBox::Retry, "&Retry" },
    { ZorvanCheckMessageBox::No, "&No" },         { ZorvanCheckMessageBox::NoToAll, "No to A&ll" },
    { ZorvanCheckMessageBox::Ignore, "&Ignore" }, { ZorvanCheckMessageBox::IgnoreAll, "I&gnore All" },
    { ZorvanCheckMessageBox::Cancel, "&Cancel" },
};

} // namespace

ZorvanCheckMessageBox::ZorvanCheckMessageBox(QWidget *parent, const QString &caption,
                                             const QString &text, const QPixmap &icon,
                                             int answers, int defaultAnswer)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("zorvan-check-message-box"));
    setModal(true);
    setWindowTitle(caption);
    setMinimumWidth(scaledToFont(600, this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(icon);
        iconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        textRow->addWidget(iconLabel);
    }
    auto *textLabel = new QLabel(text, this);
    // Set outright rather than detected, so line breaks in a plain text show as spaces.
    textLabel->setTextFormat(Qt::RichText);
    textRow->addWidget(textLabel);
    layout->addLayout(textRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    // This spacer and its twin after the buttons share the spare width and so centre them.
    buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    for (const AnswerText &answer : answerTexts) {
        if (!(answers & answer.bit))
            continue;
        auto *button = new QPushButton(QString::fromLatin1(answer.text), this);
        const int bit = answer.bit;
        connect(button, &QPushButton::clicked, this, [this, bit] { buttonClicked(bit); });
        // Must be one single bit: a combination, or an answer not offered, matches no button.
        if (bit == defaultAnswer) {
            button->setDefault(true);
            button->setFocus();
        }
        buttonRow->addWidget(button);
    }
    buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    layout->addLayout(buttonRow);

    // The size must be settled first, as the centring uses it: on a screen spanning 0 to 1919, a
    // width of 600 gives x 959 - 300 = 659.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.left() + area.right()) / 2 - width() / 2,
             (area.top() + area.bottom()) / 2 - height() / 2);
    }
    // Sounds on construction, not on exec().
    QApplication::beep();
}

void ZorvanCheckMessageBox::buttonClicked(int answer)
{
    // Yes equals QDialog::Accepted, so accepted() is emitted for Yes alone; use the result or
    // finished() for the other answers.
    done(answer);
}
