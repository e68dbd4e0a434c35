// One declaration of a C source as the source analyzer reports it for the
// outline: what it is, where it stands and what the preview says about it.
#pragma once

#include <QString>

struct OutlineEntry
{
    // Declaration types the outline makes rows for.
    enum Type {
        StructType = 2, ClassType = 3, UnionType = 4, Variable = 6, Function = 8, Member = 9,
        Parameter = 10, Typedef = 20, Method = 21, Namespace = 22, Constructor = 24,
        Destructor = 25, Operator = 26, FunctionTemplate = 30, EnumType = 31, TemplateType = 32,
        Macro = 500, Define = 501, Include = 503
    };
    enum Access { Protected = 2, Private = 3 };

    // The enclosing scope's name; empty at file level.
    QString scope;
    // The scope the declaration opens, shown in the preview.
    QString qualifiedName;
    // The row text.
    QString text;
    QString extra;
    // 1-based.
    int line = 0;
    int endLine = 0;
    bool hasBody = false;
    // A function that ends with "...".
    bool variadic = false;
    int access = 0;
    int type = 0;
    // HTML for the preview.
    QString documentation;
    // The bare name: a function's, or a parameter's.
    QString name;
    // A function's return type, or a parameter's type.
    QString typeName;
};
