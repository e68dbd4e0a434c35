/*
 * Keeps a map from ids to shortcuts and reports each activation with its id. Replacing, removing
 * and clearing all drop the map entry and pass the shortcut to retire, which disables it now and
 * deletes it later.
 */
#include "gui/qt3/q3accel.h"

#include <QShortcut>
#include <QWidget>

Q3Accel::Q3Accel(QWidget *parent, const char *name)
    : QObject(parent)
    , m_widget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

Q3Accel::~Q3Accel() = default;

void Q3Accel::retire(QShortcut *shortcut)
{
    // Removal may happen inside the shortcut's own activation; it stops
    // answering at once and goes when control is back in the event loop.
    shortcut->setEnabled(false);
    shortcut->deleteLater();
}

int Q3Accel::insertItem(const QKeySequence &key, int id)
{
    // Automatic ids count down from -2, so -1 stays free to mean "pick one".
    if (id == -1)
        id = m_nextAutomaticId--;
    // The old shortcut must go first: left enabled beside a new one with the same key, it would
    // make that key ambiguous.
    removeItem(id);
    auto *shortcut = new QShortcut(key, m_widget);
    // Qt 3 accelerators answer anywhere in the widget's window.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id] { emit activated(id); });
    m_items.insert(id, shortcut);
    return id;
}

void Q3Accel::removeItem(int id)
{
    if (QShortcut *shortcut = m_items.take(id))
        retire(shortcut);
}

void Q3Accel::clear()
{
    for (QShortcut *shortcut : std::as_const(m_items))
        retire(shortcut);
    m_items.clear();
}

QKeySequence Q3Accel::key(int id) const
{
    const QShortcut *shortcut = m_items.value(id);
    return shortcut ? shortcut->key() : QKeySequence();
}

QKeySequence Q3Accel::shortcutKey(const QString &text)
{
    // Stops one short of the end because the next character is read, so a trailing ampersand gives
    // no key. "R&&D &Go" skips the pair and yields Alt+G.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        const QChar next = text.at(i + 1);
        if (next == QLatin1Char('&')) {
            ++i; // a literal ampersand
            continue;
        }
        const QKeySequence letter(QString(next.toUpper()));
        if (letter.isEmpty())
            return {};
        return QKeySequence(letter[0].key() | Qt::ALT);
    }
    return {};
}

void Q3Accel::setItemEnabled(int id, bool enabled)
{
    if (QShortcut *shortcut = m_items.value(id))
        shortcut->setEnabled(enabled);
}

bool Q3Accel::isItemEnabled(int id) const
{
    const QShortcut *shortcut = m_items.value(id);
    return shortcut && shortcut->isEnabled();
}
