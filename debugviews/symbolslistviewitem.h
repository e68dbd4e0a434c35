// A row of the symbols window: one symbol of an executable, which it owns,
// or a source file's group row with the code, const and data bytes of the
// symbols under it. The optional columns are the ones the window shows.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <memory>

class SymbolInfo;

class SymbolsListViewItem : public ZorvanListViewItem
{
public:
    static constexpr int Rtti = 0x4100;

    // No symbol: a group row, whose text is set with setGroupText.
    SymbolsListViewItem(Q3ListView *view, Q3ListViewItem *after, std::unique_ptr<SymbolInfo> symbol);
    SymbolsListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                        std::unique_ptr<SymbolInfo> symbol);
    ~SymbolsListViewItem() override;

    int rtti() const override { return Rtti; }
    QString text(int column) const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    const QPixmap *pixmap(int column) const override;

    SymbolInfo *symbol() const { return m_symbol.get(); }
    QString groupText() const { return m_groupText; }
    void setGroupText(const QString &text);
    quint32 code() const { return m_code; }
    quint32 constant() const { return m_const; }
    quint32 data() const { return m_data; }
    void setTotals(quint32 code, quint32 constant, quint32 data);

private:
    void init();

    std::unique_ptr<SymbolInfo> m_symbol;
    QString m_groupText;
    // The name upper-cased once: the sort of a large table compares it often.
    QString m_sortName;
    quint32 m_code = 0;
    quint32 m_const = 0;
    quint32 m_data = 0;
};
