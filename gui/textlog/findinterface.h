// What a searchable view offers the find dialog.
#pragma once

class QRegularExpression;

class FindInterface
{
public:
    virtual ~FindInterface() = default;
    // Selects the next match (the previous one when backwards) and says
    // whether there was one.
    virtual bool search(const QRegularExpression &pattern, bool backwards, bool wholeWords) = 0;
};
