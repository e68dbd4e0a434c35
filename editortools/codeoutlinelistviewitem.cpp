/*
 * Chooses the picture of an outline row and renders a function's record as a preformatted
 * declaration. Row type decides the picture, refined by access for functions and variables. The
 * signature is assembled as plain text from the entry and its parameters and escaped once at the
 * end, so the alignment is counted in visible characters.
 */
#include "editortools/codeoutlinelistviewitem.h"

#include "gui/images/imagecatalogue.h"

const QPixmap *CodeOutlineListViewItem::pixmap(int column) const
{
    if (column != 0)
        return nullptr;
    switch (type) {
    case Namespace: return bracesPixmap();
    case TypeScope:
    case Declaration:
    case ClassScope:
    case Type: return typePixmap();
    case Function:
        // Any access other than protected or private gets the plain picture.
        return m_access == OutlineEntry::Protected ? protectedFunctionPixmap()
                : m_access == OutlineEntry::Private ? privateFunctionPixmap() : functionPixmap();
    case Variable:
        return m_access == OutlineEntry::Protected ? protectedVariablePixmap()
                : m_access == OutlineEntry::Private ? privateVariablePixmap() : variablePixmap();
    case Macro:
    case Define:
    case Include: return macroPixmap();
    case Alert: return alertPixmap();
    default: return nullptr;
    }
}

namespace {

// "char *" and "b" read "char *b", as they are written.
QString declarator(const QString &type, const QString &name)
{
    if (type.endsWith(QLatin1Char('*')) || type.endsWith(QLatin1Char('&')) || name.isEmpty())
        return type + name;
    return type + QLatin1Char(' ') + name;
}

} // namespace

QString CodeOutlineListViewItem::signatureHtml() const
{
    const QString prefix = declarator(entry.typeName, entry.name) + QLatin1Char('(');
    // For "int f(" this is six spaces, which puts each later parameter under the first.
    const QString indent(prefix.size(), QLatin1Char(' '));
    QString text = prefix;
    for (int i = 0; i < parameters.size(); ++i) {
        if (i > 0)
            text += QLatin1String(",\n") + indent;
        text += declarator(parameters[i].typeName, parameters[i].name);
    }
    // The dots count as a last parameter, on a line of their own unless they stand alone.
    if (entry.variadic)
        text += parameters.isEmpty() ? QStringLiteral("...") : QLatin1String(",\n") + indent + QLatin1String("...");
    // Template arguments and references are text, not markup.
    return QLatin1String("<pre>") + (text + QLatin1String(");")).toHtmlEscaped() + QLatin1String("</pre>");
}
