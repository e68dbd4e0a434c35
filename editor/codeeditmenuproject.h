// What the code editor's context menu asks of the loaded solution about the
// editor's file. The project window answers unless another answerer was
// installed (tests install their own).
#pragma once

class Path;
class ProjectElement;

class CodeEditMenuProject
{
public:
    virtual ~CodeEditMenuProject() = default;
    // The project element of the file in the active configuration; null
    // when no project of the loaded solution holds it.
    virtual ProjectElement *fileElement(const Path &file) = 0;
    // The element selected in the shown project explorer when it is the
    // file's; else null.
    virtual ProjectElement *selectedFileElement(const Path &file) = 0;
    // Whether a solution with projects is loaded.
    virtual bool solutionHasProjects() = 0;
    // Whether the element has a build step of its own in the active
    // configuration.
    virtual bool hasOwnBuildStep(ProjectElement *element) = 0;

    // The answerer in use; an installed one is not owned, and null restores
    // the project window's.
    static CodeEditMenuProject *instance();
    static void setInstance(CodeEditMenuProject *project);
};
