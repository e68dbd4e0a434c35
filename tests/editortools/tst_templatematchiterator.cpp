/*
 * Checks rows made from template names and their descriptions. The fixture maps names to XML
 * elements and hands the iterator pointers to that table and to the list of offered names; the
 * filter is matched against the joined text, description included.
 */
#include "editortools/templatematchiterator.h"

#include "foundation/punctuationprovider.h"
#include "foundation/xml/xmlelement.h"

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using TemplatematchiteratorRanges = QList<QPair<int, int>>;

class TemplateMatchIteratorTest : public ::testing::Test
{
protected:
    TemplateMatchIteratorTest()
    {
        blinky.setAttribute("description", "LED demo");
        usb.setAttribute("description", "USB device");
        table = { { "blinky", &blinky }, { "usb", &usb } };
        // The provider is a shared instance, so the destructor turns typographic dashes back on
        // for later tests.
        PunctuationProvider::instance().setTypographic(false);
    }
    ~TemplateMatchIteratorTest() override { PunctuationProvider::instance().setTypographic(true); }

    XMLElement blinky { "template" };
    XMLElement usb { "template" };
    TemplateMatchIterator::Table table;
    QStringList names { "usb", "blinky", "console" };
    TemplateMatchIterator iterator { &table, &names };
};

} // namespace

TEST_F(TemplateMatchIteratorTest, DescriptionIsShownAfterADashAndSearched)
{
    const QList<Match> led = iterator.matches("led");
    ASSERT_EQ(led.size(), 1);
    EXPECT_EQ(led[0].text, "blinky -- LED demo");
    EXPECT_EQ(led[0].name, "blinky");
    // "blinky" takes 6 characters and " -- " four more, so LED starts at 10.
    EXPECT_EQ(led[0].ranges, (TemplatematchiteratorRanges{ { 10, 3 } }));
}

TEST_F(TemplateMatchIteratorTest, EmptyFilterKeepsTheOfferedOrderAndAMissingTemplateHasNoDescription)
{
    const QList<Match> all = iterator.matches("");
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].text, "usb -- USB device");
    EXPECT_EQ(all[1].text, "blinky -- LED demo");
    EXPECT_EQ(all[2].text, "console -- ");
    for (const Match &match : all)
        EXPECT_EQ(match.ranges, (TemplatematchiteratorRanges{ { 0, 0 } }));

    // Switching after the iterator was built still takes effect, because the dash is chosen when
    // matches runs.
    PunctuationProvider::instance().setTypographic(true);
    EXPECT_EQ(iterator.matches("usb")[0].text, QStringLiteral("usb \u2014 USB device"));
}
