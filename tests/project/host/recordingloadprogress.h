// A load-progress sink that writes down what it is told, one line per call,
// for tests that check the stages of loading and mapping.
#pragma once

#include "project/projectloadprogress.h"

#include <QStringList>

class RecordingLoadProgress : public ProjectLoadProgressInterface
{
public:
    void beginStage(const QString &text, int kind) override
    {
        calls.append(QStringLiteral("begin %1 %2").arg(kind).arg(text));
        ++m_depth;
    }
    void endStage() override
    {
        calls.append(QStringLiteral("end"));
        --m_depth;
    }
    void message(const QString &text) override
    {
        calls.append(QStringLiteral("message ") + text);
        m_messages.append(text);
    }
    int depth() const override { return m_depth; }
    void setProgress(int done, int total) override
    {
        calls.append(QStringLiteral("progress %1/%2").arg(done).arg(total));
    }
    void processEvents() override { }
    QStringList messages() const override { return m_messages; }

    QStringList calls;

private:
    int m_depth = 0;
    QStringList m_messages;
};
