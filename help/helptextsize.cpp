/*
 * Looks up the text size option in the environment settings, falls back to one of its own, and
 * maps a size to a zoom factor.
 */
#include "help/helptextsize.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <array>
#include <memory>

QString helpTextSizeKey()
{
    return QStringLiteral("Environment/Web Browser/Text Size");
}

EnvironmentPropertyValue *helpTextSizeOption()
{
    if (environmentSettings)
        if (auto *option = dynamic_cast<EnvironmentPropertyValue *>(
                    environmentSettings->option(helpTextSizeKey())))
            return option;
    // Built once, but the settings are asked first on each call, so an option registered later
    // takes over.
    static const std::unique_ptr<PropertyClass> optionClass = std::make_unique<PropertyClass>(
            helpTextSizeKey(), EnvironmentSettings::environmentPageName(), QStringLiteral("Web Browser"),
            QStringLiteral("Text Size"),
            QStringLiteral("The size of the text of help and web pages, 0 smallest to 4 largest."),
            QStringLiteral("2"), PropertyClass::Integer);
    static const std::unique_ptr<EnvironmentPropertyValue> option =
            std::make_unique<EnvironmentPropertyValue>(optionClass.get(), 0);
    return option.get();
}

double helpTextSizeFactor(int size)
{
    static constexpr std::array<double, 5> factors = { 0.5, 0.75, 1.0, 1.5, 2.0 };
    // A size outside 0 to 4, such as the -1 HelpView passes for an unreadable value, gives 1.0.
    return size >= 0 && size < int(factors.size()) ? factors[size_t(size)] : 1.0;
}
