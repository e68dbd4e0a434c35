// Lets a test run part of itself in a real second process: the test binary is
// started again with a filter that selects one child test, and the role and
// its arguments travel in the environment. Outside such a run the child tests
// skip themselves.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace childrole {

inline const char *roleVariable() { return "ZORVAN_TEST_CHILD_ROLE"; }

inline QString role() { return qEnvironmentVariable(roleVariable()); }

inline QString argument(int index)
{
    return qEnvironmentVariable(QByteArray("ZORVAN_TEST_CHILD_ARG") + QByteArray::number(index));
}

// Starts this test binary running only the given child test, in the given role.
inline void start(QProcess &process, const QString &testName, const QString &roleName,
                  const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(roleVariable()), roleName);
    for (int i = 0; i < arguments.size(); ++i)
        env.insert(QStringLiteral("ZORVAN_TEST_CHILD_ARG%1").arg(i), arguments.at(i));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--gtest_filter=") + testName });
}

} // namespace childrole
