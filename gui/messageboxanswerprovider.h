// The seam through which something other than a person answers message
// boxes (tests, scripted runs): once a box runs its event loop, the provider
// acts on it as a user would, clicking a button, pressing a key or closing it.
#pragma once

class ZorvanMessageBox;

class MessageBoxAnswerProvider
{
public:
    virtual ~MessageBoxAnswerProvider() = default;
    // Must end the box (directly or through a click it starts).
    virtual void answer(ZorvanMessageBox *box) = 0;
};
