// A git "server" (a bare repository) and two clones of it in a temporary
// folder, with HOME and the global git configuration inside it, so that
// updates, conflicts and pushes between the clones are real.
#pragma once

#include "sourcecontrol/sourcecontrolprovider.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class GitWorld
{
public:
    GitWorld()
    {
        const QString home = m_dir.path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("GIT_CONFIG_GLOBAL", (home + "/gitconfig").toLocal8Bit());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        write(home + "/gitconfig",
            "[user]\n\tname = Tester\n\temail = tester@example.invalid\n"
            "[init]\n\tdefaultBranch = main\n[advice]\n\tdetachedHead = false\n");
        git(home, { "init", "-q", "--bare", "-b", "main", "server.git" });
        git(home, { "clone", "-q", "server.git", "a" });
        git(home, { "clone", "-q", "server.git", "b" });
    }

    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + "/" + relative;
    }
    QString a(const QString &file = QString()) const { return path(file.isEmpty() ? "a" : "a/" + file); }
    QString b(const QString &file = QString()) const { return path(file.isEmpty() ? "b" : "b/" + file); }

    static void write(const QString &file, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(content);
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs git in the folder; the test fails on a failure unless allowed.
    static QByteArray git(const QString &dir, const QStringList &args, bool mayFail = false)
    {
        QProcess process;
        process.setWorkingDirectory(dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C");
        env.insert("GIT_TERMINAL_PROMPT", "0");
        process.setProcessEnvironment(env);
        process.start("git", args);
        process.waitForFinished(120000);
        if (!mayFail)
            EXPECT_EQ(process.exitCode(), 0)
                << args.join(' ').toStdString() << ": "
                << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    // Lets the provider detect clone a.
    bool attach(SourceControlProvider &provider) const
    {
        RepositoryInformation information;
        return provider.detect(a().toLocal8Bit(), information);
    }
    // Writes the files into clone a, commits and pushes them.
    void seed(const QStringList &files)
    {
        for (const QString &file : files)
            write(a(file), file.toUtf8() + " first\n");
        git(a(), { "add", "." });
        git(a(), { "commit", "-q", "-m", "seed" });
        git(a(), { "push", "-q", "-u", "origin", "main" });
        git(b(), { "pull", "-q" });
        git(b(), { "branch", "-q", "--set-upstream-to=origin/main" }, true);
    }

private:
    QTemporaryDir m_dir;
};
