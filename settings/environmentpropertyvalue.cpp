#include "settings/environmentpropertyvalue.h"

#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QAction>
#include <QActionGroup>

EnvironmentPropertyValue::EnvironmentPropertyValue(PropertyClass *propertyClass, int scope)
    : PropertyValue(propertyClass)
    , m_scope(scope == 0 ? 0 : 1)
{
    // Options without a page (or marked internal) exist and are stored but
    // appear on no options page.
    const QString page = propertyClass ? propertyClass->page() : QString();
    if (!environmentSettings)
        return;
    environmentSettings->trackOption(this);
    if (!page.isEmpty() && page != QLatin1String("(Internal)"))
        environmentSettings->addPropertyValue(page, this);
}

EnvironmentPropertyValue::~EnvironmentPropertyValue()
{
    if (environmentSettings)
        environmentSettings->removePropertyValue(this);
}

PropertyValue *EnvironmentPropertyValue::clone() const
{
    return const_cast<EnvironmentPropertyValue *>(this);
}

QString EnvironmentPropertyValue::value() const
{
    if (!m_loaded) {
        m_loaded = true;
        const PropertyClass *cls = propertyClass();
        const QString defaultText = cls ? cls->defaultValue() : QString();
        // Without environment settings (a program that has none, such as the
        // crash reporter) the option lives only in this object.
        if (environmentSettings && cls)
            m_cachedText = environmentSettings->storedValue(m_scope, cls->name(), defaultText);
        else
            m_cachedText = defaultText;
    }
    return m_cachedText;
}

void EnvironmentPropertyValue::setValue(const QString &text)
{
    if (text == value())
        return;
    m_cachedText = text;
    if (QActionGroup *group = existingAction()) {
        const QList<QAction *> choices = group->actions();
        const auto it = std::find_if(choices.cbegin(), choices.cend(),
                                     [&](const QAction *a) { return a->text() == text; });
        if (it != choices.cend())
            (*it)->setChecked(true);
    }

    const PropertyClass *cls = propertyClass();
    if (!cls)
        return;
    if (environmentSettings) {
        // A stored entry exists only for values that differ from the default.
        if (text == cls->defaultValue())
            environmentSettings->removeStoredValue(m_scope, cls->name());
        else
            environmentSettings->setStoredValue(m_scope, cls->name(), text);
        emit environmentSettings->settingChanged(cls->name());
    }
    emit changed(this);
}
