// The seam through which the page scripting object reaches the loaded
// solution's attributes. The host installs the implementation over its
// project system; without one there is no solution.
#pragma once

#include <QString>

class SolutionAttributes
{
public:
    virtual ~SolutionAttributes() = default;

    virtual bool hasSolution() const = 0;
    // Empty when there is no such attribute.
    virtual QString attribute(const QString &name) const = 0;
    // Sets the attribute (adding it when missing) and marks the solution as
    // modified.
    virtual void setAttribute(const QString &name, const QString &value) = 0;

    // Not owned; null means no solution is loaded.
    static SolutionAttributes *instance();
    static void setInstance(SolutionAttributes *attributes);
};
