// The class of the "Threads" object a threads script sees for one run: its
// methods define the columns, add thread rows to the main list (at most the
// maximum per parent) and fill the further tables by name.
#pragma once

#include "script/esobject.h"

#include <array>

class Q3ListViewItem;
class ZorvanListView;

class ThreadsWindowScriptObjectClass : public ESClass
{
public:
    static constexpr int tableCount = 16;
    enum Method { Clear, NewQueue, Add, SetColumns, SetSortByNumber, SetColor, SetColumns2,
                  NewQueue2, Add2, Shown, MethodCount };

    // registerCount: how many values a register set holds; -1 checks none.
    ThreadsWindowScriptObjectClass(ZorvanListView *mainList,
                                   const std::array<ZorvanListView *, tableCount> &tables,
                                   int maximum, int registerCount);
    ~ThreadsWindowScriptObjectClass() override;

    // Makes the "Threads" object with its methods in the context's globals.
    void install(ESContext *context);
    bool limitReached() const { return m_limitReached; }
    // After its run: every method raises an error, and no row is touched.
    void retire() { m_retired = true; }

    void callBuiltin(ESContext *context, ESObject *function, ESObject *thisObject,
                     int argumentCount, ESValue *arguments) override;

private:
    // The table of the name, registering a new name; raises "too many tables".
    int tableNumber(ESContext *context, const QString &name);
    void add(ESContext *context, int argumentCount, const ESValue *arguments);
    void add2(ESContext *context, int argumentCount, const ESValue *arguments);

    ZorvanListView *m_mainList;
    std::array<ZorvanListView *, tableCount> m_tables;
    Q3ListViewItem *m_lastRow = nullptr;
    Q3ListViewItem *m_queueRow = nullptr;
    std::array<Q3ListViewItem *, tableCount> m_tableLastRows {};
    std::array<Q3ListViewItem *, tableCount> m_tableQueueRows {};
    int m_maximum;
    int m_registerCount;
    bool m_limitReached = false;
    bool m_retired = false;
};
