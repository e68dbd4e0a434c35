// The registers window: the target's registers in named groups, each shown
// group a title row with hide and select buttons, each register a row with
// its value and bit fields. The user picks which groups and registers are
// shown (sliders, the select buttons' menus, or the filter box's flat
// list), a format per row, reads write-only registers on demand, sees a
// register's properties, and sends a memory-mapped register to the watch
// or the memory window.
#pragma once

#include "debugviews/registerswindowlistview.h"
#include "debugviews/displaywindow.h"

#include <QMap>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <vector>

class BitFieldListViewItem;
class CheckSlider;
class PropertyClass;
class Q3ListViewItem;
class Q3WidgetStack;
class QLineEdit;
class QToolButton;
class RegisterGroupListItem;
class ZorvanAction;
class ZorvanListView;
class ZorvanPopupMenu;

class RegistersWindow : public DisplayWindow
{
    Q_OBJECT
public:
    enum Command { ForceRead, Refresh, LocateMemory, AddToWatch, Properties, CommandCount };

    explicit RegistersWindow(QWidget *parent = nullptr, const char *name = "Registers");
    ~RegistersWindow() override;

    RegistersWindowListView *tree() const { return m_tree; }
    ZorvanListView *selectList() const { return m_selectList; }
    Q3WidgetStack *pages() const { return m_pages; }
    QLineEdit *filterBox() const { return m_filter; }
    // The group's slider; null for a group the target does not name.
    CheckSlider *slider(const QString &group) const { return m_sliders.value(group); }
    ZorvanPopupMenu *groupsMenu() const { return m_groupsMenu; }
    ZorvanAction *formatAction(int radix) const { return m_formatActions.value(radix); }
    ZorvanAction *command(Command which) const { return m_commands[which]; }
    QMenu *registerMenu() const { return m_registerMenu; }

    RegisterGroupListItem *groupRow(const QString &group) const;
    BitFieldListViewItem *registerRow(const QString &group, const QString &name) const;
    // The watch expression of a memory-mapped register of size bytes at address.
    static QString watchExpression(quint32 address, int size, int intSize);
    // The properties of the row: (definition name, text) in order.
    QList<QPair<QString, QString>> propertyTexts(Q3ListViewItem *row) const;

    void showGroup(const QString &group);
    void hideGroup(const QString &group);
    void addRegister(const QString &group, const QString &name);
    void removeRegister(const QString &group, const QString &name);

    // Reads the shown registers.
    void update() override;
    using QWidget::update;
    QStringList lines() override;

public slots:
    void filterTextChanged(const QString &text);
    void popUpRegisterGroupsMenu();
    void selectionChanged(Q3ListViewItem *item);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void showAsBinary(bool on);
    void showAsOctal(bool on);
    void showAsDecimal(bool on);
    void showAsUnsigned(bool on);
    void showAsHexadecimal(bool on);
    void showAsAscii(bool on);
    void forceRead();
    void refresh();
    void locateMemory();
    void addToWatch();
    void properties();
    void sliderClicked();
    void hideGroup();
    void showGroup();
    void showCPURegistersGroup();
    void hideCPURegistersGroup();
    void selectListViewItemPressed(Q3ListViewItem *item);
    void registerToggled(int id);
    void registerPopupMenuAboutToShow();
    void exportAsText();
    void copyToClipboard();

    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;

private:
    RegisterGroupListItem *findOrCreateGroup(const QString &group);
    void setGroupState(const QString &group, int state);
    void showRegisters(const QString &group, const RegisterDescriptorList *list, bool primary, bool read,
                       const QString &only = QString());
    void refreshPins();
    void fillSelectList();
    void makeSliders();
    void setRadixOfSelection(int radix);
    BitFieldListViewItem *selectedRegister() const;
    QString groupOfSender() const;

    RegistersWindowListView *m_tree;
    ZorvanListView *m_selectList;
    Q3WidgetStack *m_pages;
    QLineEdit *m_filter;
    QToolButton *m_groupsButton;
    ZorvanPopupMenu *m_groupsMenu;
    QMap<QString, CheckSlider *> m_sliders;
    QPointer<QMenu> m_registerMenu;
    QMap<int, ZorvanAction *> m_formatActions;
    ZorvanAction *m_commands[CommandCount] {};
    ZorvanPopupMenu *m_contextMenu;
    std::vector<std::unique_ptr<PropertyClass>> m_propertyClasses;
};
