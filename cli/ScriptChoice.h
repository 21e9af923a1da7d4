#pragma once
// Picks a stage script by name as the core does (the closest name of the
// category), or the category's first script when no name is given, as the
// new-project dialog preselects it.
#include <string>

struct ScriptEntry;
class ScriptCatalogue;
class Reporter;

class ScriptChoice {
public:
    // The entry, or null with `error` when the category has no script at all, or when
    // the name is that of a file of the category that did not load (the error says
    // why: its first compile error, for example). When the name was not exact,
    // `reporter` is told which script was taken.
    static ScriptEntry* Resolve(const ScriptCatalogue& catalogue, int category, const std::string& name,
                                Reporter& reporter, std::string& error);
    // Why the file of that name in the category's folder did not load; empty when there is none.
    static std::string WhyNotLoaded(int category, const std::string& name);
    // "No <category> script is named "<asked>"; took the closest: "<taken>"".
    static std::string TookClosest(int category, const std::string& asked, const std::string& taken);
};
