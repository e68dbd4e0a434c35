/*
 * Turns the active file into a tree of rows and keeps the caret's row marked. buildOutline picks a
 * builder by extension: documentation markup, XML and device trees are read in one go, while C
 * sources go to the installed SourceAnalyzer, which refresh2 polls on zero timers until m_entries
 * is filled. The builders add to m_structureView and count in m_rows, so clearStructure has to run
 * before them. syncStructure comes after the rows exist, since it searches them for the caret.
 * Clicks travel the other way, out through locateBookmark.
 */
#include "editortools/outlinewindow.h"

#include "editor/codeedit.h"
#include "editor/sourcereader.h"
#include "editortools/codeoutlinebuilder.h"
#include "editortools/codeoutlinelistviewitem.h"
#include "editortools/docgenoutlinelistviewitem2.h"
#include "editortools/outlinepreview.h"
#include "editortools/registermapview.h"
#include "editortools/sourceanalyzer.h"
#include "editortools/xmloutlinelistviewitem.h"
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3widgetstack.h"
#include "gui/widgetstrip.h"
#include "settings/environmentsettings.h"
#include "settings/namedobjectregistry.h"

#include <QButtonGroup>
#include <QFile>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Set by the constructor to the newest window; the destructor resets it only if it still points to
// the window going away.
OutlineWindow *outlinewindowTheWindow = nullptr;

// Lines of a compiled device tree read at most; longer files show their start.
constexpr int MaxDeviceTreeLines = 1000000;
constexpr qint64 MaxDeviceTreeLineLength = 32767;

// The listed extensions must match in case, the two compared after them need not. What is refused
// here and is neither "dg" nor "dts_compiled" ends up in buildC.
bool isXmlExtension(const QString &extension)
{
    static const QStringList exact = { QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("fo"),
                                       QStringLiteral("xsl"), QStringLiteral("xml") };
    return exact.contains(extension) || extension.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
            || extension.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0;
}

// A C unsigned number with its base prefix; 0 when absent or unreadable.
int registerNumber(const XMLElement *element, const char *name)
{
    // Base 0 lets the prefix choose the base: "0x10" reads as 16, "010" as 8 and "10" as 10.
    // Values beyond the int range are capped, so "0xFFFFFFFF" becomes 2147483647 rather than a
    // negative number.
    bool ok = false;
    const qulonglong value = element->attribute(name).trimmed().toULongLong(&ok, 0);
    return ok ? int(qMin<qulonglong>(value, qulonglong(std::numeric_limits<int>::max()))) : 0;
}

// Goes depth first, a row before its children, which gives the order the rows have on screen. The
// sibling link is read after the visit, so visit must not delete the row it gets.
void walkRows(Q3ListViewItem *first, const std::function<void(Q3ListViewItem *)> &visit)
{
    for (Q3ListViewItem *row = first; row; row = row->nextSibling()) {
        visit(row);
        walkRows(row->firstChild(), visit);
    }
}

} // namespace

OutlineWindow::OutlineWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "OutlineWindow")
{
    setWindowTitle(tr("Outline"));
    m_structureButton = new QToolButton(dockToolbar());
    m_structureButton->setText(tr("Structure"));
    m_previewButton = new QToolButton(dockToolbar());
    m_previewButton->setText(tr("Preview"));
    // A button group is exclusive by default: checking one button unchecks the other, so each
    // switch of page runs both toggled slots, one with on and one with off.
    auto *pageButtons = new QButtonGroup(this);
    for (QToolButton *button : { m_structureButton, m_previewButton }) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        pageButtons->addButton(button);
        dockToolbar()->currentRow()->addWidget(button);
    }
    // Checked before the signals are connected. Otherwise viewStructureToggled would run here, and
    // through buildOutline use m_structureView and m_pages while they are still null.
    m_structureButton->setChecked(true);
    connect(m_structureButton, &QToolButton::toggled, this, &OutlineWindow::viewStructureToggled);
    connect(m_previewButton, &QToolButton::toggled, this, &OutlineWindow::viewPreviewToggled);

    m_pages = new Q3WidgetStack(this);
    m_structureView = new ZorvanListView(m_pages, "outline-structure");
    m_structureView->addColumn(tr("Name"));
    m_structureView->setRootIsDecorated(true);
    // Rows keep the file's order.
    m_structureView->setSorting(-1);
    // The page's widget gets the stack as its parent and is deleted by it; m_preview owns the
    // wrapper object around it.
    m_preview = OutlinePreview::create(m_pages);
    m_registerMap = new RegisterMapView(m_pages);
    m_pages->addWidget(m_structureView);
    m_pages->addWidget(m_preview->widget());
    m_pages->addWidget(m_registerMap);
    m_pages->raiseWidget(m_structureView);
    m_currentPreview = m_preview->widget();
    mainLayout()->addWidget(m_pages);

    connect(m_structureView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &OutlineWindow::doubleClicked);
    connect(m_structureView, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::pressed), this,
            &OutlineWindow::itemPressed);

    outlinewindowTheWindow = this;
    NamedObjectRegistry::registerObject(this);
}

OutlineWindow::~OutlineWindow()
{
    if (m_parsePending) {
        // The analyzer must not write into entries that are going away.
        if (SourceAnalyzer *analyzer = SourceAnalyzer::installed())
            analyzer->cancel();
    }
    if (outlinewindowTheWindow == this)
        outlinewindowTheWindow = nullptr;
}

OutlineWindow *OutlineWindow::instance()
{
    return outlinewindowTheWindow;
}

QWidget *OutlineWindow::visiblePage() const
{
    return m_pages->visibleWidget();
}

// Null when the file is not open in an editor. buildXml and buildC then have no text to show, and
// syncStructure has no caret to follow.
CodeEdit *OutlineWindow::findCodeEdit(const Path &path)
{
    for (CodeEdit *editor : CodeEdit::openEditors()) {
        if (editor->path() == path)
            return editor;
    }
    return nullptr;
}

// Setting the count back along with the rows makes MaxRows a limit for one build rather than for
// the window's lifetime.
void OutlineWindow::clearStructure()
{
    m_structureView->clear();
    m_rows = 0;
}

void OutlineWindow::buildOutline(const Path &file, bool force)
{
    // A parse under way stays marked as pending here. As the path is now empty, the next build of
    // a file sees a different path and cancels it below.
    if (file.isEmpty() || !isVisible()) {
        m_path = Path();
        clearStructure();
        return;
    }
    // The polls and the page buttons come through here unforced, so for a finished outline of the
    // same file they cost nothing. A pending parse has to pass, because buildC is where its answer
    // is collected.
    if (!force && file == m_path && !m_parsePending)
        return;
    // The analyzer writes into m_entries, so it is cancelled before the list is emptied and before
    // another file's parse may use it.
    if (file != m_path && m_parsePending) {
        if (SourceAnalyzer *analyzer = SourceAnalyzer::installed())
            analyzer->cancel();
        m_parsePending = false;
        m_entries.clear();
    }
    m_path = file;
    // The map was laid out from the old rows, so it is emptied before they are cleared. The
    // preview goes back to the HTML page as well; buildXml selects the map again for a memory map.
    m_registerMap->clear();
    m_currentPreview = m_preview->widget();

    const QString extension = file.extension(false);
    if (extension == QLatin1String("dg")) {
        clearStructure();
        buildDocGen();
        syncStructure();
    } else if (isXmlExtension(extension)) {
        clearStructure();
        buildXml();
        syncStructure();
    } else if (extension == QLatin1String("dts_compiled")) {
        clearStructure();
        buildDeviceTree();
        syncStructure();
    } else {
        // No syncStructure here: the rows may arrive many event loop turns later, and buildC marks
        // the caret's row itself once they do.
        buildC();
    }
}

// The stack holds the splits whose contents are open, and its last entry is the parent of new
// splits. For split A, contents down, split B, contents up, split C: B goes under A, the up
// command pops A and makes it current again, and C follows A at the top level.
void OutlineWindow::buildDocGen()
{
    SourceReader reader(m_path);
    QString line;
    DocGenOutlineListViewItem2 *current = nullptr;
    QList<DocGenOutlineListViewItem2 *> stack;
    for (int k = 0; m_rows < MaxRows && reader.readLine(line); ++k) {
        if (line.startsWith(QLatin1String("\\split"))) {
            DocGenOutlineListViewItem2 *parent = stack.isEmpty() ? nullptr : stack.last();
            // After the current row when it is a sibling, else at the end of
            // the parent's rows (the current row may be the parent itself).
            Q3ListViewItem *after = nullptr;
            if (current && current->parent() == parent)
                after = current;
            else if (parent)
                after = parent->lastChild();
            else
                for (Q3ListViewItem *row = m_structureView->firstChild(); row; row = row->nextSibling())
                    after = row;
            current = parent ? new DocGenOutlineListViewItem2(parent, after, DocGenOutlineListViewItem2::Split, k + 1)
                             : new DocGenOutlineListViewItem2(m_structureView, after, DocGenOutlineListViewItem2::Split, k + 1);
            ++m_rows;
        } else if (line.startsWith(QLatin1String("\\title"))) {
            // The text starts after the command and one separator: "\title" has 6 characters, so
            // the title begins at index 7. The offsets 9, 12 and 6 below follow the same count.
            if (current)
                current->setText(0, line.mid(7));
        } else if (line.startsWith(QLatin1String("\\contents down"))) {
            if (current)
                stack.append(current);
        } else if (line.startsWith(QLatin1String("\\contents up"))) {
            // An up command without a matching down finds the stack empty and is ignored.
            if (!stack.isEmpty())
                current = stack.takeLast();
        } else if (line.startsWith(QLatin1String("\\section"))) {
            if (current) {
                (new DocGenOutlineListViewItem2(current, nullptr, DocGenOutlineListViewItem2::Section, k))->setText(0, line.mid(9));
                ++m_rows;
            }
        } else if (line.startsWith(QLatin1String("\\subsection"))) {
            if (current) {
                (new DocGenOutlineListViewItem2(current, nullptr, DocGenOutlineListViewItem2::Subsection, k))->setText(0, line.mid(12));
                ++m_rows;
            }
        } else if (line.startsWith(QLatin1String("\\task"))) {
            if (current) {
                (new DocGenOutlineListViewItem2(current, nullptr, DocGenOutlineListViewItem2::Task, k))->setText(0, line.mid(6));
                ++m_rows;
            }
        }
    }
}

void OutlineWindow::buildXml()
{
    CodeEdit *editor = findCodeEdit(m_path);
    if (!editor)
        return;
    // The text comes from the editor and not from disk, so unsaved changes show up in the outline
    // and in the rendered page.
    const QString text = editor->text();
    const QString extension = m_path.extension(false);
    const bool html = extension == QLatin1String("htm") || extension == QLatin1String("html");
    // For anything but HTML the page is emptied, so that it does not go on showing the previous
    // file.
    m_preview->setHtml(html ? text : QString());
    XMLDocument document(true);
    // Text that does not parse leaves the tree empty, but an HTML page has been set by then and
    // still renders.
    if (document.parse(text.toUtf8()) && document.root()) {
        const bool memoryMap = document.doctype() == "Board_Memory_Definition_File"
                || document.root()->tagName() == "Processor";
        buildXmlOutline(nullptr, document.root(), memoryMap, false, 0);
        if (memoryMap) {
            // The layout starts from the finished rows, so it has to follow buildXmlOutline, which
            // fills in their addresses and sizes.
            m_registerMap->layout(m_structureView->firstChild());
            m_currentPreview = m_registerMap;
        }
    }
    // With a preview on show, the page may have to change between HTML and register map. While the
    // structure is visible it stays in front, and viewPreviewToggled raises the chosen page later.
    if (m_pages->visibleWidget() != m_structureView)
        m_pages->raiseWidget(m_currentPreview);
}

// Makes rows for first and its following siblings and calls itself for the children of elements. A
// null parent puts the rows at the top level of the view. MaxDepth bounds the recursion and
// MaxRows the total across all levels, as m_rows is shared by the nested calls.
void OutlineWindow::buildXmlOutline(XMLOutlineListViewItem *parent, const XMLNode *first, bool memoryMap,
                                    bool deviceTree, int depth)
{
    if (depth >= MaxDepth)
        return;
    XMLOutlineListViewItem *previous = nullptr;
    // Captures by reference, so it sees the current value of previous and places the new row right
    // behind the last one made on this level.
    auto newRow = [&](int kind, int line) {
        ++m_rows;
        return parent ? new XMLOutlineListViewItem(parent, previous, kind, line)
                      : new XMLOutlineListViewItem(m_structureView, previous, kind, line);
    };
    for (const XMLNode *node = first; node && m_rows < MaxRows; node = node->nextSibling()) {
        XMLOutlineListViewItem *row = nullptr;
        switch (node->type()) {
        case XMLNode::Element: {
            const auto *element = static_cast<const XMLElement *>(node);
            row = newRow(XMLOutlineListViewItem::Element, node->line);
            row->plainXml = !deviceTree;
            row->setElement(element);
            if (memoryMap) {
                row->regName = QString::fromUtf8(element->attribute("name"));
                row->size = registerNumber(element, "size");
                row->start = registerNumber(element, "start");
                row->address = registerNumber(element, "address");
                row->access = QString::fromUtf8(element->attribute("access"));
            }
            // Children come first so that lastChild below is the end of the element's own rows;
            // with no children it is null and the first attribute row has no predecessor.
            buildXmlOutline(row, node->firstChild(), memoryMap, deviceTree, depth + 1);
            // The attributes by name after the element's own rows.
            QList<XMLAttribute> attributes = element->attributes();
            std::sort(attributes.begin(), attributes.end(),
                      [](const XMLAttribute &a, const XMLAttribute &b) { return a.name < b.name; });
            Q3ListViewItem *after = row->lastChild();
            for (const XMLAttribute &attribute : attributes) {
                if (m_rows >= MaxRows)
                    break;
                // Attribute rows carry their element's line, so a click on one leads to the
                // element.
                auto *attributeRow = new XMLOutlineListViewItem(row, after, XMLOutlineListViewItem::Attribute, node->line);
                attributeRow->setAttribute(QString::fromUtf8(attribute.name), QString::fromUtf8(attribute.value));
                after = attributeRow;
                ++m_rows;
            }
            break;
        }
        case XMLNode::Comment:
            row = newRow(XMLOutlineListViewItem::Comment, node->line);
            row->setComment(QString::fromUtf8(static_cast<const XMLTextNode *>(node)->text()));
            break;
        case XMLNode::Data:
        case XMLNode::CDATASection: {
            // Line breaks and runs of blanks shrink to single spaces, so text broken over two
            // lines reads as one. The blank text between indented tags becomes empty and gets no
            // row.
            const QString text = QString::fromUtf8(static_cast<const XMLTextNode *>(node)->text())
                                         .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                         .simplified();
            if (!text.isEmpty()) {
                row = newRow(XMLOutlineListViewItem::Text, node->line);
                row->setTextContent(text);
            }
            break;
        }
        }
        // Nodes without a row leave previous alone, so the next row still follows the last visible
        // one.
        if (row)
            previous = row;
    }
}

// Reads the file from disk line by line into temporary elements and then shows them with the XML
// builder. current is the innermost open node, null between top-level nodes. Top-level elements
// are owned by roots, nested ones are handed to their parent's appendChild.
void OutlineWindow::buildDeviceTree()
{
    QFile file(m_path.toString());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // A file may hold more than one top-level node; each is a tree of its own.
    std::vector<std::unique_ptr<XMLElement>> roots;
    XMLElement *current = nullptr;
    for (int k = 0; k < MaxDeviceTreeLines && !file.atEnd(); ++k) {
        const QString line = QString::fromUtf8(file.readLine(MaxDeviceTreeLineLength + 1));
        // The version line makes no element but still counts in k, which keeps the stored lines in
        // step with the file.
        if (line.contains(QLatin1String("/dts-v1/;")))
            continue;
        // The first word names the node or the property: "cpus {" opens an element called cpus.
        const QString firstWord = line.simplified().section(QLatin1Char(' '), 0, 0);
        if (line.contains(QLatin1Char('{'))) {
            auto *element = new XMLElement(firstWord.toUtf8());
            element->line = k;
            if (current) {
                current->appendChild(element);
            } else {
                roots.emplace_back(element);
            }
            current = element;
        } else if (!line.contains(QLatin1Char('}')) && line.contains(QLatin1Char('='))) {
            if (current) {
                // For "reg = <0x0 0x1000>;" the part after the equals sign loses its leading
                // blanks and ends before the semicolon, so reg gets "<0x0 0x1000>". Without a
                // semicolon the rest of this line is taken, trimmed at the end.
                QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
                value = value.mid(int(std::find_if(value.cbegin(), value.cend(), [](QChar c) { return !c.isSpace(); }) - value.cbegin()));
                const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
                if (semicolon >= 0)
                    value.truncate(semicolon);
                else
                    value = value.trimmed();
                current->setAttribute(firstWord.toUtf8(), value.toUtf8());
            }
        }
        // Tested apart from the branches above, so "chosen { };" opens and closes its node on one
        // line. Closing a top-level node makes current null, and the next brace then starts a new
        // root. A closing brace with no open node is ignored.
        if (line.contains(QLatin1Char('}')) && current)
            current = dynamic_cast<XMLElement *>(current->parent());
    }
    if (roots.empty())
        return;
    // The roots are walked as one chain of siblings; each stays owned here.
    for (size_t i = 0; i + 1 < roots.size(); ++i)
        roots[i]->setNextSibling(roots[i + 1].get());
    buildXmlOutline(nullptr, roots.front().get(), false, true, 0);
    // The links are taken back before roots deletes its elements, so that no element is left
    // pointing at a deleted neighbour.
    for (const std::unique_ptr<XMLElement> &root : roots)
        root->setNextSibling(nullptr);
}

// One step of a parse that spans several calls. The first call starts it and sets m_parsePending;
// later calls come from refresh2 and either wait again or, once the analyzer has finished, turn
// m_entries into rows. The old rows stay visible until that moment.
void OutlineWindow::buildC()
{
    CodeEdit *editor = findCodeEdit(m_path);
    SourceAnalyzer *analyzer = SourceAnalyzer::installed();
    if (!editor || !analyzer || !analyzer->analyses(editor)) {
        clearStructure();
        return;
    }
    if (m_parsePending && !analyzer->isFinished()) {
        // A zero timer fires after the waiting events are handled, so the window keeps responding
        // between polls. With this as the receiver, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, this, &OutlineWindow::refresh2);
        return;
    }
    // A finished answer is taken before asking whether the analyzer is busy:
    // it may already be busy with another window's request.
    if (m_parsePending) {
        m_parsePending = false;
        clearStructure();
        buildCodeRows();
        syncStructure();
        return;
    }
    if (analyzer->isBusy()) {
        m_path = Path();
        QTimer::singleShot(0, this, &OutlineWindow::refresh2);
        return;
    }
    // Other modified files are passed along too, so that a header being edited counts with its
    // text in the editor and not with the saved one.
    QList<CodeModelBuffer> unsaved;
    for (CodeEdit *open : CodeEdit::openEditors()) {
        if (open->modified() && analyzer->analyses(open))
            unsaved.append({ open->path().toString(), open->text().toUtf8() });
    }
    m_entries.clear();
    // From here until the parse finishes or is cancelled the analyzer holds a pointer to
    // m_entries. The list must stay alive and untouched for that time, which is why the destructor
    // and a change of file cancel first.
    analyzer->parseOutline(unsaved, QStringList(), true, true, false, m_path.toString(), &m_entries);
    m_parsePending = true;
    QTimer::singleShot(0, this, &OutlineWindow::refresh2);
}

void OutlineWindow::buildCodeRows()
{
    CodeOutlineBuilder builder(m_structureView);
    // The qualified names of the scopes now open, outermost first; each was pushed together with
    // an openScope call on the builder.
    QStringList scopes;
    CodeOutlineListViewItem *placed = nullptr;
    const bool groupDefines = CodeOutlineBuilder::optionOn(environmentOption(&EnvironmentSettings::groupOutlineDefines));
    const bool groupIncludes = CodeOutlineBuilder::optionOn(environmentOption(&EnvironmentSettings::groupOutlineIncludes));
    for (const OutlineEntry &entry : std::as_const(m_entries)) {
        if (m_rows >= MaxRows)
            break;
        // Closes scopes until the entry's own is innermost. With "a" and "a::B" open, an entry of
        // scope "a" closes "a::B", and one at file level closes both. An entry whose scope is not
        // open closes nothing and is placed where the builder stands.
        if (entry.scope.isEmpty() || scopes.contains(entry.scope)) {
            while (!scopes.isEmpty() && scopes.last() != entry.scope) {
                scopes.removeLast();
                builder.leaveGroup();
            }
        }
        const int line = entry.line - 1;
        const QString name = entry.name.isEmpty() ? entry.text : entry.name;
        CodeOutlineListViewItem *row = nullptr;
        switch (entry.type) {
        case OutlineEntry::StructType:
        case OutlineEntry::ClassType:
        case OutlineEntry::UnionType:
        case OutlineEntry::EnumType:
        case OutlineEntry::TemplateType: {
            const bool classLike = entry.type == OutlineEntry::StructType || entry.type == OutlineEntry::ClassType;
            // Only a type with a body can have members after it, so a mere declaration opens no
            // scope.
            if (entry.hasBody) {
                scopes.append(entry.qualifiedName);
                row = builder.openScope(classLike ? CodeOutlineListViewItem::ClassScope : CodeOutlineListViewItem::TypeScope,
                                        name, entry.text, line, entry.access);
            } else {
                row = builder.addDeclaration(CodeOutlineListViewItem::Declaration, entry.text, line, entry.access);
            }
            break;
        }
        case OutlineEntry::Variable:
        case OutlineEntry::Member:
            row = builder.addDeclaration(CodeOutlineListViewItem::Variable, entry.text, line, entry.access);
            break;
        case OutlineEntry::Function:
        case OutlineEntry::Method:
        case OutlineEntry::Constructor:
        case OutlineEntry::Destructor:
        case OutlineEntry::Operator:
        case OutlineEntry::FunctionTemplate:
            if (builder.insideGroup())
                builder.leaveGroup();
            row = builder.addItem(CodeOutlineListViewItem::Function, entry.text, line, entry.access);
            break;
        case OutlineEntry::Parameter:
            // Parameters get no row of their own but join the last row made, so they have to come
            // right after their function in the list. Those that come before any row are dropped.
            if (placed)
                placed->parameters.append(entry);
            break;
        case OutlineEntry::Typedef:
            row = builder.addDeclaration(CodeOutlineListViewItem::Declaration, entry.text, line, entry.access);
            break;
        case OutlineEntry::Namespace:
            scopes.append(entry.qualifiedName);
            row = builder.openScope(CodeOutlineListViewItem::Namespace, name, entry.text, line, entry.access);
            break;
        case OutlineEntry::Macro:
            if (builder.insideGroup())
                builder.leaveGroup();
            row = builder.addItem(CodeOutlineListViewItem::Macro, entry.text, line, entry.access);
            break;
        case OutlineEntry::Define:
            row = builder.addGrouped(groupDefines, entry.text, CodeOutlineListViewItem::Define,
                                     QStringLiteral("#defines"), line, entry.access);
            break;
        case OutlineEntry::Include:
            row = builder.addGrouped(groupIncludes, entry.text, CodeOutlineListViewItem::Include,
                                     QStringLiteral("#includes"), line, entry.access);
            break;
        default:
            break;
        }
        if (row) {
            // The row keeps its own copy of the entry, so m_entries can be emptied once the loop
            // is done.
            row->entry = entry;
            placed = row;
            ++m_rows;
        }
    }
    m_entries.clear();

    // Joins the documentation of the top-level rows, with a rule between two of them. Nested rows
    // add nothing. A plain name is escaped, while the documentation is HTML already and goes in as
    // it is.
    QString preview;
    for (Q3ListViewItem *top = m_structureView->firstChild(); top; top = top->nextSibling()) {
        auto *row = dynamic_cast<CodeOutlineListViewItem *>(top);
        if (!row || row->entry.qualifiedName.isEmpty() || row->entry.documentation.isEmpty())
            continue;
        if (!preview.isEmpty())
            preview += QLatin1String("<hr/>");
        preview += row->type == CodeOutlineListViewItem::Function ? row->signatureHtml()
                                                                  : row->entry.qualifiedName.toHtmlEscaped();
        preview += row->entry.documentation;
    }
    m_preview->setHtml(preview);
}

void OutlineWindow::syncStructure()
{
    if (m_path.isEmpty())
        return;
    CodeEdit *editor = findCodeEdit(m_path);
    if (!editor)
        return;
    const int caret = editor->caretLine();
    OutlineListViewItem *exact = nullptr;
    OutlineListViewItem *nearest = nullptr;
    walkRows(m_structureView->firstChild(), [&](Q3ListViewItem *item) {
        auto *row = dynamic_cast<OutlineListViewItem *>(item);
        if (!row)
            return;
        // The marked row is not remembered anywhere, so the walk takes the bold face off every
        // outline row before one gets it again.
        row->setBold(false);
        // An element is visited before its attribute rows, which share its line, so the first
        // match is the element itself.
        if (!exact && row->line == caret)
            exact = row;
        if (row->line >= 0 && row->line < caret)
            nearest = row;
    });
    OutlineListViewItem *chosen = exact ? exact : nearest;
    if (!chosen)
        chosen = dynamic_cast<OutlineListViewItem *>(m_structureView->firstChild());
    if (!chosen)
        return;
    chosen->setBold(true);
    {
        // This selection follows the caret and not the user, so the view's signals are held back
        // while it is made.
        const QSignalBlocker blocker(m_structureView);
        m_structureView->setSelected(chosen, true);
    }
    m_structureView->ensureItemVisible(chosen);
    // Climbs from the marked row to the nearest Register element, itself included, and scrolls the
    // map to 10 above its place: a previewY of 200 gives 190. Rows of the other kinds fail the
    // cast, which ends the climb at once.
    for (Q3ListViewItem *up = chosen; up; up = up->parent()) {
        auto *row = dynamic_cast<XMLOutlineListViewItem *>(up);
        if (!row)
            break;
        if (row->nodeText == QLatin1String("Register")) {
            m_registerMap->scrollToY(row->previewY - 10);
            break;
        }
    }
}

void OutlineWindow::editingFinished()
{
    syncStructure();
}

void OutlineWindow::editorSaved(Edit *edit)
{
    // The path has not changed, so without force buildOutline would take the outline as current
    // and return.
    if (edit && edit->fileName() == m_path)
        buildOutline(m_path, true);
}

void OutlineWindow::codeEditChanged(CodeEdit *edit)
{
    if (edit && edit->path() != m_path)
        buildOutline(edit->path(), true);
}

void OutlineWindow::viewStructureToggled(bool on)
{
    if (!on)
        return;
    buildOutline(m_path, false);
    m_pages->raiseWidget(m_structureView);
}

// The page to raise is read after the build, because a build may change m_currentPreview from the
// HTML page to the register map or back.
void OutlineWindow::viewPreviewToggled(bool on)
{
    if (!on)
        return;
    buildOutline(m_path, false);
    m_pages->raiseWidget(m_currentPreview);
}

void OutlineWindow::refresh()
{
    buildOutline(m_path, true);
}

// The target of buildC's timers. Being unforced, it goes on with a pending parse but does not
// start a finished outline over.
void OutlineWindow::refresh2()
{
    buildOutline(m_path, false);
}

void OutlineWindow::doubleClicked(Q3ListViewItem *item)
{
    // The cast also yields null for a null item, so a press on the empty part of the view ends
    // here.
    auto *row = dynamic_cast<OutlineListViewItem *>(item);
    if (!row || m_path.isEmpty())
        return;
    emit locateBookmark(Bookmark(m_path, row->line + 1, -1), row->contents());
}

// A press on the first column already goes to the line, without waiting for a double click.
void OutlineWindow::itemPressed(Q3ListViewItem *item, const QPoint &, int column)
{
    if (column == 0)
        doubleClicked(item);
}

void OutlineWindow::showEvent(QShowEvent *event)
{
    // Qt marks a widget visible before it sends the show event, so buildOutline's visibility test
    // passes here. If the path is still set, the outline was kept and is not built again.
    ZorvanDockWindow::showEvent(event);
    // A hidden window forgot its file; the current editor's comes back.
    if (m_path.isEmpty())
        if (CodeEdit *editor = CodeEdit::currentCodeEdit())
            buildOutline(editor->path(), false);
}
