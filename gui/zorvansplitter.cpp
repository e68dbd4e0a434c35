/*
 * Stores the pane sizes as comma-separated text in an option named after the window, the splitter
 * and, when keyed, the key. An unkeyed splitter loads them when shown and saves them on
 * destruction; a keyed one leaves both to its owner. Option objects are built on first use and
 * kept per key, so loading and saving a key share one value.
 */
#include "gui/zorvansplitter.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QEvent>

#include <algorithm>

struct ZorvanSplitter::State
{
    // The value is built on a bare pointer to the property class, so it must go first; members are
    // destroyed in reverse order, which makes this order matter.
    std::unique_ptr<PropertyClass> propertyClass;
    std::unique_ptr<EnvironmentPropertyValue> value;
};

namespace {

// A text holds a state only when some size in it is positive: a splitter
// that never got its geometry stores zeros, and restoring them would
// collapse every pane.
QList<int> parseSizes(const QString &text)
{
    QList<int> sizes;
    bool anyPositive = false;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok, 10);
        // An unreadable size becomes 0 and keeps its place, so the later panes still get their own
        // sizes: "120,x,300" gives 120, 0, 300, while "0,0" gives an empty list.
        sizes << (ok ? size : 0);
        anyPositive = anyPositive || (ok && size > 0);
    }
    return anyPositive ? sizes : QList<int>();
}

QWidget *stateWindow(const QWidget *splitter)
{
    // Climbs from the parent to the nearest dialog or HUD, or else to the topmost widget; null
    // when the splitter has no parent.
    QWidget *window = splitter->parentWidget();
    while (window && !window->inherits("QDialog") && !window->inherits("HUD")
           && window->parentWidget())
        window = window->parentWidget();
    return window;
}

} // namespace

ZorvanSplitter::ZorvanSplitter(QWidget *parent, const char *name, Qt::Orientation orientation)
    : QSplitter(orientation, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

ZorvanSplitter::~ZorvanSplitter()
{
    if (!m_keyed)
        saveState();
}

QString ZorvanSplitter::stateName(const QString &key) const
{
    const QWidget *window = stateWindow(this);
    const QString windowName = window ? window->objectName() : QString();
    if (m_keyed)
        return QStringLiteral("Environment/%1/Splitters/%2/%3")
                .arg(windowName, objectName(), key);
    return QStringLiteral("Environment/%1/Splitters/%2").arg(windowName, objectName());
}

EnvironmentPropertyValue *ZorvanSplitter::stateValue(const QString &key)
{
    auto &state = m_states[key];
    // Looking up a new key inserts an empty entry, filled here once. The option name is fixed at
    // that moment, so the object names and the keyed flag must be set before the first load or
    // save.
    if (!state) {
        state = std::make_unique<State>();
        state->propertyClass = std::make_unique<PropertyClass>(
                stateName(key), QString(), QString(), QString(), QString(), QString(),
                PropertyClass::Text);
        state->propertyClass->normaliseGroup();
        state->value = std::make_unique<EnvironmentPropertyValue>(state->propertyClass.get(), 1);
    }
    return state->value.get();
}

void ZorvanSplitter::saveState(const QString &key)
{
    const QList<int> current = sizes();
    // Before the first layout every size is 0; keep what is stored.
    if (std::all_of(current.begin(), current.end(), [](int size) { return size == 0; }))
        return;
    QStringList parts;
    for (int size : current)
        parts << QString::number(size);
    stateValue(key)->setValue(parts.join(QLatin1Char(',')));
}

void ZorvanSplitter::loadState(const QString &key)
{
    // Stored sizes win over the default fractions; with neither, the panes stay as the layout made
    // them.
    const QList<int> stored = parseSizes(stateValue(key)->value());
    if (!stored.isEmpty()) {
        setSizes(stored);
        return;
    }
    if (!m_defaultFractions.isEmpty())
        setSizes(sizesFromFractions());
}

QList<int> ZorvanSplitter::sizesFromFractions() const
{
    // A splitter 799 wide has an extent of 800, so fractions of 0.25 and 0.75 give 200 and 600;
    // the conversion to int cuts any remainder.
    const float extent = float((orientation() == Qt::Vertical ? height() : width()) + 1);
    QList<int> sizes;
    for (float fraction : m_defaultFractions)
        sizes << int(extent * fraction);
    return sizes;
}

bool ZorvanSplitter::event(QEvent *event)
{
    if (event->type() == QEvent::ShowToParent && !m_keyed) {
        loadState();
    } else if (event->type() == QEvent::LayoutRequest && isVisible()) {
        bool anyVisible = false;
        // isVisibleTo asks whether a pane itself is hidden, whatever its ancestors are. A splitter
        // without panes also counts as all hidden.
        for (int i = 0; i < count() && !anyVisible; ++i)
            anyVisible = widget(i)->isVisibleTo(this);
        if (!anyVisible) {
            // Sent before hiding, so a directly connected slot still finds the splitter visible.
            // Nothing here shows it again.
            emit allWidgetsHidden();
            hide();
        }
    }
    return QSplitter::event(event);
}
