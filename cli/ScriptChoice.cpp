/*
 * Turns a script name into a catalogue entry and words the messages for when that is not
 * straightforward. Resolve takes the catalogue's match, and when its name differs from the one
 * asked for, WhyNotLoaded decides between an error and a notice from TookClosest.
 */
#include "cli/ScriptChoice.h"

#include "app/App.h"
#include "base/ProgramFolder.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"
#include "cli/Reporter.h"
#include "script/ScriptBuild.h"
#include "script/ScriptFile.h"

#include <cctype>
#include <system_error>

namespace {
std::string Lowered(std::string text)
{
    // The cast keeps bytes above 127 from going in as negative values, which std::tolower does not
    // allow.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

ScriptEntry* ScriptChoice::Resolve(const ScriptCatalogue& catalogue, int category, const std::string& name,
                                   Reporter& reporter, std::string& error)
{
    const ScriptCategoryInfo& info = CategoryInfo(category);
    // Checked first, because the default below takes entry 0 and needs one to exist.
    if (catalogue.Count(category) == 0) {
        error = std::string("no ") + Lowered(info.m_DisplayName) + " script in scripts/" + info.m_Folder +
                " loaded (see 'kantrix-cli scripts')";
        return nullptr;
    }
    if (name.empty())
        return catalogue.At(category, 0);
    ScriptEntry* entry = catalogue.FindScript(category, name);
    // The comparison is exact, so a name that differs only in case also counts as not found and is
    // looked for on disk.
    if (entry && entry->m_Name != name) {
        // A file of exactly that name is there but did not load: the closest script
        // would make another song than the one asked for.
        const std::string why = WhyNotLoaded(category, name);
        if (!why.empty()) {
            error = "the " + Lowered(info.m_DisplayName) + " script \"" + name + "\" did not build: " + why;
            return nullptr;
        }
        reporter.Info(TookClosest(category, name, entry->m_Name));
    }
    return entry;
}

std::string ScriptChoice::WhyNotLoaded(int category, const std::string& name)
{
    // Only a plain file name inside the category's folder is looked up. The empty result tells
    // Resolve to go on with the closest script.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    const auto file = ProgramFolder() / "scripts" / CategoryInfo(category).m_Folder / (name + ".as");
    // With an error code the lookup does not throw: a path that can't be examined counts as no
    // file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return {};
    std::string text;
    switch (ReadScriptFile(file, text)) {
    case ScriptFileResult::Ok: break;
    case ScriptFileResult::TooShort: return "the file is too short to be a script";
    default: return "the file can not be read";
    }
    // Without an application object the check is handed a null engine.
    const App* app = App::Existing();
    const std::string why = ScriptBuild::WhyNotBuilt(app ? app->Engine() : nullptr, category, text);
    // It builds now (it was changed since the scan): the catalogue still lacks it.
    return why.empty() ? "it was not loaded when the scripts were scanned" : why;
}

std::string ScriptChoice::TookClosest(int category, const std::string& asked, const std::string& taken)
{
    return "No " + Lowered(CategoryInfo(category).m_DisplayName) + " script is named \"" + asked +
           "\"; took the closest: \"" + taken + "\"";
}
