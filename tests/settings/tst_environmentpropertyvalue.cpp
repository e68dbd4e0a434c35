/*
 * Checks option values that hold their contents as text and read it back as rectangles, Booleans
 * or choices. While an EnvironmentSettings object exists, values with the same name and scope
 * share one stored text, and both the settings and the value signal a change; without it a value
 * keeps its own text. Text equal to the class default is not stored, so the default of the reading
 * class applies. The later tests cover registration of options, saving to a settings file and the
 * messages given for misuse.
 */
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include "common/debugprintcapture.h"
#include "foundation/debugprint.h"
#include "foundation/xml/settingsfile.h"

#include <QFile>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class EnvironmentPropertyValueTest : public ::testing::Test
{
protected:
    // As a fixture member it is built before the test body and destroyed after it, so it outlives
    // the values that the body creates as locals.
    EnvironmentSettings settings;
};

// Makes a class for an option that has no page: "(Internal)" fills all four descriptive texts, and
// values of such a class are not registered with the settings. The caller owns the result, which
// is why the tests put it in a unique_ptr.
PropertyClass *internalClass(const char *name, int type = PropertyClass::Text,
                             const QString &defaultValue = QString())
{
    const QString internal = QStringLiteral("(Internal)");
    return new PropertyClass(QString::fromUtf8(name), internal, internal, internal, internal,
                             defaultValue, type);
}

} // namespace

TEST_F(EnvironmentPropertyValueTest, ValuesOfOneNameShareTheStoredText)
{
    std::unique_ptr<PropertyClass> cls(internalClass("Environment/Find/Geometry"));
    EnvironmentPropertyValue writer(cls.get(), 1);
    EXPECT_TRUE(writer.toString().isEmpty());

    QSignalSpy settingSpy(&settings, &EnvironmentSettings::settingChanged);
    QSignalSpy changedSpy(&writer, &EnvironmentPropertyValue::changed);
    writer.setValue(QRect(10, 20, 300, 200));
    // A rectangle is stored as x, y, width and height, not as two corners: QRect(10, 20, 300, 200)
    // gives "10,20,300,200".
    EXPECT_EQ(writer.toString(), "10,20,300,200");
    ASSERT_EQ(settingSpy.count(), 1);
    EXPECT_EQ(settingSpy.at(0).at(0).toString(), "Environment/Find/Geometry");
    EXPECT_EQ(changedSpy.count(), 1);

    // The same text again changes nothing and says nothing.
    writer.setValue(QStringLiteral("10,20,300,200"));
    EXPECT_EQ(settingSpy.count(), 1);
    EXPECT_EQ(changedSpy.count(), 1);

    // This value is built after the write and has never been set itself, so what it reads can only
    // come from the shared store for that name and scope.
    EnvironmentPropertyValue reader(cls.get(), 1);
    EXPECT_EQ(reader.toRect(), QRect(10, 20, 300, 200));
    // The other scope is another store.
    EnvironmentPropertyValue otherScope(cls.get(), 0);
    EXPECT_TRUE(otherScope.toString().isEmpty());
}

TEST_F(EnvironmentPropertyValueTest, DefaultTextRemovesTheStoredEntry)
{
    std::unique_ptr<PropertyClass> cls(internalClass("Environment/X/Width", PropertyClass::Text, "7"));
    EnvironmentPropertyValue value(cls.get(), 1);
    EXPECT_EQ(value.toString(), "7");
    value.setValue(QStringLiteral("9"));
    // A temporary value of the same name reads "9", which shows that the text is in the store and
    // not just inside the first value.
    EXPECT_EQ(EnvironmentPropertyValue(cls.get(), 1).toString(), "9");
    value.setValue(QStringLiteral("7"));
    // Shares the name but not the default, which makes it a probe: reading "7" here would mean
    // that the entry had been stored instead of removed.
    std::unique_ptr<PropertyClass> otherDefault(
            internalClass("Environment/X/Width", PropertyClass::Text, "5"));
    // Nothing stored any more, so a class with another default reads that.
    EXPECT_EQ(EnvironmentPropertyValue(otherDefault.get(), 1).toString(), "5");
}

struct RectCase
{
    const char *name;
    const char *text;
    QRect expected;
};

class ToRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(ToRect, ParsesFourDecimalIntegers)
{
    EnvironmentSettings settings;
    std::unique_ptr<PropertyClass> cls(internalClass("Environment/R/Geometry"));
    EnvironmentPropertyValue value(cls.get(), 1);
    // The null row leaves the value untouched, so toRect has to cope with the empty default text.
    if (GetParam().text)
        value.setValue(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(value.toRect(), GetParam().expected);
}

// Exactly four base-ten integers are accepted; anything else gives a null QRect and not a partly
// filled one. "0x10" is refused, not read as 16.
INSTANTIATE_TEST_SUITE_P(
    Table, ToRect,
    ::testing::Values(RectCase{"four_parts", "1,2,3,4", QRect(1, 2, 3, 4)},
                      RectCase{"negative_position", "-5,-6,100,50", QRect(-5, -6, 100, 50)},
                      RectCase{"null_text", nullptr, QRect()},
                      RectCase{"three_parts", "1,2,3", QRect()},
                      RectCase{"five_parts", "1,2,3,4,5", QRect()},
                      RectCase{"not_a_number", "1,2,x,4", QRect()},
                      RectCase{"hexadecimal_is_not_decimal", "1,2,0x10,4", QRect()}),
    [](const auto &info) { return std::string(info.param.name); });

struct BoolCase
{
    const char *name;
    const char *text;
    const char *defaultValue;
    bool expected;
};

class ToBool : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ToBool, ReadsTrueWordsAndTheSecondChoice)
{
    EnvironmentSettings settings;
    std::unique_ptr<PropertyClass> cls(
            internalClass("Environment/B", PropertyClass::Boolean, GetParam().defaultValue));
    EnvironmentPropertyValue value(cls.get(), 1);
    value.setValue(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(value.toBool(), GetParam().expected);
}

// "Yes", "true" and "1" read as true, with letter case ignored for the words. Empty text takes its
// answer from the default, so the same empty text is true with the default "Yes" and false with
// "No".
INSTANTIATE_TEST_SUITE_P(
    Table, ToBool,
    ::testing::Values(BoolCase{"yes_choice", "Yes", "No", true},
                      BoolCase{"no_choice", "No", "Yes", false},
                      BoolCase{"true_any_case", "TRUE", "No", true},
                      BoolCase{"yes_lower", "yes", "No", true},
                      BoolCase{"one", "1", "No", true},
                      BoolCase{"zero", "0", "Yes", false},
                      BoolCase{"empty_reads_default_yes", "", "Yes", true},
                      BoolCase{"empty_reads_default_no", "", "No", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EnvironmentPropertyValueTest, SetIntStoresTheChoiceAndRejectsTheRest)
{
    std::unique_ptr<PropertyClass> boolean(internalClass("Environment/Ask", PropertyClass::Boolean, "Yes"));
    EnvironmentPropertyValue option(boolean.get(), 1);
    // For a Boolean class the integer is an index into its choices, 0 for "No" and 1 for "Yes",
    // and the chosen word is what gets stored.
    option.setValue(0);
    EXPECT_EQ(option.toString(), "No");
    EXPECT_FALSE(option.toBool());
    option.setValue(1);
    EXPECT_EQ(option.toString(), "Yes");
    EXPECT_TRUE(option.toBool());
    option.setValue(2); // outside the choices: warned about, stores a null text
    // toString gives the null text itself here and does not fall back to the default "Yes", unlike
    // toBool on an empty text.
    EXPECT_TRUE(option.toString().isNull());

    std::unique_ptr<PropertyClass> text(internalClass("Environment/Name"));
    EnvironmentPropertyValue name(text.get(), 1);
    name.setValue(QStringLiteral("abc"));
    name.setValue(1); // not a number class: warned about and ignored
    EXPECT_EQ(name.toString(), "abc");
}

TEST_F(EnvironmentPropertyValueTest, OnlyOptionsWithAPageAreRegistered)
{
    std::unique_ptr<PropertyClass> internal(internalClass("Environment/Hidden"));
    // Declared outside the inner block so that the class outlives the value pointing to it. Its
    // page, "Text Editor", is the key used for pageOptions below.
    PropertyClass shown("Environment/Shown", "Text Editor", "Editor Options", "Shown", {}, {},
                        PropertyClass::Text);
    {
        EnvironmentPropertyValue hidden(internal.get(), 1);
        EnvironmentPropertyValue visible(&shown, 1);
        EXPECT_EQ(settings.option("Environment/Hidden"), nullptr);
        EXPECT_EQ(settings.option("Environment/Shown"), &visible);
        EXPECT_EQ(settings.pageOptions("Text Editor").size(), 1);
    }
    // Destroying the value has to take it out of the settings, or option() would hand out a
    // pointer to a dead object.
    EXPECT_EQ(settings.option("Environment/Shown"), nullptr);
}

TEST(EnvironmentPropertyValueWithoutSettings, KeepsItsTextInItself)
{
    // The settings pointer is global, so an EnvironmentSettings left alive by another test would
    // make this one use the store instead of the value's own text.
    ASSERT_EQ(environmentSettings, nullptr);
    std::unique_ptr<PropertyClass> cls(internalClass("Environment/Lonely", PropertyClass::Text, "d"));
    EnvironmentPropertyValue value(cls.get(), 1);
    EXPECT_EQ(value.toString(), "d");
    value.setValue(QStringLiteral("e"));
    EXPECT_EQ(value.toString(), "e");
}

TEST_F(EnvironmentPropertyValueTest, StoresGoToTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("environment.xml");
    {
        SettingsFile store(path);
        // The second store serves scope 1, the scope of the value below; scope 0 has no file here.
        settings.setStores(nullptr, &store);
        std::unique_ptr<PropertyClass> cls(internalClass("Environment/Kept/Geometry"));
        EnvironmentPropertyValue value(cls.get(), 1);
        value.setValue(QRect(1, 2, 3, 4));
        store.save();
        // The settings object lives longer than this block, so it must let go of the store before
        // the store is destroyed.
        settings.setStores(nullptr, nullptr);
    }
    SettingsFile reread(path);
    // A separate SettingsFile reads the path again, so the text has to come from the disk and not
    // from the memory of the first one.
    reread.reload();
    EXPECT_EQ(reread.value("Environment/Kept/Geometry"), "1,2,3,4");
}

namespace {

struct DiagnosticCase
{
    const char *name;
    quint32 flags;
    int misuse; // 0 enumeration index outside, 1 index on a text, 2 null option, 3 bool on a text
    const char *expected;
};

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase>
{
protected:
    EnvironmentSettings settings;
};

} // namespace

TEST_P(Diagnostics, MisusesAreToldThroughTheDebugPrintWhenTheirCategoryIsOn)
{
    const DiagnosticCase &row = GetParam();
    // The capture is set up before any misuse so that the flags of the row are in force when the
    // message is printed.
    DebugPrintCapture capture(row.flags);
    std::unique_ptr<PropertyClass> boolean(internalClass("Environment/Ask", PropertyClass::Boolean, "Yes"));
    std::unique_ptr<PropertyClass> text(internalClass("Environment/Name"));
    EnvironmentPropertyValue option(boolean.get(), 1);
    EnvironmentPropertyValue name(text.get(), 1);
    switch (row.misuse) {
    case 0:
        option.setValue(5);
        break;
    case 1:
        name.setValue(1);
        break;
    case 3:
        // Two messages are expected: the non-Boolean warning, then the same non-integer warning
        // that setValue(1) gives on a text.
        name.setValue(true);
        break;
    default:
        settings.addPropertyValue(QStringLiteral("Text Editor"), nullptr);
        break;
    }
    EXPECT_EQ(capture.output(), QByteArray(row.expected));
    // A null option must not be added to the page. The other rows leave the page empty as well,
    // because their classes are internal.
    EXPECT_TRUE(settings.pageOptions(QStringLiteral("Text Editor")).isEmpty());
}

// Categories are filtered separately, not by severity: with only Errors on, the enumeration
// warning stays quiet, and with only Warnings on, the null option error does. The expected text
// includes the prefix and the line ends, so it must match the output byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Diagnostics,
    ::testing::Values(
        DiagnosticCase{"enumeration_outside_warned", DebugPrint::Warnings, 0,
                       "warning: PropertyValue::setValue(int): Setting an enumeration to a value "
                       "which isn't in its enumerates\nwarning: --- setting Environment/Ask to 5\n"},
        DiagnosticCase{"enumeration_outside_quiet", DebugPrint::Errors, 0, ""},
        DiagnosticCase{"non_integer_warned", DebugPrint::Warnings, 1,
                       "warning: PropertyValue::setValue(int): Setting a non-integer property\n"},
        DiagnosticCase{"non_integer_quiet", 0, 1, ""},
        DiagnosticCase{"non_boolean_warned", DebugPrint::Warnings, 3,
                       "warning: PropertyValue::setValue(int): Setting a non-Boolean property\n"
                       "warning: PropertyValue::setValue(int): Setting a non-integer property\n"},
        DiagnosticCase{"null_option_error", DebugPrint::Errors, 2,
                       "error: Bad property value in PropertyValueList::appendUnique\n"},
        DiagnosticCase{"null_option_quiet", DebugPrint::Warnings, 2, ""}),
    [](const auto &info) { return std::string(info.param.name); });
