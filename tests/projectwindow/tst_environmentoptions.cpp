/*
 * Exercises the environment options: the pages that show them as a sheet of widgets or as a
 * filterable list, the dialogs around those pages, and the slider for a yes/no option. The fixture
 * makes property classes and values on real settings, and pages are built from the shared value
 * list, so options must be added before a page is made. Several tests then check the settings as
 * well as the widgets, because a value at its default must leave no entry. The later tests draw
 * the dialog and measure the picture.
 */
#include "common/dialogfit.h"
#include "common/findoptions.h"
#include "common/picturechecks.h"
#include "gui/qt3/q3header.h"

#include "gui/qt3/q3listviewitem.h"
#include "gui/pagedialog.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/titlelabel.h"
#include "projectwindow/booleancheckboxpropertyacceptor.h"
#include "projectwindow/environmentoptionsdialog.h"
#include "projectwindow/environmentpropertycheckslider.h"
#include "projectwindow/environmentpropertyoptionswidget.h"
#include "projectwindow/propertyacceptorinterface.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "projectwindow/stringcomboboxpropertyacceptor.h"
#include "projectwindow/stringlineeditpropertyacceptor.h"
#include "projectwindow/environmentpropertyoptionswidget_p.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Options of one page made on the real environment settings, so that
// stored means written to a settings file.
class OptionsPage : public ::testing::Test
{
protected:
    // Makes one option and returns its value, which the fixture keeps. The vectors hold pointers,
    // so values and classes stay at the same address when more options are added; the list and the
    // pages rely on that. The help text is "About " plus the name, which the description checks
    // expect.
    EnvironmentPropertyValue *add(const QString &name, const QString &group, int type,
                                  const QString &defaultText = QString(),
                                  const QString &page = QStringLiteral("Text Editor"))
    {
        classes.push_back(std::make_unique<PropertyClass>(
                QStringLiteral("Environment/Test/") + name, page, group, name,
                QStringLiteral("About ") + name, defaultText, type));
        values.push_back(std::make_unique<EnvironmentPropertyValue>(classes.back().get(), 1));
        list.append(values.back().get());
        return values.back().get();
    }
    // Asks the settings with a fallback no option uses. Getting the fallback back means there is
    // no entry, while an option stored as an empty text still counts as stored.
    bool stored(const EnvironmentPropertyValue *value) const
    {
        return env.second->value(value->propertyClass()->name(), QStringLiteral("<none>"))
            != QStringLiteral("<none>");
    }

    // The order of these members matters on destruction, which runs from the last to the first:
    // the values go before the classes they point to, and the settings go last.
    testsupport::FindOptions env;
    std::vector<std::unique_ptr<PropertyClass>> classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> values;
    PropertyValueList list;

public:
    // The list holds plain pointers to values that the vector owns, so it is emptied while they
    // are still alive.
    ~OptionsPage() override { list.clear(); }
};

// The label and the widget of each row of a sheet, as "label|kind".
QStringList sheetRows(const PropertySheet *sheet)
{
    // The sheet's grid has group titles in column 0, labels in column 1 and editors in column 2.
    // Reading it row by row gives the order the user sees.
    auto *grid = qobject_cast<QGridLayout *>(sheet->layout());
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *title = grid->itemAtPosition(row, 0);
        if (title && qobject_cast<TitleLabel *>(title->widget())) {
            rows.append(QStringLiteral("title:")
                        + qobject_cast<TitleLabel *>(title->widget())->m_title);
            continue;
        }
        QLayoutItem *label = grid->itemAtPosition(row, 1);
        QLayoutItem *editor = grid->itemAtPosition(row, 2);
        // A grid row without both parts is no option row, so it is passed over.
        if (!label || !editor)
            continue;
        // A widget of a kind not listed below is reported as "other", so it shows up in the
        // comparison instead of vanishing from it.
        QString kind = QStringLiteral("other");
        QWidget *widget = editor->widget();
        if (dynamic_cast<BooleanCheckBoxPropertyAcceptor *>(widget))
            kind = QStringLiteral("check");
        else if (dynamic_cast<StringLineEditPropertyAcceptor *>(widget))
            kind = QStringLiteral("line");
        else if (dynamic_cast<StringComboBoxPropertyAcceptor *>(widget))
            kind = QStringLiteral("choices");
        else if (widget->objectName() == QLatin1String("EmptyChoices"))
            kind = QStringLiteral("empty");
        else if (widget->inherits("QSpinBox"))
            kind = QStringLiteral("spin");
        // The label's text is taken as it is, with its colon and two blanks: the Wrap option gives
        // "Wrap:  |check".
        rows.append(qobject_cast<QLabel *>(label->widget())->text() + QLatin1Char('|') + kind);
    }
    return rows;
}

// Picks the entry of that text, or none; records what the menu offered.
class MenuPick : public PopupMenuChooser
{
public:
    // Registers itself as the chooser for the options menu, and the destructor sets that back to
    // null. One such object should live at a time, since a second would replace the first.
    explicit MenuPick(QString wanted) : m_wanted(std::move(wanted))
    {
        setEnvironmentOptionsMenuChooser(this);
    }
    ~MenuPick() override { setEnvironmentOptionsMenuChooser(nullptr); }
    // Takes the place of the popup menu. It returns the id of the wanted entry, or -1 when the
    // menu has no such entry. The counter rises on each call, so a count of 0 proves that no menu
    // was offered.
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        ++shown;
        // Positions and ids are different things in this menu, so each position is turned into an
        // id before its text is read.
        for (int i = 0; i < menu->count(); ++i)
            if (menu->text(menu->idAt(i)) == m_wanted)
                return menu->idAt(i);
        return -1;
    }
    int shown = 0;

private:
    QString m_wanted;
};

} // namespace

TEST_F(OptionsPage, SheetRowsFollowTheTypesUnderTheirGroupTitles)
{
    add(QStringLiteral("Wrap"), QStringLiteral("Layout"), PropertyClass::Boolean, QStringLiteral("No"));
    add(QStringLiteral("Tabs"), QStringLiteral("Layout"), PropertyClass::Integer, QStringLiteral("4"));
    add(QStringLiteral("Font"), QStringLiteral("Looks"), PropertyClass::Font);
    add(QStringLiteral("Mode"), QStringLiteral("Looks"), PropertyClass::Enumeration);
    EnvironmentPropertyValue *choice
        = add(QStringLiteral("Case"), QStringLiteral("Looks"), PropertyClass::Enumeration);
    // Applies to the option added just before, so it has to come ahead of the next add. Mode gets
    // no choices, which gives the two enumerations different widgets.
    classes.back()->setEnumerates({ QStringLiteral("Upper"), QStringLiteral("Lower") });
    add(QStringLiteral("Name"), QString(), PropertyClass::Text);
    add(QStringLiteral("Elsewhere"), QStringLiteral("Layout"), PropertyClass::Text, QString(),
        QStringLiteral("Debugger"));
    Q_UNUSED(choice);

    // The fifth argument chooses the form: false builds a sheet and leaves propertyList() null,
    // true builds the list.
    EnvironmentPropertyOptionsWidget page(nullptr, "Text Editor", &list,
                                          QStringLiteral("Text Editor"), false, 4);
    ASSERT_EQ(page.propertyList(), nullptr);
    ASSERT_NE(page.sheet(), nullptr);
    // Groups and options come in the order they were added. The option without a group stands
    // under a title with no text, and the one on the Debugger page is left out.
    EXPECT_EQ(sheetRows(page.sheet()),
              (QStringList { "title:Layout", "Wrap:  |check", "Tabs:  |spin", "title:Looks",
                             "Mode:  |empty", "Case:  |choices", "title:", "Name:  |line" }));

    // A page name that no option has gives an empty sheet, and the description label is still
    // there.
    EnvironmentPropertyOptionsWidget none(nullptr, "Nothing", &list, QStringLiteral("Nothing"),
                                          false, 4);
    EXPECT_TRUE(sheetRows(none.sheet()).isEmpty());
    EXPECT_EQ(none.descriptionLabel()->objectName(), QStringLiteral("DescriptionLabel"));
}

TEST_F(OptionsPage, ListDescribesTheCurrentRowAndFilters)
{
    add(QStringLiteral("Wrap"), QStringLiteral("Layout"), PropertyClass::Boolean, QStringLiteral("No"));
    add(QStringLiteral("Tabs"), QStringLiteral("Layout"), PropertyClass::Integer, QStringLiteral("4"));
    EnvironmentPropertyOptionsWidget page(nullptr, "Text Editor", &list,
                                          QStringLiteral("Text Editor"), true, 4);
    ASSERT_NE(page.propertyList(), nullptr);
    // The list starts on its first option, described.
    PropertyListViewItem *tabs = page.propertyList()->itemForClass(classes[1].get());
    // Tabs was added second but is the row the list starts on, so the list does not keep the order
    // of adding.
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(page.propertyList()->currentItem(), tabs);
    EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>Tabs</b><p>About Tabs</p>"));
    PropertyListViewItem *wrap = page.propertyList()->itemForClass(classes[0].get());
    page.propertyList()->setCurrentItem(wrap);
    // The description is brought up to date by this call, made here directly after the current row
    // is changed.
    page.propertySelected(wrap);
    EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>Wrap</b><p>About Wrap</p>"));
    // Nothing matches: nothing is described.
    page.setPropertyFilter(QStringLiteral("nothing like it"));
    EXPECT_TRUE(page.descriptionLabel()->text().isEmpty());
    page.setPropertyFilter(QString());

    EnvironmentOptionsDialog dialog;
    dialog.addPage(QStringLiteral("Text Editor"), new EnvironmentPropertyOptionsWidget(
                                                          dialog.pageParent(), "Text Editor", &list,
                                                          QStringLiteral("Text Editor"), true, 4));
    dialog.addPage(QStringLiteral("Plain"), new QWidget(dialog.pageParent()));
    auto *shown = dialog.pageParent()->findChild<EnvironmentPropertyOptionsWidget *>();
    dialog.setCurrentPage(QStringLiteral("Text Editor"));
    // The filter ignores case: "wrap" keeps the Wrap option and drops Tabs.
    dialog.setFilter(QStringLiteral("wrap"));
    EXPECT_NE(shown->propertyList()->itemForClass(classes[0].get()), nullptr);
    EXPECT_EQ(shown->propertyList()->itemForClass(classes[1].get()), nullptr);
    dialog.setCurrentPage(QStringLiteral("Plain"));
    // The filter goes to the page being shown. Clearing it while Plain is in front leaves the
    // options page filtered, so Tabs is still missing there. Plain is an ordinary widget, which
    // the dialog must also cope with.
    dialog.setFilter(QString());
    EXPECT_EQ(shown->propertyList()->itemForClass(classes[1].get()), nullptr);
}

// Goes through the conditions one at a time: value at its default, then changed but read-only,
// then changed and writable. The menu counter stays 0 for the first two and becomes 1 for the
// last.
TEST_F(OptionsPage, SetToDefaultIsOfferedOnlyForAChangedWritableValue)
{
    EnvironmentPropertyValue *tabs
        = add(QStringLiteral("Tabs"), QStringLiteral("Layout"), PropertyClass::Integer, QStringLiteral("4"));
    EnvironmentPropertyOptionsWidget page(nullptr, "Text Editor", &list,
                                          QStringLiteral("Text Editor"), true, 4);
    PropertyListViewItem *row = page.propertyList()->itemForClass(classes[0].get());
    ASSERT_NE(row, nullptr);
    page.propertyList()->setCurrentItem(row);
    MenuPick pick(QStringLiteral("Set to default value"));
    page.contextMenuRequested(row, QPoint(), 1);
    EXPECT_EQ(pick.shown, 0);
    tabs->setValue(QStringLiteral("8"));
    tabs->setReadOnly(true);
    page.contextMenuRequested(row, QPoint(), 1);
    EXPECT_EQ(pick.shown, 0);
    tabs->setReadOnly(false);
    page.contextMenuRequested(row, QPoint(), 1);
    EXPECT_EQ(pick.shown, 1);
    // Choosing the entry puts 8 back to 4 and also takes the entry out of the settings, so the
    // option follows its default again.
    EXPECT_EQ(tabs->value(), QStringLiteral("4"));
    EXPECT_FALSE(stored(tabs));
}

// The first click takes Wrap from its default No to Yes, which is stored. The second brings it
// back to No, and the entry must disappear instead of being stored as No.
TEST_F(OptionsPage, SliderToggledTwiceLeavesNoEntry)
{
    EnvironmentPropertyValue *wrap
        = add(QStringLiteral("Wrap"), QStringLiteral("Layout"), PropertyClass::Boolean, QStringLiteral("No"));
    classes.back()->setEnumerates({ QStringLiteral("No"), QStringLiteral("Yes") });
    EnvironmentPropertyCheckSlider slider(wrap);
    EXPECT_EQ(slider.text(), QStringLiteral("Wrap"));
    EXPECT_EQ(slider.state(), CheckSlider::Off);
    slider.click();
    EXPECT_TRUE(wrap->toBool());
    EXPECT_EQ(slider.state(), CheckSlider::On);
    EXPECT_EQ(slider.toolTip(), QStringLiteral("Wrap Enabled"));
    EXPECT_TRUE(stored(wrap));
    slider.click();
    EXPECT_FALSE(wrap->toBool());
    EXPECT_EQ(slider.toolTip(), QStringLiteral("Wrap Disabled"));
    EXPECT_FALSE(stored(wrap));
}

namespace {

// A row bound to nothing that records when it is refreshed.
class RecordingRow : public Q3ListViewItem, public PropertyAcceptorInterface
{
public:
    // For rows at the top level. The row is placed behind the one given as "after", and null
    // stands for no such row.
    RecordingRow(Q3ListView *view, Q3ListViewItem *after, const QString &name, QStringList *log)
        : Q3ListViewItem(view, after), PropertyAcceptorInterface(nullptr), m_name(name), m_log(log)
    {
    }
    // For rows below another row, which is how the nested part of the tree is built.
    RecordingRow(Q3ListViewItem *parent, const QString &name, QStringList *log)
        : Q3ListViewItem(parent), PropertyAcceptorInterface(nullptr), m_name(name), m_log(log)
    {
    }
    void refresh() override { m_log->append(m_name); }
    void accept() override { }

private:
    QString m_name;
    // Borrowed from the test, which declares the log ahead of the view so that it outlives the
    // rows.
    QStringList *m_log;
};

} // namespace

TEST_F(OptionsPage, UpdateRefreshesRowsAfterTheirChildrenAndBoundWidgets)
{
    QStringList log;
    Q3ListView view;
    // Builds top, middle, deep and leaf inside one another, with second beside top. Four levels
    // show that the refresh goes all the way down.
    auto *top = new RecordingRow(&view, nullptr, QStringLiteral("top"), &log);
    auto *middle = new RecordingRow(top, QStringLiteral("middle"), &log);
    auto *deep = new RecordingRow(middle, QStringLiteral("deep"), &log);
    new RecordingRow(deep, QStringLiteral("leaf"), &log);
    new RecordingRow(&view, top, QStringLiteral("second"), &log);

    EnvironmentPropertyValue *name
        = add(QStringLiteral("Name"), QStringLiteral("Layout"), PropertyClass::Text);
    EnvironmentPropertyOptionsWidget sheet(nullptr, "Text Editor", &list,
                                           QStringLiteral("Text Editor"), false, 4);
    auto *edit = sheet.sheet()->findChild<StringLineEditPropertyAcceptor *>();
    ASSERT_NE(edit, nullptr);
    // The value changes without going through the line edit, so the edit has to be brought up to
    // date by the dialog's update.
    name->setValue(QStringLiteral("changed elsewhere"));

    EnvironmentOptionsDialog dialog;
    // Neither the view nor the sheet is a child of this dialog, so update must reach rows and
    // widgets outside it.
    dialog.update();
    QStringList order = log;
    order.removeAll(QString());
    // Takes five names starting at the first leaf, so anything logged before or after does not
    // matter. Children come before their parent: leaf, deep, middle, top, and then second.
    EXPECT_EQ(order.mid(order.indexOf(QStringLiteral("leaf")), 5),
              (QStringList { "leaf", "deep", "middle", "top", "second" }));
    EXPECT_EQ(edit->text(), QStringLiteral("changed elsewhere"));
    // The edit inherits the interface beside its widget class, so its address as an interface can
    // differ. The cast gives the pointer type that the dialog's collection holds.
    EXPECT_TRUE(dialog.acceptors().contains(static_cast<PropertyAcceptorInterface *>(edit)));
}

// The dialog makes its pages from the groups of the given list. They are found by object name:
// "All" holds both options, while "Fonts" holds the one of its group and not Colour.
TEST_F(OptionsPage, SimplePropertiesPagesAreListsOfTheirGroup)
{
    add(QStringLiteral("Colour"), QStringLiteral("Colours"), PropertyClass::Text);
    add(QStringLiteral("Font"), QStringLiteral("Fonts"), PropertyClass::Text);
    SimplePropertiesDialog dialog(QStringLiteral("Settings"), nullptr, list);
    auto *all = dialog.pageParent()->findChild<EnvironmentPropertyOptionsWidget *>(QStringLiteral("All"));
    auto *fonts = dialog.pageParent()->findChild<EnvironmentPropertyOptionsWidget *>(QStringLiteral("Fonts"));
    ASSERT_TRUE(all && fonts);
    EXPECT_NE(all->propertyList()->itemForClass(classes[0].get()), nullptr);
    EXPECT_NE(all->propertyList()->itemForClass(classes[1].get()), nullptr);
    EXPECT_EQ(fonts->propertyList()->itemForClass(classes[0].get()), nullptr);
    EXPECT_NE(fonts->propertyList()->itemForClass(classes[1].get()), nullptr);
}

namespace {

// A page of options with long names, as the IDE's environment page has.
class OptionsDialogShot : public OptionsPage
{
protected:
    // Adds four options in two groups. The order is relied on elsewhere: the close test takes the
    // folder as values[0] and the update check as values[1], and the picture test expects four
    // rows.
    void addLongNames()
    {
        add(QStringLiteral("Package Manager Download Folder"), QStringLiteral("Package Manager"),
            PropertyClass::Text, QStringLiteral("$(ZorvanUserDir)/packages"), QStringLiteral("Environment"));
        add(QStringLiteral("Check For Package Updates"), QStringLiteral("Package Manager"),
            PropertyClass::Boolean, QStringLiteral("Yes"), QStringLiteral("Environment"));
        add(QStringLiteral("Project Explorer Show Code And Data Sizes"), QStringLiteral("Project Explorer"),
            PropertyClass::Boolean, QStringLiteral("No"), QStringLiteral("Environment"));
        add(QStringLiteral("Confirm Forget Changes"), QStringLiteral("Project Explorer"),
            PropertyClass::Boolean, QStringLiteral("Yes"), QStringLiteral("Environment"));
    }
    // Call this after the options are added, because the page is built from the list as it stands.
    // The font and the size are fixed so that the measurements do not depend on the desktop's
    // settings.
    void makeDialog()
    {
        dialog = std::make_unique<EnvironmentOptionsDialog>();
        dialog->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        page = new EnvironmentPropertyOptionsWidget(dialog->pageParent(), "Environment", &list,
                                                    QStringLiteral("Environment"), true, 6);
        dialog->addPage(QStringLiteral("Environment"), page);
        dialog->setCurrentPage(QStringLiteral("Environment"));
        dialog->resize(760, 540);
    }
    // Belongs to the derived fixture, so it is destroyed before the options that its page shows.
    std::unique_ptr<EnvironmentOptionsDialog> dialog;
    // Made under the dialog's page parent, which deletes it, so this pointer is valid for as long
    // as the dialog is.
    EnvironmentPropertyOptionsWidget *page = nullptr;
};

} // namespace

// Every option's name is drawn whole in the Option column, the first option
// is described, and Cancel stands beside OK.
TEST_F(OptionsDialogShot, NamesFitTheirColumnBesideOkAndCancel)
{
    addLongNames();
    makeDialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The picture is taken once the window is exposed. The later measurements read this one image,
    // so they agree with each other.
    const QImage image = dialog->grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("environmentoptions.png"))));

    PropertyListView *view = page->propertyList();
    // Row rectangles are relative to the viewport while the image covers the whole dialog, so the
    // viewport's place in the dialog is added to each cell.
    const QRect viewport = testsupport::rectIn(view->viewport(), dialog.get());
    int checked = 0;
    for (const auto &cls : classes) {
        PropertyListViewItem *row = view->itemForClass(cls.get());
        ASSERT_NE(row, nullptr);
        const QRect item = view->itemRect(row);
        // An invalid rectangle means the row is not on screen, and there would be no pixels to
        // measure.
        ASSERT_TRUE(item.isValid()) << cls->shortText().toStdString();
        // The cell without the grid line along its bottom.
        const QRect cell(viewport.left() + view->header()->sectionPos(0), viewport.top() + item.top(),
                         view->header()->sectionSize(0), item.height() - 2);
        // Measures the drawn name against the width the font gives for it. A shortened name has
        // too little ink, and a name touching the right edge of its cell fails the second check.
        const testsupport::TextInCell text
                = testsupport::textInCell(image, cell, cls->shortText(), view->fontMetrics());
        EXPECT_TRUE(text.whole) << cls->shortText().toStdString() << ": " << text.inkWidth
                                << " of " << text.textWidth << " pixels drawn";
        EXPECT_TRUE(text.clearOfRightEdge) << cls->shortText().toStdString();
        ++checked;
    }
    // Guards against a loop that passes because it had nothing to check.
    EXPECT_EQ(checked, 4);

    // The order of the buttons is fixed: 0 is OK and 1 is Cancel, which the close test relies on
    // too.
    ASSERT_EQ(dialog->buttonCount(), 2);
    QPushButton *cancel = dialog->button(1);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    const QRect cancelRect = testsupport::rectIn(cancel, dialog.get());
    EXPECT_TRUE(image.rect().contains(cancelRect));
    // The frame is left out by going in 6 pixels at the sides and 4 at top and bottom. The colour
    // 5 pixels below the top edge serves as background, so more than 20 pixels of ink mean that
    // the caption is really drawn.
    EXPECT_GT(testsupport::inkCount(image, cancelRect.adjusted(6, 4, -6, -4),
                                  image.pixelColor(cancelRect.center().x(), cancelRect.top() + 5)),
              20);

    // The description box describes the option the list starts on.
    PropertyListViewItem *current = view->currentPropertyItem();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(page->descriptionLabel()->text().startsWith(
            QStringLiteral("<b>") + current->value()->propertyClass()->shortText() + QStringLiteral("</b>")))
            << page->descriptionLabel()->text().toStdString();
    const QRect description = testsupport::rectIn(page->descriptionLabel(), dialog.get()).adjusted(3, 3, -3, -3);
    // The text of the label was checked above; this shows that it also reaches the screen, as more
    // than 50 pixels of ink on white inside the box.
    EXPECT_GT(testsupport::inkCount(image, description, Qt::white), 50);
}

// Tools > Options opens whole in the machine's font and in a large one, at
// its remembered default: the option names uncut, the list of options
// showing several rows.
class OptionsDialogFont : public OptionsDialogShot, public ::testing::WithParamInterface<int>
{
};

// Unlike makeDialog, this sets neither a font nor a size on the dialog, so it opens as it would
// for the user and the application font decides how much room the texts need.
TEST_P(OptionsDialogFont, OpensWithItsTextsAndRowsWhole)
{
    // The size is set before any widget exists, so that the dialog is laid out with it from the
    // start.
    testsupport::ApplicationFontSize font(GetParam());
    addLongNames();
    EnvironmentOptionsDialog options;
    auto *environment = new EnvironmentPropertyOptionsWidget(
            options.pageParent(), "Environment", &list, QStringLiteral("Environment"), true, 6);
    options.addPage(QStringLiteral("Environment"), environment);
    options.setCurrentPage(QStringLiteral("Environment"));
    options.show();
    // Lets the pending layout and show events run before anything is measured.
    QCoreApplication::processEvents();
    // Comparing with an empty list makes a failure print the faults themselves.
    EXPECT_EQ(testsupport::dialogFaults(&options), QStringList());
    EXPECT_EQ(testsupport::narrowColumns(environment->propertyList()), QStringList());
    testsupport::saveDialogPicture(&options, QStringLiteral("options-") + QString::fromStdString(
                                                     testsupport::fontRowName(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Fonts, OptionsDialogFont, ::testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

// Pairs the button that closes the dialog with the outcome for the edits made while it was open.
struct OptionsCloseCase
{
    const char *name;
    bool cancel;     // else OK
    bool keepsEdits;
};

class OptionsDialogClose : public OptionsDialogShot,
                           public ::testing::WithParamInterface<OptionsCloseCase>
{
};

// Cancel gives every option the value it had when the dialog opened (an
// option back at its default leaves no entry in the settings file); OK keeps
// the edits.
TEST_P(OptionsDialogClose, CancelTakesBackWhatOkKeeps)
{
    addLongNames();
    EnvironmentPropertyValue *folder = values[0].get();
    EnvironmentPropertyValue *updates = values[1].get();
    // Changed before the dialog exists, so the value that Cancel must restore differs from the
    // default. A Cancel that simply reset options to their defaults would fail here.
    folder->setValue(QStringLiteral("/opt/packages"));
    makeDialog();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    folder->setValue(QStringLiteral("/srv/other"));
    updates->setValue(QStringLiteral("No"));
    // Makes sure that the edit did reach the settings; otherwise the missing entry after Cancel
    // would prove nothing.
    ASSERT_TRUE(stored(updates));
    ASSERT_EQ(dialog->buttonCount(), 2);
    dialog->button(GetParam().cancel ? 1 : 0)->click();
    EXPECT_FALSE(dialog->isVisible());
    if (GetParam().keepsEdits) {
        EXPECT_EQ(folder->value(), QStringLiteral("/srv/other"));
        EXPECT_EQ(updates->value(), QStringLiteral("No"));
    } else {
        // The folder returns to /opt/packages, its value at opening. The update check returns to
        // its default Yes, so its entry must be gone as well.
        EXPECT_EQ(folder->value(), QStringLiteral("/opt/packages"));
        EXPECT_EQ(updates->value(), QStringLiteral("Yes"));
        EXPECT_FALSE(stored(updates));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsDialogClose,
                         ::testing::Values(OptionsCloseCase{"cancel", true, false},
                                           OptionsCloseCase{"ok", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });
