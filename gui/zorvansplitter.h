// A splitter that keeps its pane sizes as an environment option of its
// window (one per perspective when keyed), restores them when shown and hides
// itself once every pane is hidden.
#pragma once

#include <QList>
#include <QSplitter>

#include <map>
#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;

class ZorvanSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit ZorvanSplitter(QWidget *parent = nullptr, const char *name = nullptr,
                            Qt::Orientation orientation = Qt::Horizontal);
    ~ZorvanSplitter() override;

    // One fraction per pane, used while nothing is stored.
    QList<float> &defaultFractions() { return m_defaultFractions; }
    void setDefaultFractions(const QList<float> &fractions) { m_defaultFractions = fractions; }
    bool isKeyed() const { return m_keyed; }
    // A keyed splitter keeps one state per key and neither loads nor saves
    // by itself; its owner does (the main window, per perspective).
    void setKeyed(bool keyed) { m_keyed = keyed; }

    void loadState(const QString &key = QString());
    void saveState(const QString &key = QString());
    // The pane sizes the default fractions give at the current extent.
    QList<int> sizesFromFractions() const;
    // The option name the state of a key is stored under.
    QString stateName(const QString &key = QString()) const;

signals:
    void allWidgetsHidden();

protected:
    bool event(QEvent *event) override;

private:
    struct State;
    EnvironmentPropertyValue *stateValue(const QString &key);

    std::map<QString, std::unique_ptr<State>> m_states;
    QList<float> m_defaultFractions;
    bool m_keyed = false;
};
