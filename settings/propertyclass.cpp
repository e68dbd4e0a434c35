/*
 * Builds the description of one setting, either from texts handed in by code or from the installed
 * GUI text table, and answers questions about its choices. The table constructor and the Boolean
 * constructor finish with normaliseGroup(); the all-texts constructor stores page and group as
 * given. Choices and notes are parallel lists that setEnumerates() replaces together.
 */
#include "settings/propertyclass.h"

#include "foundation/debugprint.h"
#include "settings/guitexttable.h"

namespace {

QString catalogueText(const QString &name, const char *suffix)
{
    return GuiTextTable::lookup(name + QLatin1String(suffix));
}

// Limits are written in decimal; anything else (a hexadecimal text
// included) reads as no limit rather than as a guess.
int catalogueNumber(const QString &name, const char *suffix)
{
    bool ok = false;
    // A missing text also gives 0, so an absent limit and a written "0" look the same to the
    // caller.
    const int value = catalogueText(name, suffix).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

PropertyClass::PropertyClass(const QString &name, const QString &page, const QString &group,
                             const QString &shortText, const QString &longText,
                             const QString &defaultValue, int type, int sortRank)
    : m_name(name)
    , m_group(group)
    , m_shortText(shortText)
    , m_longText(longText)
    , m_defaultValue(defaultValue)
    , m_page(page)
    , m_type(type)
    , m_sortRank(sortRank)
{
}

PropertyClass::PropertyClass(const QString &name, int type, int sortRank)
    : m_name(name)
    , m_type(type)
    , m_sortRank(sortRank)
{
    // Without a text table (a program that builds no GUI) the class keeps
    // empty texts and stays as it was named.
    if (!GuiTextTable::installed())
        return;

    const QString pageKey = name + QLatin1String(".page");
    m_page = GuiTextTable::lookup(pageKey);
    // An empty page text is reported just like an absent one. The other texts below are optional
    // and stay empty without a warning.
    if (m_page.isEmpty() && DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 0x1, "PropertyClass::PropertyClass GUIBuilder message %s not found",
                    pageKey.toLocal8Bit().constData());
    m_group = catalogueText(name, ".group");
    m_shortText = catalogueText(name, ".short");
    m_longText = catalogueText(name, ".long");
    m_defaultValue = catalogueText(name, ".default");
    const QString choices = catalogueText(name, ".enumerates");
    // Empty parts are dropped, so "Low;;High;" gives the two choices "Low" and "High".
    if (!choices.isEmpty())
        m_enumerates = choices.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_suffix = catalogueText(name, ".suffix");
    m_minimum = catalogueNumber(name, ".minimum");
    m_maximum = catalogueNumber(name, ".maximum");
    // Has to follow the look-ups, as it rewrites the page and group they filled.
    normaliseGroup();
}

PropertyClass::PropertyClass(const QString &name, const QString &page, const QString &group,
                             const QString &shortText, const QString &longText,
                             BooleanDefault defaultYes, int sortRank)
    : m_name(name)
    , m_group(group)
    , m_shortText(shortText)
    , m_longText(longText)
    , m_defaultValue(defaultYes.yes ? QStringLiteral("Yes") : QStringLiteral("No"))
    , m_page(page)
    , m_type(Boolean)
    , m_enumerates({ QStringLiteral("No"), QStringLiteral("Yes") })
    , m_sortRank(sortRank)
{
    normaliseGroup();
}

PropertyClass::~PropertyClass() = default;

QString PropertyClass::longText() const
{
    return m_longText;
}

QStringList PropertyClass::enumerates() const
{
    if (m_type == Boolean && m_enumerates.isEmpty())
        return { QStringLiteral("No"), QStringLiteral("Yes") };
    return m_enumerates;
}

bool PropertyClass::linkedValue(const QString &, QString &) const
{
    // No link in the base class; the output text is left untouched.
    return false;
}

void PropertyClass::setEnumerates(const QStringList &choices)
{
    m_enumerates.clear();
    m_enumerateNotes.clear();
    if (choices.isEmpty())
        return;
    const QLatin1String mark("~~");
    // A first entry without the mark stores the whole list as written and leaves the notes empty.
    if (!choices.first().contains(mark)) {
        m_enumerates = choices;
        return;
    }
    for (const QString &entry : choices) {
        const qsizetype at = entry.indexOf(mark);
        // "Fast~~uses more memory" becomes the choice "Fast" with the note "uses more memory". An
        // entry without the mark gets a null note, which keeps both lists at the same length and
        // index.
        m_enumerates.append(at < 0 ? entry : entry.left(at));
        m_enumerateNotes.append(at < 0 ? QString() : entry.mid(at + mark.size()));
    }
}

void PropertyClass::normaliseGroup()
{
    // "Editor Options" becomes "Editor". The blank is part of the match, so a group named just
    // "Options" keeps its name.
    qsizetype cut = m_group.indexOf(QLatin1String(" Options"));
    if (cut < 0)
        cut = m_group.indexOf(QLatin1String(" Settings"));
    if (cut >= 0)
        m_group.truncate(cut);

    if (m_page == QLatin1String("General") || m_page == QLatin1String("C/C++")
        || m_page == QLatin1String("Linker"))
        m_page = QStringLiteral("Code");
    else if (m_page == QLatin1String("Debugging"))
        m_page = QStringLiteral("Debug");
}
