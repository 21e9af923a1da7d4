#include "cli/ScriptChoice.h"

#include "cli/Reporter.h"
#include "catalogue/ScriptCatalogue.h"
#include "catalogue/ScriptCategory.h"

#include <cctype>

namespace {
std::string Lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

ScriptEntry* ScriptChoice::Resolve(const ScriptCatalogue& catalogue, int category, const std::string& name,
                                   Reporter& reporter, std::string& error)
{
    const ScriptCategoryInfo& info = CategoryInfo(category);
    if (catalogue.Count(category) == 0) {
        error = std::string("no ") + Lowered(info.m_DisplayName) + " script in scripts/" + info.m_Folder +
                " loaded (see 'kantrix-cli scripts')";
        return nullptr;
    }
    if (name.empty())
        return catalogue.At(category, 0);
    ScriptEntry* entry = catalogue.FindScript(category, name);
    if (entry && entry->m_Name != name)
        reporter.Info(TookClosest(category, name, entry->m_Name));
    return entry;
}

std::string ScriptChoice::TookClosest(int category, const std::string& asked, const std::string& taken)
{
    return "No " + Lowered(CategoryInfo(category).m_DisplayName) + " script is named \"" + asked +
           "\"; took the closest: \"" + taken + "\"";
}
