// The window's keyboard-map and About commands and the user tools file.
#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "foundation/directories.h"
#include "foundation/savefile.h"
#include "foundation/xml/macroexpander.h"

#include "gui/zorvanmessagebox.h"
#include "mainwindow/aboutdialog.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/keyboardmapdialog.h"
#include "mainwindow/keyboardshortcutswidget.h"
#include "projectwindow/environmentoptionsdialog.h"
#include "projectwindow/environmentpropertyoptionswidget.h"
#include "settings/environmentsettings.h"

#include <QDir>
#include <QFileInfo>

void IdeWindow::applyKeyboardMaps()
{
    applyInstalledKeyboardMaps(this);
}

void IdeWindow::keyboardMapClicked()
{
    KeyboardMapDialog dialog(this, this);
    dialog.exec();
}

void IdeWindow::aboutClicked()
{
    AboutDialog dialog(this);
    dialog.exec();
}

// The user tools file written the first time it is asked for: one sample
// tool, kept for the hosts whose tools file reader knows it.
const char *const IdeWindow::defaultToolsText
    = "<tools>\n"
      "\n"
      "  <!-- PC-lint, see https://pclintplus.com/ -->\n"
      "\n"
      "  <if host_os=\"win\">\n"
      "    <item name=\"Tool.PClint\">\n"
      "      <menu>&amp;PC-lint (Unit Check)</menu>\n"
      "      <text>PC-lint (Unit Check)</text>\n"
      "      <tip>Run a PC-lint unit checkout on the selected file or folder</tip>\n"
      "      <key>Ctrl+L, Ctrl+P</key>\n"
      "      <match>*.c;*.cpp</match>\n"
      "      <message>Linting</message>\n"
      "      <commands>\n"
      "        &quot;$(LINTDIR)/lint-nt&quot; -v -incvar(__TQ_ARM) -i$(LINTDIR)/lnt co-gcc.lnt "
      "$(DEFINES) $(INCLUDES) -D__GNUC__ -u -b +macros +macros -w2 -e537 +fie +ffn -width(0,4) "
      "-hF1 &quot;-format=%f:%l:%C:\\s%t:\\s%m [-e%n]&quot; &quot;$(InputPath)&quot;\n"
      "      </commands>\n"
      "    </item>\n"
      "  </if>\n"
      "\n"
      "</tools>\n";

QString IdeWindow::userToolsFile()
{
    // Without the host's user-folder macro the file sits in the user's data
    // folder, never at the root of the file system.
    MacroMap fallback;
    if (!MacroExpander::instance()->systemMacros.contains(QStringLiteral("ZorvanUserDir")))
        fallback.insert(QStringLiteral("ZorvanUserDir"), userDataDirectory());
    return MacroExpander::instance()->expand(QStringLiteral("$(ZorvanUserDir)/tools.xml"),
                                             fallback, true, true);
}

void IdeWindow::openToolsDotXML()
{
    const QString file = userToolsFile();
    if (QFileInfo::exists(file)) {
        openFile(Path(file), 0);
        return;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    CodeEdit *edit = createCodeEdit();
    edit->setAttribute(Qt::WA_DeleteOnClose);
    edit->setFileName(file);
    edit->setText(QString::fromUtf8(defaultToolsText));
    edit->save();
    addEditor(edit, nullptr);
    focusEdit(edit);
    updateEditInfo(edit);
}

QObject *IdeWindow::environmentOptionsDialog(const QString &page)
{
    auto *dialog = new EnvironmentOptionsDialog(this);
    QString firstPage = QLatin1String(keyboardPageName);
    if (environmentSettings) {
        for (const auto &[name, values] : environmentSettings->pages()) {
            if (name.isEmpty() || name == QLatin1String("(Internal)"))
                continue;
            if (firstPage == QLatin1String(keyboardPageName))
                firstPage = name;
            dialog->addPage(name, new EnvironmentPropertyOptionsWidget(
                                          dialog->pageParent(), name.toUtf8().constData(),
                                          values.get(), name, true, 6));
        }
    }
    auto *keys = new KeyboardShortcutsWidget(dialog->pageParent(), this);
    keys->setObjectName(QLatin1String(keyboardPageName));
    dialog->addPage(QLatin1String(keyboardPageName), keys);
    // The keys are in use from now on; a map that cannot be written would
    // lose them at the next start, so the user hears it now.
    connect(dialog, &QDialog::accepted, keys, [this, keys] {
        if (keys->isModified() && !keys->save())
            ZorvanMessageBox::popup(
                ZorvanMessageBox::Error, this, QString(), tr("Cannot save keyboard map"),
                QTx::cannotWriteText(userKeyboardMapFile(), keys->saveError()).toHtmlEscaped(),
                int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    });
    // A dialog never opens on a blank stack: a page not asked for, or one
    // that does not exist, shows the first page instead.
    dialog->setCurrentPage(page);
    if (!dialog->currentPage())
        dialog->setCurrentPage(firstPage);
    return dialog;
}
