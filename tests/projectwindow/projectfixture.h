// A project as the editor tests need it: the test host's project system with
// a solution file in /p, a project "app" (so $(ProjectDir) is /p) and its
// folder "src", plus the real environment settings for the options and
// dialog geometries.
#pragma once

#include "common/findoptions.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "projecthost.h"

#include <memory>

namespace testsupport {

class ProjectFixture
{
public:
    ProjectFixture()
    {
        solution = host.newSolution(QStringLiteral("/p/board.emProject"), QStringLiteral("board"));
        project = ProjectHost::addProject(solution, QStringLiteral("app"));
        folder = ProjectHost::addFolder(project, QStringLiteral("src"));
    }

    // A value of a new class of the type on the folder in "Debug".
    std::unique_ptr<ProjectPropertyValue> folderValue(const QString &name, int type,
                                                      const QString &text = QString())
    {
        PropertyClass *cls = host.newClass(name, type);
        cls->setShortText(name);
        cls->setLongText(QStringLiteral("About ") + name);
        auto value = std::make_unique<ProjectPropertyValue>(cls, QStringLiteral("Debug"), folder);
        if (!text.isNull())
            value->setValue(text);
        return value;
    }

    FindOptions env;
    ProjectHost host;
    ProjectElement *solution = nullptr;
    ProjectElement *project = nullptr;
    ProjectElement *folder = nullptr;
};

} // namespace testsupport
