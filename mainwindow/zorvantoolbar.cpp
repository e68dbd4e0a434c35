#include "mainwindow/zorvantoolbar.h"

#include "mainwindow/zorvanwindow.h"
#include "project/environmentpropertyvalue.h"
#include "project/propertyclass.h"

struct ZorvanToolBar::Record
{
    std::unique_ptr<PropertyClass> propertyClass;
    std::unique_ptr<EnvironmentPropertyValue> value;
};

ZorvanToolBar::ZorvanToolBar(const QString &caption, QWidget *parent, const char *name)
    : QToolBar(caption, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    connect(this, &QToolBar::visibilityChanged, this, &ZorvanToolBar::toolbarVisibilityChanged);
}

ZorvanToolBar::~ZorvanToolBar() = default;

EnvironmentPropertyValue *ZorvanToolBar::perspectiveVisibility(const QString &perspective,
                                                               bool defaultShown)
{
    std::unique_ptr<Record> &record = m_records[perspective];
    if (!record) {
        const QString caption = windowTitle();
        record = std::make_unique<Record>();
        record->propertyClass = std::make_unique<PropertyClass>(
                QStringLiteral("Environment/%1 Toolbar/Perspectives/%2/Show").arg(caption, perspective),
                QString(), QStringLiteral("Perspective Settings"),
                QStringLiteral("Show ") + caption + QStringLiteral(" Toolbar"),
                QStringLiteral("Show or hide the %1 toolbar in the %2 perspective")
                        .arg(caption, perspective),
                PropertyClass::BooleanDefault(defaultShown), 0);
        record->propertyClass->normaliseGroup();
        record->value = std::make_unique<EnvironmentPropertyValue>(record->propertyClass.get(), 1);
    }
    return record->value.get();
}

void ZorvanToolBar::setStretchableWidget(QWidget *widget)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    widget->setSizePolicy(policy);
}

void ZorvanToolBar::toolbarVisibilityChanged(bool visible)
{
    // Without a perspective there is nothing to remember the choice in.
    if (s_muted || !mainWindow || mainWindow->perspective().isEmpty())
        return;
    perspectiveVisibility(mainWindow->perspective(), false)->setValue(visible);
}

void ZorvanToolBar::toggleVisible()
{
    setVisible(isHidden());
}

ToolBarDecoration::ToolBarDecoration(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(3);
}
