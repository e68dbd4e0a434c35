// Renders the dialogs offscreen into build/artifacts so that their look can
// be checked by eye.
#include "common/picturechecks.h"
#include "common/testsupport.h"
#include "gui/actionlists.h"
#include "gui/checkslider.h"
#include "gui/fileselectorcombobox.h"
#include "gui/linkbutton.h"
#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/listboxtitle.h"
#include "gui/lists/match.h"
#include "gui/lists/qmylistbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/menutitle.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/pagedialog.h"
#include "gui/qundowidget.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvanprogressbar.h"
#include "gui/zorvanslider.h"
#include "gui/zorvantoolbutton.h"
#include "gui/zorvanwizard.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Creates the directory when needed, since QImage::save does not create missing directories and
// would just return false.
QString screenshotsArtifactPath(const QString &name)
{
    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Stands in for the user of a message box: while an object of this class lives, it photographs the
// box it is asked about, records what the checks need and presses a button. The test reads the
// results after popup has returned.
class GrabAndAnswer : public MessageBoxAnswerProvider
{
public:
    explicit GrabAndAnswer(QString path)
        : m_path(std::move(path))
    {
        // Registers itself, so it must be constructed before the box pops up and must outlive it.
        // The destructor resets the provider to null, which keeps later tests from reaching a dead
        // object.
        ZorvanMessageBox::setAnswerProvider(this);
    }
    ~GrabAndAnswer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        // Everything is taken from the box before the click at the end, which answers it. The box
        // may not be used after that, so the results are kept as copies.
        image = box->grab().toImage();
        saved = image.save(m_path);
        cut = testsupport::cutTexts(box);
        // The rectangle is in the box's coordinates, to match pixels of the grabbed image. It
        // stays empty when the heading is hidden, which the tests assert against before sampling.
        if (box->headerLabel()->isVisible())
            headerRect = QRect(box->headerLabel()->mapTo(box, QPoint(0, 0)), box->headerLabel()->size());
        // Presses the button with the highest index. A box without buttons would give index -1
        // here, so a box needs at least one.
        box->button(box->buttonCount() - 1)->click();
    }
    bool saved = false;
    QImage image;
    QStringList cut;
    QRect headerRect;

private:
    QString m_path;
};

} // namespace

TEST(Screenshots, DialogWithHeadingContentAndButtons)
{
    ZorvanDialog dialog;
    dialog.setCaption("Crash Report");
    dialog.createHeader("Send a crash report");
    // The layout is given the main frame as its parent, which installs it there, so the content
    // stays apart from the header and the buttons.
    auto *content = new QVBoxLayout(dialog.mainFrame());
    content->setContentsMargins(20, 20, 20, 20);
    content->addWidget(new QLabel("Describe what you were doing when the program stopped:",
                                  dialog.mainFrame()));
    content->addWidget(new QLineEdit("Building the solution", dialog.mainFrame()));
    content->addStretch(1);
    dialog.createButtons(0x101, 0x202);
    dialog.resize(480, 260);
    dialog.show();
    // grab renders the widget itself, so no window has to be exposed on a screen first.
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(screenshotsArtifactPath("zorvandialog.png")));
    // The header is painted with the dialog-header preset: dark blue at the left.
    const QColor header = image.pixelColor(2, 10);
    // Bounds instead of one exact colour leave room for small changes of shade while still telling
    // dark blue from a grey or white background.
    EXPECT_LT(header.red(), 40);
    EXPECT_GT(header.blue(), 100);
}

TEST(Screenshots, WarningMessageBoxWithShowAgainOption)
{
    // Declared first and so destroyed last, after the property class and the value that are used
    // below it.
    EnvironmentSettings settings;
    PropertyClass cls("Environment/Screenshot/Ask", "(Internal)", "(Internal)", "(Internal)",
                      "(Internal)", "Yes", PropertyClass::Boolean);
    EnvironmentPropertyValue option(&cls, 1);
    // Must exist before popup is called, because its constructor installs the provider that
    // answers the box.
    GrabAndAnswer grab(screenshotsArtifactPath("zorvanmessagebox.png"));
    // The angle brackets test the two ways a text is passed. The heading gets the name as it is,
    // while the message gets it escaped as "report &lt;draft&gt;.txt", so that it is not taken for
    // a tag.
    const QString name = "report <draft>.txt";
    ZorvanMessageBox::popup(ZorvanMessageBox::Warning, nullptr, "Warning",
                            "File '" + name + "' exists",
                            "The file '" + name.toHtmlEscaped()
                                    + "' already exists.\n\nDo you want to replace it?",
                            0x1003, 0x304, 0, &option);
    EXPECT_TRUE(grab.saved);
    // An empty list means that no text in the box was cut off; a failure prints the texts
    // concerned.
    EXPECT_EQ(grab.cut, QStringList());
    // The heading stands on the warning band, warm at its left.
    ASSERT_FALSE(grab.headerRect.isEmpty());
    // Samples two pixels inside the heading's left edge at half its height, so the point follows
    // the heading if the layout moves.
    const QColor band = grab.image.pixelColor(grab.headerRect.left() + 2, grab.headerRect.center().y());
    // Warm means clearly more red than blue: with red at 240, blue must be below 200. The colour's
    // name is printed on failure.
    EXPECT_GT(band.red(), band.blue() + 40) << qPrintable(band.name());
}

TEST(Screenshots, ErrorMessageBox)
{
    GrabAndAnswer grab(screenshotsArtifactPath("zorvanmessagebox-error.png"));
    // This call passes a single button and no option value, so the last button pressed by the
    // provider is also the first.
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, nullptr, "Error", "Can't create directory",
                            "Cannot create directory '/opt/readonly/out'.", 0x101);
    EXPECT_TRUE(grab.saved);
    EXPECT_EQ(grab.cut, QStringList());
    ASSERT_FALSE(grab.headerRect.isEmpty());
    const QColor band = grab.image.pixelColor(grab.headerRect.left() + 2, grab.headerRect.center().y());
    EXPECT_GT(band.red(), band.blue() + 40) << qPrintable(band.name());
}

TEST(Screenshots, ToolButtonsLinksUndoListListBoxAndMenu)
{
    ZorvanDialog panel;
    auto *layout = new QVBoxLayout(panel.mainFrame());
    auto *buttons = new QHBoxLayout;
    auto *normal = new ZorvanToolButton(panel.mainFrame(), "normal", 1, 2);
    normal->setFills(1, 2, "Build");
    auto *checked = new ZorvanToolButton(panel.mainFrame(), "checked", 1, 2);
    checked->setFills(1, 2, "Debug");
    // Checkable has to come first, since a button that is not checkable ignores setChecked.
    checked->setCheckable(true);
    checked->setChecked(true);
    buttons->addWidget(normal);
    buttons->addWidget(checked);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // One solid colour makes the exact comparison below possible: wherever the centre falls in the
    // picture, the pixel is dark green.
    QPixmap marker(16, 16);
    marker.fill(Qt::darkGreen);
    auto *link = new LinkButton(panel.mainFrame(), "Getting started with the first project",
                                Bookmark("/opt/zorvan/doc/start.html"));
    link->setTrailingPixmap(marker);
    // Narrower than the long caption needs, so the button has to make room for the trailing
    // picture beside a shortened text.
    link->setMaximumWidth(220);
    layout->addWidget(link);
    auto *undo = new QUndoWidget(panel.mainFrame(), "Undo");
    for (const char *step : { "Typing", "Delete line", "Paste", "Indent" })
        undo->list()->insertItem(QString::fromLatin1(step));
    // The two newest-looking rows at the top are selected and the step count is set to 2, so that
    // the picture shows a state in which both agree.
    undo->list()->setSelected(0, true);
    undo->list()->setSelected(1, true);
    undo->setStepCount(2);
    layout->addWidget(undo);
    auto *box = new ZorvanListBox(panel.mainFrame());
    auto *title = new ListBoxTitle(box, "Recent files");
    box->insertItem("main.c");
    box->insertItem("startup.s");
    box->setFixedHeight(90);
    layout->addWidget(box);
    panel.resize(320, 420);
    panel.show();
    // Positions of the children are read below, so the window has to be laid out and shown first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    const QImage image = panel.grab().toImage();
    EXPECT_TRUE(image.save(screenshotsArtifactPath("toolbuttons-links-undo-listbox.png")));
    // Maps a point in a child widget to the panel and reads that pixel from the grabbed image.
    // Widget coordinates serve as pixel coordinates here, which holds for a device pixel ratio of
    // 1.
    const auto at = [&](QWidget *w, QPoint p) {
        return image.pixelColor(w->mapTo(&panel, p));
    };
    // The checked button is painted with the other fill.
    EXPECT_NE(at(normal, QPoint(normal->width() / 2, 3)), at(checked, QPoint(checked->width() / 2, 3)));
    // The link's trailing picture is drawn inside the narrowed button.
    EXPECT_EQ(at(link, link->trailingPixmapRect().center()), QColor(Qt::darkGreen));
    // The title row stands on its band, the entries on the base colour.
    QWidget *viewport = box->viewport();
    // The viewport is used because a scrolling list paints its rows there, not on the outer frame.
    // Three pixels from the left at half the title's height lies inside the first row.
    EXPECT_NE(at(viewport, QPoint(3, title->height(box) / 2)), box->palette().color(QPalette::Base));

    ZorvanPopupMenu menu;
    addMenuTitle(&menu, "Build");
    QAction *build = menu.addAction("&Build Project");
    ActionLists::setBadged(build, "&Build Project", "F7");
    menu.addAction("&Clean");
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Badges are switched on while the menu is visible, and the grab follows so that the picture
    // includes them.
    ZorvanPopupMenu::showBadges(true);
    const QImage menuImage = menu.grab().toImage();
    EXPECT_TRUE(menuImage.save(screenshotsArtifactPath("popupmenu-badges.png")));
    // A badge is shown by changing the action's text: the name, the character 0x21E5 and then the
    // key. Hiding the menu has to restore the plain name, or the badge would remain in the
    // action's text.
    EXPECT_EQ(build->text(), QString("&Build Project") + QChar(0x21E5) + "F7");
    menu.hide();
    EXPECT_EQ(build->text(), "&Build Project");
}

namespace {

// Supplies fixed results, so the chooser's picture does not depend on a real symbol search.
class ScreenshotMatcher : public MatchIterator
{
public:
    // Keeps the names that contain the text and marks the first place where it occurs. For "print"
    // these are printf at 0, sprintf at 1 and print_banner at 0, each with a range of length 5,
    // hence the three rows expected later.
    QList<Match> matches(const QString &text) override
    {
        QList<Match> result;
        for (const char *name : { "printf", "sprintf", "print_banner" }) {
            Match match;
            match.text = QString::fromLatin1(name);
            const qsizetype at = match.text.indexOf(text);
            // indexOf gives -1 when the text does not occur, and such a name is left out.
            if (at < 0)
                continue;
            match.ranges.append({ int(at), int(text.size()) });
            if (match.text == "printf")
                match.note = "stdio.h";
            result.append(match);
        }
        return result;
    }
};

// A list row whose second column can be edited in place, with a line edit and a drop-down button
// laid over it.
class ScreenshotRow : public AdornedListViewItem
{
public:
    using AdornedListViewItem::AdornedListViewItem;
    void showAdornments() override
    {
        // The line edit must be created before lineEdit() is used below, and both controls must
        // exist before they are laid out.
        createLineEdit();
        createDropDownButton();
        // Column 1 is the value column, so the editor starts with what the row already shows.
        lineEdit()->setText(text(1));
        layoutAdornments();
    }
};

} // namespace

TEST(Screenshots, EditControlsChooserAdornedRowAndValueControls)
{
    ZorvanDialog panel;
    auto *layout = new QVBoxLayout(panel.mainFrame());
    auto *hinted = new ZorvanLineEdit(panel.mainFrame());
    hinted->setHintText("Search symbols");
    hinted->setProgress(0.5);
    layout->addWidget(hinted);
    auto *badged = new ZorvanLineEdit(panel.mainFrame());
    badged->setText("main");
    badged->setStatusText("3 submatches");
    layout->addWidget(badged);
    auto *combo = new ZorvanComboBox(panel.mainFrame());
    combo->setEmptyText("No targets");
    layout->addWidget(combo);
    auto *chooser = new ChoiceNarrowingWidget(new ScreenshotMatcher, panel.mainFrame());
    // Set before the panel is shown, this makes the chooser ask the matcher for "print", so the
    // picture has a filled list.
    chooser->lineEdit()->setText("print");
    layout->addWidget(chooser);
    auto *view = new ZorvanListView(panel.mainFrame());
    view->addColumn("Property", 120);
    view->addColumn("Value", 160);
    view->setFixedHeight(80);
    auto *row = new ScreenshotRow(view, nullptr);
    row->setText(0, "Optimization");
    row->setText(1, "Level 2");
    layout->addWidget(view);
    auto *slider = new ZorvanSlider(panel.mainFrame());
    slider->slider()->setOrientation(Qt::Horizontal);
    layout->addWidget(slider);
    auto *check = new CheckSlider("Word wrap", panel.mainFrame());
    check->setState(CheckSlider::On);
    layout->addWidget(check);
    auto *bar = new ZorvanProgressBar(panel.mainFrame());
    bar->setProgress(60, 100);
    layout->addWidget(bar);
    panel.resize(360, 560);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Called after the panel is exposed, when the row has its place in the view and the editor can
    // be put over it.
    view->updateAdornments(row);
    // Index 2 is "Level 2", the value that the row already holds.
    row->openListBox({ "None", "Level 1", "Level 2", "Level 3" }, 2);

    const QImage image = panel.grab().toImage();
    EXPECT_TRUE(image.save(screenshotsArtifactPath("editcontrols-chooser-valuecontrols.png")));
    // The drop-down list is grabbed on its own and saved as a second picture.
    const QImage popup = row->listBox()->grab().toImage();
    EXPECT_TRUE(popup.save(screenshotsArtifactPath("adornedrow-dropdown.png")));
    // The badge and the bar's filled part are painted, not left on the base colour.
    const QRect badge = badged->statusRect();
    ASSERT_FALSE(badge.isNull());
    // The point lies a third of the badge's height below its centre, away from the middle of the
    // text. With a height of 18 that is 6 pixels down. It should show the badge's background.
    EXPECT_NE(image.pixelColor(badged->mapTo(&panel, badge.center() + QPoint(0, badge.height() / 3))),
              badged->palette().color(QPalette::Base));
    // The bar stands at 60 of 100. A quarter of the width is 25 percent and lies in the filled
    // part, while seven eighths is 87.5 percent and lies beyond it, so the two colours must
    // differ.
    EXPECT_NE(image.pixelColor(bar->mapTo(&panel, QPoint(bar->width() / 4, bar->height() / 2))),
              image.pixelColor(bar->mapTo(&panel, QPoint(bar->width() * 7 / 8, bar->height() / 2))));
    EXPECT_EQ(chooser->listBox()->count(), 3);
    // Closes the drop-down list before the panel and its row are destroyed at the end of the test.
    row->closeListBox();
}

TEST(Screenshots, WizardPageDialogPropertiesAndFileSelector)
{
    EnvironmentSettings settings;
    ZorvanWizard wizard(nullptr, "wizard", false, nullptr, QSize(480, 320));
    // Pages are created as children of pageParent(), so Qt's parent ownership deletes them and no
    // separate cleanup is needed.
    wizard.addPage(new QLabel("Choose the board to start from.", wizard.pageParent()),
                   "Board");
    wizard.addPage(new QLabel("Name the project.", wizard.pageParent()), "Project");
    wizard.resize(480, 320);
    wizard.show();
    const QImage wizardImage = wizard.grab().toImage();
    EXPECT_TRUE(wizardImage.save(screenshotsArtifactPath("wizard.png")));
    EXPECT_EQ(testsupport::cutTexts(&wizard), QStringList());

    PageDialog pages(nullptr, "pages", 1, false, true, nullptr, QSize(480, 320));
    pages.createHeader("Options");
    pages.addPage("General", new QLabel("General options", pages.pageParent()));
    pages.addPage("Editor", new QLabel("Editor options", pages.pageParent()));
    // Chooses the page explicitly, so the picture does not depend on which page is current after
    // adding.
    pages.setCurrentPage("General");
    pages.resize(480, 320);
    pages.show();
    const QImage pagesImage = pages.grab().toImage();
    EXPECT_TRUE(pagesImage.save(screenshotsArtifactPath("pagedialog.png")));
    EXPECT_EQ(testsupport::cutTexts(&pages), QStringList());
    // The header is painted with the dialog-header preset: dark blue at the left.
    const QColor pagesHeader = pagesImage.pixelColor(2, 10);
    EXPECT_LT(pagesHeader.red(), 40);
    EXPECT_GT(pagesHeader.blue(), 100);

    PropertyClass colour("Test/Shot/Colour", QString(), "Colours", "Text colour", QString(),
                         QString(), PropertyClass::Text);
    PropertyClass font("Test/Shot/Font", QString(), "Fonts", "Text font", QString(), QString(),
                       PropertyClass::Text);
    // The values point to the two property classes above, which therefore have to outlive them.
    // Declaring the classes first ensures that, as locals are destroyed in reverse order.
    EnvironmentPropertyValue colourValue(&colour, 1);
    EnvironmentPropertyValue fontValue(&font, 1);
    SimplePropertiesDialog properties("Window settings", nullptr, {&colourValue, &fontValue});
    properties.show();
    EXPECT_TRUE(properties.grab().save(screenshotsArtifactPath("simplepropertiesdialog.png")));
    EXPECT_EQ(testsupport::cutTexts(&properties), QStringList());
    // The lists inside the dialog are found by type, because the dialog builds them itself. No
    // column may be too narrow for its contents.
    for (const Q3ListView *list : properties.findChildren<Q3ListView *>())
        EXPECT_EQ(testsupport::narrowColumns(list), QStringList());

    // A directory of its own gives the list known names. It is removed with its files when the
    // test ends.
    QTemporaryDir dir;
    for (const char *name : {"main.c", "main.h", "Makefile", "notes.txt"}) {
        // Opening for writing is enough to create an empty file, and the destructor closes it at
        // the end of each round.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FileSelectorComboBox selector(0);
    selector.resize(360, 24);
    selector.show();
    // The path ends in a slash, so nothing is typed after the directory and its entries are listed
    // without a name to narrow them.
    selector.lineEdit()->setText(dir.path() + "/");
    // Setting the text must already have opened the list; without it the checks below would have
    // nothing to measure.
    ASSERT_TRUE(selector.listBox()->isVisible());
    EXPECT_TRUE(selector.grab().save(screenshotsArtifactPath("fileselector.png")));
    const QImage listImage = selector.listBox()->grab().toImage();
    EXPECT_TRUE(listImage.save(screenshotsArtifactPath("fileselector-list.png")));
    // Every entry's name fits the list's width.
    Q3ListBox *list = selector.listBox();
    const QFontMetrics metrics(list->font());
    // At least the four created files must be listed, which also keeps the loop from passing on an
    // empty list. More entries are allowed.
    ASSERT_GE(list->count(), 4);
    for (int i = 0; i < int(list->count()); ++i)
        EXPECT_LE(metrics.horizontalAdvance(list->text(i)), list->viewport()->width()) << qPrintable(list->text(i));
}
