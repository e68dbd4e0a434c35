// Answers message boxes in tests: clicks the buttons with the given texts
// ('&' ignored) in turn, one per box (or one text for every box), and keeps what each box said
// (its heading, and its message as the caller gave it). A box
// beyond the script, or without the wanted button, fails the test and is
// rejected.
#pragma once

#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"

#include <QAbstractButton>
#include <QStringList>

#include <gtest/gtest.h>

class ScriptedAnswers : public MessageBoxAnswerProvider
{
public:
    explicit ScriptedAnswers(QStringList buttons) : m_buttons(std::move(buttons))
    {
        ZorvanMessageBox::setAnswerProvider(this);
    }
    // One answer for every box.
    explicit ScriptedAnswers(const char *button) : ScriptedAnswers(QStringList { button })
    {
        m_repeat = true;
    }
    ~ScriptedAnswers() override { ZorvanMessageBox::setAnswerProvider(nullptr); }

    void answer(ZorvanMessageBox *box) override
    {
        headings.append(box->headerLabel()->text());
        // The message as given, without the box's own wrapping layout.
        QString message = box->messageLabel()->text();
        const QLatin1String open("<div style=\"white-space:pre-wrap\">");
        const QLatin1String close("</div>");
        if (message.startsWith(open) && message.endsWith(close))
            message = message.mid(open.size(), message.size() - open.size() - close.size());
        messages.append(message);
        QString wanted;
        if (!m_buttons.isEmpty())
            wanted = m_repeat ? m_buttons.first() : m_buttons.takeFirst();
        wanted.remove(QLatin1Char('&'));
        for (int slot = 0; slot < box->buttonCount(); ++slot)
            if (box->button(slot)->text().remove(QLatin1Char('&')) == wanted) {
                box->button(slot)->click();
                return;
            }
        ADD_FAILURE() << "no button " << wanted.toStdString();
        box->reject();
    }

    QStringList headings;
    QStringList messages;

private:
    QStringList m_buttons;
    bool m_repeat = false;
};
