#pragma once
// What the pipeline needs of the object that owns the current project (the
// application object, or a test's stand-in), without including it: the
// script engine the stages run on, and the hand-over of the current project.
#include <angelscript.h>

class Project;

class ProjectOwner {
public:
    virtual ~ProjectOwner() = default;
    // The engine every stage script runs on; null when none could be created.
    virtual AngelScript::asIScriptEngine* ScriptEngine() = 0;
    // `project` becomes the current project (the owner deletes the previous one).
    virtual void AdoptProject(Project* project) = 0;
    // `project` is being deleted: the owner stops reading it and no longer keeps it.
    virtual void ForgetProject(Project* project) = 0;
};

// The owner in use, or null. Set on the UI thread only.
ProjectOwner* CurrentProjectOwner();
void SetProjectOwner(ProjectOwner* owner);
