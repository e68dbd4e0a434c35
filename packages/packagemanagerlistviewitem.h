// One row of the package list: a package record with its version, type,
// status and the action the user has marked for it, plus what the package
// manager's pages note on it while they carry the action out.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>

#include <optional>

class PackageInfo;
struct DownloadInfo;

class PackageManagerListViewItem : public ZorvanListViewItem
{
public:
    enum { Rtti = 0x504d4c49 };
    enum Action { NoAction = 0, Install = 1, DownloadOnly = 2, Remove = 3, Reinstall = 4, Update = 5 };
    enum Step { DownloadStep = 1, RemoveStep = 2, InstallStep = 4 };

    // A row directly in the list; items made so carry no badge.
    PackageManagerListViewItem(Q3ListView *view, PackageInfo *package, bool grouped, Q3ListViewItem *after);
    // A row under a company group.
    PackageManagerListViewItem(Q3ListViewItem *parent, PackageInfo *package, bool grouped, Q3ListViewItem *after);

    int rtti() const override { return Rtti; }
    static PackageManagerListViewItem *cast(Q3ListViewItem *item)
    {
        return item && item->rtti() == Rtti ? static_cast<PackageManagerListViewItem *>(item) : nullptr;
    }

    PackageInfo *package() const { return m_package; }
    int action() const { return m_action; }
    int previousAction() const { return m_previousAction; }
    // Stores the action and shows its text in the Action column.
    void setAction(int action);
    // Keeps the present action as the previous one and clears it.
    void cancelAction();
    QString actionText() const { return actionText(m_action); }
    static QString actionText(int action);

    // Titles compare as the base row's text does, through sort keys made
    // once per row, so that sorting a large list costs one collation per row.
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    QColor textColor(int column) const override;
    QString badgeText(int column, int index) const override;

    // The record's search text (see PackageInfo::searchText), made on first
    // use and kept while the item lives.
    const QByteArray &searchText() const;

    // Written by the package manager's pages.
    DownloadInfo *m_download = nullptr;
    int m_steps = 0;
    QString m_errorText;
    int m_downloadPercent = 0;
    QString m_badge;

private:
    void init(bool grouped);

    PackageInfo *m_package;
    int m_action = NoAction;
    int m_previousAction = NoAction;
    mutable std::optional<QCollatorSortKey> m_titleKey;
    mutable QByteArray m_searchText;
    mutable bool m_searchTextMade = false;
};
