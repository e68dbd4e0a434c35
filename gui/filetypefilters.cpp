/*
 * Builds one shared table from filter texts and reads the extensions back from it. Each text is
 * cut at its first bar into a description and patterns, and the first description an extension
 * gets stays, so the order of the built-in list matters: "h" is described as "C Header Files", not
 * by the later "C Files".
 */
#include "gui/filetypefilters.h"

void FileTypeFilters::add(const QString &filter)
{
    m_filters << filter;
    // A text without a bar is still listed as a filter but describes no extension.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    const QString description = bar < 0 ? filter : filter.left(bar);
    const QString patterns = bar < 0 ? QString() : filter.mid(bar + 1);
    for (const QString &pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!m_descriptions.contains(pattern))
            m_descriptions.insert(pattern, description);
    }
}

const FileTypeFilters &fileTypeFilters()
{
    static const FileTypeFilters table = [] {
        FileTypeFilters filters;
        for (const char *text :
             {"C Source Files|c", "C Header Files|h", "C Files|c;h", "C++ Source Files|cpp;cxx;cc",
              "C++ Header Files|hpp;hxx", "C++ Files|cpp;cxx;cc;h;hpp;hxx",
              "C and C++ Files|c;cpp;cxx;cc;h;hpp;hxx", "Text Files|txt;log",
              "Assembly Source Files|asm;s;inc", "Java Source Files|java",
              "JavaScript Files|js;jse;scr", "Python Files|py", "Web Files|htm;html;css",
              "XML Files|xml;xsd;xsl;xslt", "VHDL Files|vhd;vhdl;bsd;bsdl",
              "STAPL Files|stapl;jam", "Project Files|hvProject", "All Files|*"})
            filters.add(QString::fromLatin1(text));
        return filters;
    }();
    return table;
}

QStringList allFileTypePatterns()
{
    // QMap keys come out sorted and unique, which gives the order the header promises.
    return fileTypeFilters().descriptions().keys().join(QLatin1Char(';'))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
