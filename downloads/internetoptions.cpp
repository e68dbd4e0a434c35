/*
 * Builds the Internet options from one table: the constructor turns each row into a PropertyClass
 * with its key, page and default, and an EnvironmentPropertyValue on top of it. The header's
 * accessors pick those values by the Option enum, so table and enum must stay in step.
 */
#include "downloads/internetoptions.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

namespace {

struct OptionText
{
    const char *key;
    const char *shortText;
    const char *defaultValue;
    int type;
    bool shown; // on the Internet options page, else internal
};

// Rows follow the order of InternetOptions::Option: proxyPort() reads index 3, the "Proxy Port"
// row. Swapped rows still compile, but accessors then answer for each other's option.
const OptionText optionTexts[] = {
    { "Downloader", "Downloader", "Qt", PropertyClass::Text, true },
    { "Allow Caching", "Allow Caching", "No", PropertyClass::Boolean, true },
    { "Proxy Host", "Proxy Host", "", PropertyClass::Text, true },
    { "Proxy Port", "Proxy Port", "8080", PropertyClass::Integer, true },
    { "Network Log", "Network Log", "No", PropertyClass::Boolean, true },
    { "Download History", "Download History", "", PropertyClass::NoEditor, false },
    { "Download History Size", "Download History Size", "50", PropertyClass::Integer, true },
    { "Release Update URL", "Release Update URL", "", PropertyClass::Text, true },
};

} // namespace

InternetOptions &InternetOptions::instance()
{
    // Never destroyed: downloads may still report while the program ends.
    static InternetOptions *options = new InternetOptions;
    return *options;
}

InternetOptions::InternetOptions()
{
    // Stops the build when a row or an enumerator is added alone; it cannot check their order.
    static_assert(std::size(optionTexts) == OptionCount);
    for (int i = 0; i < OptionCount; ++i) {
        const OptionText &text = optionTexts[i];
        const QString page = text.shown ? QStringLiteral("Internet") : QStringLiteral("(Internal)");
        m_classes[i] = std::make_unique<PropertyClass>(
                QStringLiteral("Environment/Internet/") + QLatin1String(text.key), page,
                QStringLiteral("Internet"), QLatin1String(text.shortText), QString(),
                QLatin1String(text.defaultValue), text.type);
        // The value gets a bare pointer to its class, so the class must be made first.
        m_values[i] = std::make_unique<EnvironmentPropertyValue>(m_classes[i].get(), 0);
    }
}

InternetOptions::~InternetOptions() = default;

void InternetOptions::reset()
{
    for (const auto &value : m_values)
        value->setToDefault();
}
