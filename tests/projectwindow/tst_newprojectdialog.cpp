/*
 * Exercises the new-project dialog on a scratch folder: how a template file becomes entries, how
 * those are listed, searched and given names, and what finishing leaves on disk or in the tree.
 * The fixture writes a file with two templates and parses it in its constructor, and the tests
 * hand that list to the dialogs they build. The finishing tests pick a template, call finish(),
 * with scripted message-box answers where questions come up, and follow the result through the
 * project model. The tests of looks show the dialog, grab it as an image and measure ink within
 * widget rectangles.
 */
#include "common/dialogfit.h"
#include "common/keptfile.h"
#include "common/picturechecks.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "gui/fileselectorcombobox.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanlineedit.h"
#include "project/projectsystem.h"
#include "projectwindow/newprojectdialog.h"
#include "treefixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

class NewProjectDialogTest : public ::testing::Test, public TreeFixture
{
protected:
    // The two templates differ in what they leave out: the first has no category, the second no
    // title and no file. The tests of fallback texts and of double listing depend on these gaps,
    // so an attribute added here changes what they check.
    NewProjectDialogTest()
    {
        env.settings.myProjectsFolder = &projects.value;
        projects.value.setValue(root);
        templates = write(QStringLiteral("packages/board/projectTemplates.xml"),
                          "<templates>"
                          "<project template_name=\"Blink\" title=\"Blink a LED\" vendor=\"Acme\" "
                          "family=\"STM32_EK\" project_name=\"Blink LED\" order=\"1\">"
                          "<file name=\"main.c\"/>"
                          "</project>"
                          "<project template_name=\"Lib\" project_name=\"C++ Library\" "
                          "category=\"Libraries\" vendor=\"Libraries\">"
                          "<properties><property name=\"heap_size\" default_value=\"256\"/>"
                          "</properties></project>"
                          "</templates>");
        entries = NewProjectDialog::readEntries(templates);
    }

    // Counts template rows, which sit one level below the group rows. A template listed under two
    // groups counts twice, and a row under a hidden group is not counted whatever its own flag
    // says.
    static int visibleRows(Q3ListView *list)
    {
        int count = 0;
        for (Q3ListViewItem *group = list->firstChild(); group; group = group->nextSibling())
            for (Q3ListViewItem *row = group->firstChild(); row; row = row->nextSibling())
                count += row->isVisible() && group->isVisible() ? 1 : 0;
        return count;
    }

    testsupport::TestOption projects { QStringLiteral("Environment/My Projects"),
                                       PropertyClass::Text };
    QString templates;
    QList<NewProjectDialog::Entry> entries;
};

TEST_F(NewProjectDialogTest, TemplateFilesGiveTheEntries)
{
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].title, "Blink a LED");
    // The template gives no category, so this is the fallback; the vendor "Acme" does not take its
    // place.
    EXPECT_EQ(entries[0].category, "Generic");
    EXPECT_TRUE(entries[0].propertyNames.isEmpty());
    EXPECT_EQ(entries[1].title, "Lib");
    EXPECT_EQ(entries[1].propertyNames, QStringList({ "heap_size" }));
}

TEST_F(NewProjectDialogTest, NamesAreProposedUntilTheUserTypesOne)
{
    // Blink_LED_1 has to exist and be mapped before the dialog proposes a name, so that number 1
    // is taken. "Blink LED" then becomes Blink_LED with the next number, 2, while "C++ Library"
    // has no rival and becomes Cpp_Library_1.
    ProjectElement *solution = project.newSolution(root + "/s.hvProject", QStringLiteral("S"));
    ProjectHost::addProject(solution, QStringLiteral("Blink_LED_1"));
    project.mapProjects();
    NewProjectDialog dialog(nullptr, entries);
    ASSERT_TRUE(dialog.selectTemplate("Blink"));
    EXPECT_EQ(dialog.nameEdit()->text(), "Blink_LED_2");
    EXPECT_EQ(dialog.location()->text(), root + "/Blink_LED_2");
    ASSERT_TRUE(dialog.selectTemplate("Lib"));
    EXPECT_EQ(dialog.nameEdit()->text(), "Cpp_Library_1");
    // On a Qt line edit setText() does not emit textEdited, which is kept for typing, so the test
    // emits it to play the user. From then on choosing another template leaves the name alone.
    dialog.nameEdit()->setText(QStringLiteral("mine"));
    emit dialog.nameEdit()->textEdited(QStringLiteral("mine"));
    dialog.selectTemplate("Blink");
    EXPECT_EQ(dialog.nameEdit()->text(), "mine");
}

// Blink has the vendor Acme and falls back to the category Generic, which gives two rows; Lib has
// Libraries for both, which gives one. That makes 2 + 1 = 3 rows in three groups.
TEST_F(NewProjectDialogTest, AnEntryWhoseVendorIsNotItsCategoryIsListedTwice)
{
    NewProjectDialog dialog(nullptr, entries);
    EXPECT_EQ(visibleRows(dialog.templateList()), 3);
    QStringList groups;
    for (Q3ListViewItem *group = dialog.templateList()->firstChild(); group;
         group = group->nextSibling())
        groups.append(group->text(0));
    groups.sort();
    EXPECT_EQ(groups, QStringList({ "Acme", "Generic", "Libraries" }));
}

TEST_F(NewProjectDialogTest, EmptyListsSayWhy)
{
    NewProjectDialog dialog(nullptr, entries);
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(visibleRows(dialog.templateList()), 0);
    EXPECT_EQ(dialog.templateList()->emptyMessage(), "No matches");
    // Found through the family "STM32_EK": neither the letter case nor a dash in place of the
    // underscore stops the match. Blink stands in two groups, hence 2 rows.
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("stm32-ek"));
    EXPECT_EQ(visibleRows(dialog.templateList()), 2);
    NewProjectDialog none(nullptr, {});
    EXPECT_EQ(none.templateList()->emptyMessage(), "No packages installed");
}

TEST_F(NewProjectDialogTest, FinishingANewSolutionWritesAndOpensIt)
{
    NewProjectDialog dialog(nullptr, entries);
    dialog.selectTemplate("Blink");
    ScriptedAnswers answers("Yes"); // the new folder is made
    // finish() returns the path of the solution it wrote and has by then asked the host to open
    // it. The host here records the request, so the test loads the file itself further down.
    const QString path = dialog.finish();
    EXPECT_EQ(path, root + "/Blink_LED_1/Blink_LED_1.hvProject");
    EXPECT_EQ(host.solutionsOpened, QStringList({ path }));
    // Loading expands the templated project.
    project.loadSolution(path, nullptr, nullptr, nullptr, false);
    ASSERT_NE(project.solution(), nullptr);
    // Elements of other kinds may come before the project, so the search goes by kind. With no
    // match the pointer ends as null, which the assertion catches before it is used.
    ProjectElement *blink = project.solution()->firstChildElement();
    while (blink && blink->kind != ProjectElement::Project)
        blink = blink->nextSiblingElement();
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->name(), "Blink_LED_1");
    ProjectElement *main = blink->firstChildElement();
    while (main && main->kind != ProjectElement::File)
        main = main->nextSiblingElement();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getFileName(), "main.c");
}

// A new solution over one the user keeps behind a link, with mode 0640 and
// a group of its own: replacing it keeps the link, the mode and the group; on a full disk the old solution stays whole and a box says why.
TEST_F(NewProjectDialogTest, ANewSolutionOverAnOldOneKeepsTheUsersFileAndSaysWhyItFailed)
{
    testsupport::ScratchFileSystem disk(root);
    // The folder the dialog will propose is made a link into the scratch disk, so filling that
    // disk later hits the write of the solution file.
    ASSERT_TRUE(QFile::link(disk.path(), root + "/Blink_LED_1"));
    testsupport::KeptFile old(root + "/Blink_LED_1/Blink_LED_1.hvProject", "old solution\n");
    NewProjectDialog dialog(nullptr, entries);
    dialog.selectTemplate("Blink");
    {
        // The folder is already there, so the one question asked is about the existing file, and a
        // single Yes is enough.
        ScriptedAnswers yes("Yes");
        EXPECT_EQ(dialog.finish(), old.link());
        EXPECT_EQ(yes.headings, QStringList { "File 'Blink_LED_1.hvProject' exists" });
    }
    EXPECT_TRUE(old.keptWith("template_name=\"Blink\""));

    // Taken after the first save, so it holds the new solution rather than "old solution"; the
    // failed second save must leave exactly these bytes.
    const QByteArray before = old.bytes();
    ASSERT_TRUE(disk.fill());
    QStringList messages;
    {
        // Yes answers the overwrite question and OK closes the error box; mid(1) drops the message
        // of the former, leaving the error alone.
        ScriptedAnswers answers(QStringList { "Yes", "OK" });
        EXPECT_TRUE(dialog.finish().isEmpty());
        messages = answers.messages.mid(1);
    }
    disk.empty();
    EXPECT_EQ(old.bytes(), before);
    ASSERT_EQ(messages.size(), 1);
    // The reason depends on how the scratch disk could be set up: a mounted one runs out of space,
    // otherwise the write meets a limit on file size.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    // Both values go in through one arg() call, so a "%2" inside the path would not be taken for a
    // place marker.
    EXPECT_EQ(messages.at(0),
              QStringLiteral("Cannot write %1: %2.").arg(old.link(), reason).toHtmlEscaped());
}

TEST_F(NewProjectDialogTest, AddingToTheSolutionGrowsTheTree)
{
    ProjectElement *solution = project.newSolution(root + "/s.hvProject", QStringLiteral("S"));
    int count = 0;
    window.buildItems(solution, nullptr, nullptr, 0, count);
    NewProjectDialog dialog(nullptr, entries);
    dialog.selectTemplate("Blink");
    dialog.addToSolutionButtonClicked();
    EXPECT_FALSE(dialog.newSolution());
    // Adding to the open solution makes no new solution file, so an empty path is the normal
    // result here, unlike in the full-disk test, where it means failure.
    EXPECT_TRUE(dialog.finish().isEmpty());
    ProjectElement *added = solution->firstChildElement();
    while (added && added->name() != "Blink_LED_1")
        added = added->nextSiblingElement();
    ASSERT_NE(added, nullptr);
    ProjectElement *main = added->firstChildElement();
    while (main && main->kind != ProjectElement::File)
        main = main->nextSiblingElement();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getFileName(), "main.c");
    // Besides the element itself, finish() has to bring the list rows and the solution's map of
    // projects up to date. Nothing is rebuilt in between, so a missed update shows here.
    ASSERT_NE(added->listItem, nullptr);
    EXPECT_EQ(added->listItem->parent(), solution->listItem);
    EXPECT_TRUE(solution->projects.contains("Blink_LED_1"));
}

// The first page as a user sees it: each field's label names it (its
// mnemonic underlined, not a literal "&"), and one way back, not two.
TEST_F(NewProjectDialogTest, LabelsNameTheirFieldsAndOneWayBackShows)
{
    NewProjectDialog dialog(nullptr, entries);
    dialog.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    dialog.resize(700, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("newproject-templates.png"))));

    struct Field
    {
        const char *text;
        QWidget *field;
    };
    const Field fields[] = { { "Name:", dialog.nameEdit() }, { "Location:", dialog.location() } };
    for (const Field &field : fields) {
        QLabel *label = nullptr;
        for (QLabel *candidate : dialog.projectPage()->findChildren<QLabel *>())
            if (QString(candidate->text()).remove(QLatin1Char('&')) == QLatin1String(field.text))
                label = candidate;
        ASSERT_NE(label, nullptr) << field.text;
        // A field may be built of several widgets, so a buddy that lies inside it counts as well.
        EXPECT_TRUE(label->buddy() == field.field || (label->buddy() && field.field->isAncestorOf(label->buddy())))
                << field.text;
        // Drawn as the bare text: a literal '&' would widen the ink by its own width.
        const QRect area = testsupport::rectIn(label, &dialog);
        const QRect ink = testsupport::inkBounds(image, area, image.pixelColor(area.topLeft()));
        const QFontMetrics metrics(label->font());
        ASSERT_FALSE(ink.isEmpty()) << field.text;
        // Half the width of an "&" is the allowance for rounding and overhang; a literal one would
        // add its full width and go over the limit.
        EXPECT_LT(ink.width(), metrics.horizontalAdvance(QLatin1String(field.text))
                                       + metrics.horizontalAdvance(QLatin1Char('&')) / 2)
                << field.text << " is drawn " << ink.width() << " pixels wide";
    }
    EXPECT_EQ(testsupport::cutTexts(&dialog).join(QLatin1Char('|')), QString());

    // One way back: the button row's Back; the header holds the title alone.
    int backs = 0;
    // A button qualifies by being the row's Back or by its object name; the single condition keeps
    // one that meets both from counting twice.
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->isVisible()
            && (button == dialog.backButton()
                || button->objectName() == QLatin1String("wizard-back-no-background")))
            ++backs;
    EXPECT_EQ(backs, 1);
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("wizard-title-label"));
    ASSERT_NE(title, nullptr);
    const QRect titleRect = testsupport::rectIn(title, &dialog);
    const QRect leftOfTitle(0, titleRect.top(), titleRect.left(), titleRect.height());
    EXPECT_EQ(testsupport::inkCount(image, leftOfTitle, image.pixelColor(leftOfTitle.topLeft())), 0);
}

// With no package installed the list says so and offers the package
// manager, whose button leaves the dialog for it.
TEST_F(NewProjectDialogTest, WithoutPackagesTheListSaysSoAndOffersThePackageManager)
{
    NewProjectDialog dialog(nullptr, {});
    dialog.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    dialog.resize(700, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("newproject-no-packages.png"))));

    ZorvanListView *list = dialog.templateList();
    EXPECT_EQ(list->emptyMessage(), QStringLiteral("No packages installed"));
    const QRect viewport = testsupport::rectIn(list->viewport(), &dialog);
    const QRect ink = testsupport::inkBounds(image, viewport, list->palette().color(QPalette::Base));
    ASSERT_FALSE(ink.isEmpty());
    // The ink must be nearly as wide as the whole message on one line, less one average character
    // for the side bearings. A wrapped or cut message would come out narrower.
    EXPECT_GE(ink.width(), list->fontMetrics().horizontalAdvance(list->emptyMessage())
                                   - list->fontMetrics().averageCharWidth());

    auto *install = dialog.projectPage()->findChild<QPushButton *>(QStringLiteral("new-project-install-packages"));
    ASSERT_NE(install, nullptr);
    ASSERT_TRUE(install->isVisible());
    const QRect installRect = testsupport::rectIn(install, &dialog);
    EXPECT_TRUE(image.rect().contains(installRect));
    // The margins keep the button's frame out of the count, and the background is sampled near the
    // top edge at mid-width, above the caption. More than 20 remaining pixels show that a caption
    // is drawn.
    EXPECT_GT(testsupport::inkCount(image, installRect.adjusted(6, 4, -6, -4),
                                    image.pixelColor(installRect.center().x(), installRect.top() + 5), 24),
              20);
    EXPECT_EQ(testsupport::cutTexts(&dialog).join(QLatin1Char('|')), QString());
    install->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_FALSE(dialog.isVisible());

    // With templates the offer is not in the way.
    NewProjectDialog offered(nullptr, entries);
    offered.show();
    auto *hidden = offered.projectPage()->findChild<QPushButton *>(QStringLiteral("new-project-install-packages"));
    EXPECT_TRUE(!hidden || !hidden->isVisible());
}


// The wizard opens whole in the machine's font and in a large one: its
// texts uncut, its lists of templates showing several rows.
class NewProjectDialogFont : public NewProjectDialogTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NewProjectDialogFont, OpensWithItsTextsAndRowsWhole)
{
    // Set before the dialog is built, so its widgets are made and sized with this font.
    testsupport::ApplicationFontSize font(GetParam());
    NewProjectDialog dialog(nullptr, entries);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::dialogFaults(&dialog), QStringList());
    testsupport::saveDialogPicture(&dialog, QStringLiteral("newproject-") + QString::fromStdString(
                                                    testsupport::fontRowName(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Fonts, NewProjectDialogFont,
                         ::testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

} // namespace
