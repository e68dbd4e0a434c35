// What the global spotlight search asks of an open window: to add the results
// it has for a text to the results' history list.
#pragma once

#include <QString>

class HistoryManager;

class SpotlightInterface
{
public:
    virtual ~SpotlightInterface() = default;
    virtual void spotlightFind(const QString &text, HistoryManager *results) = 0;
};
