// The code editor's source formatter and XML tidying: the document or the
// selected lines are run through clang-format and its output replaces the
// text in one undo step; XML documents are indented again by the program's
// own stream reader and writer, in memory.
#include "editor/codeedit.h"
#include "editor/codeeditguard.h"

#include "foundation/textcodecs.h"
#include "foundation/xml/macroexpander.h"
#include "project/buildlog.h"
#include "project/projectelement.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Options whose names start with this make up the style. It holds two path segments, so the
// formatter's own key is the third: for "Text Editor/Formatting/ColumnLimit" the split in
// appendFormatterStyleEntry gives ColumnLimit at index 2.
const QString formattingPrefix = QStringLiteral("Text Editor/Formatting/");
constexpr int kindMacroCommand = 23;
// Far beyond any source file; a formatter that writes more is not trusted.
constexpr qint64 maxFormatterOutput = qint64(256) << 20;
// sourceFormat blocks its caller while the formatter runs, so this is also the longest wait, one
// minute, before the process is killed.
constexpr int formatterTimeoutMs = 60000;

// Not owned. The guarded pointer turns null when the log is destroyed, so later runs find no log
// instead of a dangling one.
QPointer<BuildLog> s_formatterLog;

// The extra options: ';' ends an entry, '\' takes the next character as it
// is, empty entries are dropped.
QStringList extraEntries(const QString &text)
{
    // Worked example: the text a;b\;c;;d gives the three entries a, b;c and d. The last entry
    // needs no closing ';'.
    QStringList entries;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A '\' at the very end has no character to take, so it falls through to the last branch
        // and is kept as itself.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            if (!current.isEmpty())
                entries << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        entries << current;
    return entries;
}

// The global current log is switched to the formatter's log and stays so after the call. With no
// formatter log it becomes null and the text is dropped.
void logFormatterErrors(const QString &text)
{
    currentBuildLog = s_formatterLog.data();
    if (currentBuildLog)
        currentBuildLog->addError(text);
}

} // namespace

void CodeEdit::setFormatterLog(BuildLog *log)
{
    s_formatterLog = log;
}

BuildLog *CodeEdit::formatterLog()
{
    return s_formatterLog.data();
}

// Builds the style argument piece by piece: an empty text opens the brace, a later call puts a
// comma first. A Boolean A and then an Integer B give "-style={A: true, B: 4". The closing brace
// is left to formatterStyle, which calls this once per option.
void CodeEdit::appendFormatterStyleEntry(const PropertyValue &option, const QString &name,
                                         QString &text)
{
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString key = parts.value(2);
    text += text.isEmpty() ? QStringLiteral("-style={") : QStringLiteral(", ");
    const PropertyClass *propertyClass = option.propertyClass();
    switch (propertyClass ? propertyClass->type() : -1) {
    case PropertyClass::Boolean:
        text += key + (option.toBool() ? QLatin1String(": true") : QLatin1String(": false"));
        break;
    case PropertyClass::Integer:
    case PropertyClass::BoundedInteger:
        text += key + QLatin1String(": ") + QString::number(option.toInt());
        break;
    // Free text is put in single quotes so that a comma or brace inside it does not end the entry;
    // enumeration values are written bare.
    case PropertyClass::Text:
        text += key + QLatin1String(": '") + option.toString() + QLatin1Char('\'');
        break;
    case PropertyClass::Enumeration:
        text += key + QLatin1String(": ") + option.toString();
        break;
    case PropertyClass::AccumulatingList:
        text += key + QLatin1String(": [") + option.toStringList().join(QLatin1String(", "))
            + QLatin1Char(']');
        break;
    default:
        break;
    }
}

// Joins the environment's formatting options and the user's extra entries, in that order, into one
// argument. With neither, the result is "-style={}".
QString CodeEdit::formatterStyle(const QString &extraOptions)
{
    QString text;
    if (environmentSettings) {
        // The map is ordered by name, as the style's keys must be.
        const auto &all = environmentSettings->options();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (it.key().startsWith(formattingPrefix) && it.value())
                appendFormatterStyleEntry(*it.value(), it.key(), text);
    }
    const QStringList extra = extraEntries(extraOptions);
    // The separator is needed only between two parts that both exist. With no environment options,
    // the extras "A: 1;B: 2" give "-style={A: 1, B: 2}"; with options but no extras, nothing is
    // added before the brace.
    if (text.isEmpty())
        text = QStringLiteral("-style={");
    else if (!extra.isEmpty())
        text += QLatin1String(", ");
    text += extra.join(QLatin1String(", "));
    text += QLatin1Char('}');
    return text;
}

// The program comes first, then its arguments: style, file and, with a selection, the lines.
// sourceFormat relies both on this order and on the number of entries, so a new argument must be
// matched there.
QStringList CodeEdit::formatterCommand()
{
    QStringList command;
    command << MacroExpander::instance()->expand(QStringLiteral("$(ZorvanDir)/llvm/bin/clang-format"),
                                                 MacroMap(), true, true);
    command << (m_options.formatterUseStyleFile ? QStringLiteral("-style=file")
                                                 : formatterStyle(m_options.formatterExtraStyleOptions));
    // The path is made absolute because sourceFormat may start the process in the project's
    // directory, where a relative path would name another file.
    command << QFileInfo(m_path.toString()).absoluteFilePath();
    if (selecting()) {
        const CodeEditBufferPosition first = m_core.selectionFirst();
        const CodeEditBufferPosition last = m_core.selectionLast();
        const int next = last.column > 0 ? last.line + 1 : last.line;
        command << QStringLiteral("-lines=%1:%2").arg(first.line + 1).arg(next);
    }
    return command;
}

// The formatter reads the saved file and writes the result to its standard output, which then
// replaces the editor's text. Every failure returns before the text is touched and, apart from a
// refused save, is reported in the formatter's log.
void CodeEdit::sourceFormat()
{
    const QStringList command = formatterCommand();
    // Three entries mean that no line range was passed; only then are the trailing empty lines
    // added below.
    const bool whole = command.size() < 4;
    // Formatting the file on disk after a refused save would lose the edits.
    if (!save())
        return;
    QProcess process;
    // A file found in no project leaves the process in the program's own current directory.
    if (projectWindow)
        if (ProjectElement *file = projectWindow->findFileElement(m_path.toString()))
            if (ProjectElement *project = file->nearest(ProjectElement::Project))
                process.setWorkingDirectory(project->getCommonPath());
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted()) {
        logFormatterErrors(QStringLiteral("The formatter %1 could not be started: %2")
                               .arg(command.first(), process.errorString()));
        return;
    }
    // Nothing is sent to the formatter; closing its input makes a program that reads it see the
    // end at once rather than wait for the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(formatterTimeoutMs)) {
        process.kill();
        // Lets the killed process end before the QProcess goes out of scope.
        process.waitForFinished();
        logFormatterErrors(QStringLiteral("The formatter %1 did not finish").arg(command.first()));
        return;
    }
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    QTextCodec *codec = textCodec();
    // Without a codec the bytes are read as UTF-8. The same decoding serves the output and the
    // error text.
    const auto decode = [codec](const QByteArray &bytes) {
        return codec ? textCodecDecode(codec, bytes) : QString::fromUtf8(bytes);
    };
    // Any error output counts as a failure, even with exit code 0, so a mere warning also leaves
    // the text as it was.
    if (!errors.isEmpty() || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0 || output.size() > maxFormatterOutput) {
        QString text = decode(errors).trimmed();
        if (text.isEmpty())
            text = QStringLiteral("The formatter %1 failed with exit code %2")
                       .arg(command.first())
                       .arg(process.exitCode());
        logFormatterErrors(text);
        return;
    }
    QString formatted = decode(output);
    // The text is split at '\n' alone; a '\r' left in would become the last character of its line.
    formatted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // "a\nb\n" splits into a, b and an empty string, which is dropped below. Empty output splits
    // into one empty string, which is kept, so there is at least one line.
    QStringList lines = formatted.split(QLatin1Char('\n'));
    // The output's final line break ends its last line; it opens none.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    if (whole)
        for (int i = 0; i < m_options.formatterTrailingEmptyLines; ++i)
            lines << QString();
    // Taken before the text is replaced and put back by line and column, not by content, so the
    // caret may stand at other text after formatting.
    const CodeEditBufferPosition at = caret();
    CodeEditGuard operation(m_core, 0, CodeEditCore::KindMacro, CodeEditCore::RepaintAll);
    setLines(lines, true);
    setCaret(at);
}

// The choice is stored in the environment's settings, not in this editor, and does nothing when
// the settings or the option are missing.
void CodeEdit::setFormatterStyle(int index)
{
    if (!environmentSettings || !environmentSettings->editorOptions.formatterStyle)
        return;
    environmentSettings->editorOptions.formatterStyle->setValue(index);
}

// Goes by the last suffix of the path, not by the content. It decides both the command's state and
// whether tidyDocument does anything.
bool CodeEdit::canTidyDocument() const
{
    const QString suffix = QFileInfo(m_path.toString()).suffix();
    return suffix == QLatin1String("xml") || suffix.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0;
}

// The document read and written again with an indent of two, keeping every
// element, attribute, text, comment, CDATA section and character; a
// document that does not parse is left alone.
QString CodeEdit::tidyXml(const QString &text, bool *ok)
{
    // Each token read is copied to the writer, which builds the result in a string of its own. The
    // result pointer is written without a test and must not be null.
    QXmlStreamReader reader(text);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // An empty version means the document has no XML declaration; none is added.
            if (reader.documentVersion().isEmpty())
                break;
            // The call with two arguments writes a standalone attribute, so it is kept for
            // documents that declare themselves standalone.
            if (reader.isStandaloneDocument())
                writer.writeStartDocument(reader.documentVersion().toString(), true);
            else
                writer.writeStartDocument(reader.documentVersion().toString());
            break;
        case QXmlStreamReader::DTD:
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations())
                writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                if (!attribute.qualifiedName().startsWith(QLatin1String("xmlns")))
                    writer.writeAttribute(attribute.qualifiedName().toString(),
                                          attribute.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is tested first, so a section of nothing but spaces survives. Other runs of
            // white space are taken as old indentation and left out, since the writer sets its
            // own.
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        // An entity the reader could not resolve is written back as a reference.
        case QXmlStreamReader::EntityReference:
            writer.writeEntityReference(reader.name().toString());
            break;
        default:
            break;
        }
    }
    *ok = !reader.hasError();
    if (!*ok)
        return QString();
    // Without a declaration the writer still opens with a line break.
    if (out.startsWith(QLatin1Char('\n')))
        out.remove(0, 1);
    return out;
}

// The text is parsed before the transaction opens, so a document that does not parse leaves no
// undo step.
void CodeEdit::tidyDocument()
{
    if (!canTidyDocument())
        return;
    bool ok = false;
    QString tidied = tidyXml(getAllLines().join(QLatin1Char('\n')), &ok);
    if (!ok)
        return;
    // The lines are joined without a final break; one left here would add an empty last line to
    // the document.
    if (tidied.endsWith(QLatin1Char('\n')))
        tidied.chop(1);
    CodeEditGuard operation(m_core, 0, kindMacroCommand, CodeEditCore::RepaintAll);
    // Selecting everything first makes the deletion empty the document, so the insertion replaces
    // the text instead of adding to it. The guard holds the steps in one transaction.
    m_core.runInner([this] { m_core.selectAll(); });
    m_core.deleteSelection();
    m_core.insertAtCaret(tidied);
}
