// What solution loading throws, and the two questions it may ask its caller.
#pragma once

#include <QString>

class ProjectTemplates;

struct SolutionLoadError
{
    SolutionLoadError(const QString &file, const QString &message)
        : file(file), message(message) { }
    SolutionLoadError(const QString &file, const QString &message, int line, int column)
        : file(file), hasPosition(true), message(message), line(line), column(column) { }

    QString file;
    bool hasPosition = false;
    // Begins with a blank when it is meant to follow the file name.
    QString message;
    int line = 0;
    int column = 0;
};

class ProjectFileNotFoundErrorHandler
{
public:
    virtual ~ProjectFileNotFoundErrorHandler() = default;
    // True when the file is now there and loading may go on.
    virtual bool fileNotFound(const QString &fileName) = 0;
};

class TemplateNotFoundErrorHandler
{
public:
    virtual ~TemplateNotFoundErrorHandler() = default;
    // True when a template was chosen; its name is then in templateName.
    virtual bool chooseTemplate(ProjectTemplates &templates, const QString &projectName,
                                QString &templateName) = 0;
};
