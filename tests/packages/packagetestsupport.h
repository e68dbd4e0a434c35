// What the package tests share: a packages directory in a temporary folder
// with its package system, archives written with the project's own archive
// class, answers to message boxes and overwrite questions, file choices, and
// a snapshot of a folder tree (bytes, modes, times, links) and a comparison
// of two that names the files that differ.
#pragma once

#include "foundation/archive/packagearchive.h"
#include "foundation/directories.h"
#include "foundation/xml/macroexpander.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/zorvancheckmessagebox.h"
#include "gui/zorvanmessagebox.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/filedialog.h"
#include "packages/packagesystem.h"
#include "packages/productidentityrecord.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

namespace packagetest {

// One entry of a test archive: its name as stored (written raw), contents,
// modification time (seconds) and whether it is read-only.
struct Entry
{
    QString name;
    QByteArray data;
    qint64 time = 1600000000;
    bool readOnly = false;
};

inline void writeFile(const QString &path, const QByteArray &data, qint64 time = -1, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.remove();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    if (time >= 0) {
        struct utimbuf times { time_t(time), time_t(time) };
        ::utime(QFile::encodeName(path).constData(), &times);
    }
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes an archive of the entries; the contents pass through disk files in
// a scratch folder, as the archive adds files.
inline void writeArchive(const QString &path, const std::vector<Entry> &entries, const QString &scratch)
{
    PackageArchive archive;
    int index = 0;
    for (const Entry &entry : entries) {
        const QString source = scratch + QStringLiteral("/entry-%1").arg(index++);
        writeFile(source, entry.data, entry.time, entry.readOnly ? 0444 : 0644);
        archive.addFile(source, entry.name);
    }
    archive.write(path, 6);
}

inline QByteArray description(const QString &attributes, const QString &children = QString())
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages><package ") + attributes
            + QStringLiteral(">") + children + QStringLiteral("</package></packages>\n"))
            .toUtf8();
}

// Every file, folder and link below the folder, with bytes, mode and time.
// Sets the times of the folder and of every folder below it to an old instant,
// so that any change to one shows, however coarse the file system's clock.
inline void ageFolders(const QString &root)
{
    QStringList folders{root};
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    for (const QString &folder : folders) {
        struct utimbuf times { time_t(1400000000), time_t(1400000000) };
        ::utime(QFile::encodeName(folder).constData(), &times);
    }
}

inline QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> result;

    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        QString value = QStringLiteral("mode %1").arg(status.st_mode, 0, 8);
        if (S_ISLNK(status.st_mode))
            value += QStringLiteral(" link ") + QFile::symLinkTarget(path);
        else if (S_ISREG(status.st_mode))
            value += QStringLiteral(" time %1.%2 bytes %3")
                             .arg(status.st_mtim.tv_sec)
                             .arg(status.st_mtim.tv_nsec)
                             .arg(QString::fromLatin1(readFile(path).toHex()));
        else if (S_ISDIR(status.st_mode))
            value += QStringLiteral(" time %1.%2").arg(status.st_mtim.tv_sec).arg(status.st_mtim.tv_nsec);
        result.insert(path.mid(root.size()), value);
    }
    return result;
}

// Whether two trees (name to what it holds, as snapshot() or a test's own
// listing gives them) are the same; when not, the names that are missing,
// extra or changed, with what each holds against what was expected.
template<typename Value>
::testing::AssertionResult sameTree(const QMap<QString, Value> &actual, const QMap<QString, Value> &expected)
{
    const auto shown = [](const Value &value) {
        std::string text = ::testing::PrintToString(value);
        return text.size() > 200 ? text.substr(0, 200) + "..." : text;
    };
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            lines.append(QStringLiteral("missing ") + it.key());
        else if (actual.value(it.key()) != it.value())
            lines.append(QStringLiteral("changed %1: %2, expected %3")
                                 .arg(it.key(), QString::fromStdString(shown(actual.value(it.key()))),
                                      QString::fromStdString(shown(it.value()))));
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            lines.append(QStringLiteral("extra %1: %2").arg(it.key(), QString::fromStdString(shown(it.value()))));
    }
    if (lines.isEmpty())
        return ::testing::AssertionSuccess();
    const qsizetype count = lines.size();
    if (count > 12)
        lines = lines.mid(0, 12) << QStringLiteral("... %1 in all").arg(count);
    return ::testing::AssertionFailure() << lines.join(QLatin1Char('\n')).toStdString();
}

// Answers message boxes by button code, in order; records their headings.
class Answers : public MessageBoxAnswerProvider
{
public:
    Answers() { ZorvanMessageBox::setAnswerProvider(this); }
    ~Answers() override { ZorvanMessageBox::setAnswerProvider(nullptr); }

    void answer(ZorvanMessageBox *box) override
    {
        headings.append(box->headerLabel()->text());
        const int code = codes.empty() ? 1 : codes.front();
        if (!codes.empty())
            codes.pop_front();
        for (int slot = 0; slot < box->buttonCount(); ++slot) {
            if ((box->buttonCode(slot) & 0xFF) == code) {
                box->button(slot)->click();
                return;
            }
        }
        box->reject();
    }

    std::deque<int> codes;
    QStringList headings;
};

// Answers overwrite questions with the buttons of these texts, in order.
class CheckAnswers
{
public:
    CheckAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(0);
    }

    std::deque<QString> texts;
    int asked = 0;

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<ZorvanCheckMessageBox *>(widget);
            // Boxes on the stack may reuse an address: mark each one answered.
            if (!box || !box->isVisible() || box->property("answered").toBool())
                continue;
            box->setProperty("answered", true);
            ++asked;
            const QString text = texts.empty() ? QStringLiteral("&Cancel") : texts.front();
            if (!texts.empty())
                texts.pop_front();
            for (QPushButton *button : box->findChildren<QPushButton *>()) {
                if (button->text() == text) {
                    button->click();
                    return;
                }
            }
            box->reject();
        }
    }

    QTimer m_timer;
};

// Answers the file dialogs: the folder for a folder question, the files for
// any other; empty answers cancel. Records captions and start folders.
class Chooser
{
public:
    Chooser()
    {
        setFileDialogRunner([this](const FileDialogRequest &request) {
            captions.append(request.title);
            FileDialogAnswer answer;
            if (request.directory) {
                answer.files = QStringList { folder };
                answer.accepted = !folder.isEmpty();
            } else {
                starts.append(request.folder);
                answer.files = files;
                answer.accepted = !files.isEmpty();
            }
            return answer;
        });
    }
    ~Chooser() { setFileDialogRunner({}); }

    QStringList files;
    QString folder;
    QStringList captions;
    QStringList starts;
};

// A packages directory in a temporary folder, its package system, the
// user's data (where installations keep their journals) beside it, and the
// product identity of an ARM build at version 5.30.
class PackageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path();
        packagesDir = root + QStringLiteral("/packages-dir");
        scratch = root + QStringLiteral("/scratch");
        QDir().mkpath(packagesDir);
        QDir().mkpath(scratch);
        userRoot = root + QStringLiteral("/user");
        qputenv("TAMSOLIN_ROOT_USER_DIR", QFile::encodeName(userRoot));
        clearRootUserDirectoryCache();
        system = std::make_unique<PackageSystem>(packagesDir);
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"), packagesDir);
        setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
    }
    void TearDown() override
    {
        system.reset();
        qunsetenv("TAMSOLIN_ROOT_USER_DIR");
        clearRootUserDirectoryCache();
        MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir"));
        setProductIdentityRecord(ProductIdentityRecord::fromBuild());
    }

    QString archivePath(const QString &name) const { return root + QLatin1Char('/') + name; }

    QString makeArchive(const QString &fileName, const std::vector<Entry> &entries)
    {
        const QString path = archivePath(fileName);
        writeArchive(path, entries, scratch);
        return path;
    }

    QTemporaryDir temp;
    QString root;
    QString packagesDir;
    QString scratch;
    QString userRoot;
    std::unique_ptr<PackageSystem> system;
};

} // namespace packagetest
