// What a caller of the solution writer answers when a project file cannot
// be written: whether to try once more.
#pragma once

class ProjectElement;

class ProjectFileSaveErrorHandler
{
public:
    virtual ~ProjectFileSaveErrorHandler() = default;
    // The element's file could not be written; true asks for one more try.
    virtual bool handle(ProjectElement *element) = 0;
};
