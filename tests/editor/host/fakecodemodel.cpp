#include "fakecodemodel.h"

void FakeCodeModel::requestCompletion(const QString &filePath, int line, int column,
                                      const QList<CodeModelBuffer> &, const QStringList &,
                                      const QString &prefix, bool memberContext, int,
                                      QList<CompletionResult> *result)
{
    requests.append({filePath, line, column, prefix, memberContext});
    result->append(completions);
    m_polls = pollsUntilReady;
}
