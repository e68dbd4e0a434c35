// The first page of the package manager: a search box, a refresh button and
// the display options above the package list, and below it a panel that
// describes the selected package or sums up the list. It offers to fetch an
// old package catalogue once a calendar day.
#pragma once

#include <QDateTime>
#include <QWidget>

class DropdownAction;
class PackageManagerListView;
class PackageManagerListViewItem;
class QAction;
class SearchBox;
class WidgetStrip;
class ZorvanPopupMenu;
class ZorvanToolButton;
class HtmlPanel;

class PackageManagerPackagesWidget : public QWidget
{
    Q_OBJECT
public:
    // Ids of the display options.
    enum OptionId { NotInstalledOption = 0, InstalledOption = 1, UpdatesOption = 2, AllOption = 10,
                    LegacyOption = 11, EvaluationOption = 12 };

    explicit PackageManagerPackagesWidget(QWidget *parent = nullptr);
    ~PackageManagerPackagesWidget() override;

    PackageManagerListView *listView() const { return m_list; }
    SearchBox *searchBox() const { return m_searchBox; }
    HtmlPanel *informationPanel() const { return m_panel; }
    ZorvanToolButton *refreshButton() const { return m_refreshButton; }
    // The display option's menu entry, checkable, its id as data.
    QAction *optionAction(int id) const;
    // The last HTML the panel was given.
    QString panelHtml() const { return m_panelHtml; }

    // When the page last asked to fetch the catalogue (or found it fetched),
    // for the whole process; null before.
    static QDateTime lastCheckQuestion();
    static void setLastCheckQuestion(const QDateTime &time);

public slots:
    void refresh();
    void setOptionMenu(int id);
    void selectionChanged();
    void optionMenuSelected(int id);
    void displayCheckForPackagesDialog();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPanel(const QString &html);
    QString noPackagesWarning() const;

    WidgetStrip *m_toolbar;
    SearchBox *m_searchBox;
    ZorvanPopupMenu *m_optionsMenu;
    PackageManagerListView *m_list;
    PackageManagerListViewItem *m_lastShown = nullptr;
    HtmlPanel *m_panel;
    ZorvanToolButton *m_refreshButton;
    DropdownAction *m_optionsAction;
    QString m_panelHtml;
    bool m_firstShow = true;
};
