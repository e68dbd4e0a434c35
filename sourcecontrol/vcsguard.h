// Orders a source-control command after any running status query: it stops
// the project window's status refresh, waits for the query and for its
// results to be applied, then holds the source-control mutex until it goes
// out of scope (also when an exception passes).
#pragma once

class VcsGuard
{
public:
    VcsGuard();
    ~VcsGuard();
    VcsGuard(const VcsGuard &) = delete;
    VcsGuard &operator=(const VcsGuard &) = delete;

    // Releases early (before a viewer or an external tool is started);
    // the destructor then does nothing.
    void release();

private:
    bool m_held = false;
};
