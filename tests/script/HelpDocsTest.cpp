// The script help must stay true to the program. The reference describes
// exactly the interface scripts get: every registered method, property and
// global function appears in help/script_reference.html, and nothing appears
// there that is not registered. The guide's complete examples build against
// that interface, its excerpts of the shipped scripts are still in the files,
// and it names every shipped script.
//
// The help writes declarations as the interface tables write them
// ("void AddTrack(string &in,int,int,int)"), the engine reports them in its
// own normal form ("void AddTrack(const string&in, int, int, int)"). To compare
// the two, each documented declaration is registered in a scratch engine that
// knows only the type names, and the engine's own rendering of it is compared
// with that of the real registration.
#include "catalogue/ScriptCategory.h"
#include "script/ScriptInterface.h"
#include "support/TestSupport.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace AngelScript;

namespace {

// Key of the global functions in m_Methods. It is also the data-type value of their section in the
// help, so Documented compares the attribute with it directly.
const char* const kGlobal = "global";

// One side of the comparison: Registered fills it from the real engine, Documented from the help
// page. Both leave the lists sorted, which Minus relies on.
struct Interface {
    // type name ("global" for global functions) -> declarations in the engine's form
    std::map<std::string, std::vector<std::string>> m_Methods;
    // Keyed by type name like m_Methods, but with no "global" entry.
    std::map<std::string, std::vector<std::string>> m_Properties;
    std::vector<std::string> m_Problems;  // documented declarations the engine refused
    // Refused declarations count too, because the counter goes up before the engine sees the text.
    // That lets the total be held against the raw number of "decl" classes in the page.
    int m_Parsed = 0;                     // declarations found inside type sections
};

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // The search goes on one character after the last hit, so overlapping hits count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The text between each `open` and the next `close` after it. (Plain searches: the
// documents are long enough to exhaust the stack of a backtracking regex.)
std::vector<std::string> Pieces(const std::string& text, const std::string& open, const std::string& close)
{
    std::vector<std::string> pieces;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        // Neither marker becomes part of the piece.
        at += open.size();
        const size_t end = text.find(close, at);
        // An opening without a close ends the search and yields no piece.
        if (end == std::string::npos)
            break;
        pieces.push_back(text.substr(at, end - at));
        // Going on behind the close means that an opening marker inside a piece does not start a
        // piece of its own.
        at = end + close.size();
    }
    return pieces;
}

// "value" of name="value" in a tag's text; empty when absent.
std::string Attribute(const std::string& tag, const std::string& name)
{
    const std::string key = name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size();
    // For data-type="Song" the key is 11 characters long, so the value starts at 11, the closing
    // quote is at 15 and 4 characters are taken. Without a closing quote the rest of the tag is
    // returned.
    return tag.substr(from, tag.find('"', from) - from);
}

std::filesystem::path HelpFile(const std::string& name)
{
    return std::filesystem::path(KANTRIX_SOURCE_DIR) / "help" / name;
}

std::string Unescape(std::string text)
{
    // The ampersand must come last: "&amp;lt;" has to end as the text "&lt;". Replaced first, it
    // would leave an "&lt;" that the next entry turns into "<".
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#160;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : kEntities) {
        // Starting again one character on steps over the replacement, so "&amp;amp;" becomes
        // "&amp;" and is not unescaped a second time.
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    }
    return text;
}

// Makes the order of registration and the order on the page irrelevant: set_difference needs
// sorted input, and the property lists are compared whole with ==.
void Sort(Interface& api)
{
    for (auto& [type, list] : api.m_Methods)
        std::sort(list.begin(), list.end());
    for (auto& [type, list] : api.m_Properties)
        std::sort(list.begin(), list.end());
}

// The three false arguments leave out the object name, the namespace and the parameter names, so
// the help may name parameters without causing a difference. A null function gives "?".
std::string Declaration(const asIScriptFunction* f) { return f ? f->GetDeclaration(false, false, false) : "?"; }

// What the program registers.
Interface Registered(asIScriptEngine* engine)
{
    Interface api;
    for (asUINT t = 0; t < engine->GetObjectTypeCount(); ++t) {
        asITypeInfo* type = engine->GetObjectTypeByIndex(t);
        // The lookup creates the entry even for a type without methods, so the test, which walks
        // these entries, still notices methods the help lists for such a type.
        auto& methods = api.m_Methods[type->GetName()];
        for (asUINT m = 0; m < type->GetMethodCount(); ++m)
            methods.push_back(Declaration(type->GetMethodByIndex(m)));
        auto& properties = api.m_Properties[type->GetName()];
        for (asUINT p = 0; p < type->GetPropertyCount(); ++p)
            properties.push_back(type->GetPropertyDeclaration(p, false));
    }
    auto& globals = api.m_Methods[kGlobal];
    for (asUINT g = 0; g < engine->GetGlobalFunctionCount(); ++g)
        globals.push_back(Declaration(engine->GetGlobalFunctionByIndex(g)));
    Sort(api);
    return api;
}

// Stands in for every documented function and method. The scratch engine only registers
// declarations and never runs a script, so one empty body fits all signatures.
void Nothing(asIScriptGeneric*) {}

// Message callback of both engines used here. The second argument is the vector given to
// SetMessageCallback; a message at row 3, column 5 is stored as "(3, 5) text".
void CollectMessage(const asSMessageInfo* info, void* messages)
{
    static_cast<std::vector<std::string>*>(messages)->push_back(std::string("(")
                                                                    .append(std::to_string(info->row))
                                                                    .append(", ")
                                                                    .append(std::to_string(info->col))
                                                                    .append(") ")
                                                                    .append(info->message));
}

// What the help documents, rendered by a scratch engine that knows the same type names.
Interface Documented(const std::string& html, asIScriptEngine* real)
{
    Interface api;
    std::vector<std::string> messages;
    asIScriptEngine* scratch = asCreateScriptEngine();
    scratch->SetMessageCallback(asFUNCTION(CollectMessage), &messages, asCALL_CDECL);
    // All type names must be known before the first declaration is parsed, since a method of one
    // type may take or return any other.
    for (asUINT t = 0; t < real->GetObjectTypeCount(); ++t) {
        asITypeInfo* type = real->GetObjectTypeByIndex(t);
        // A value type needs a size, and asOBJ_POD spares it constructor and destructor
        // behaviours. asOBJ_NOCOUNT does the same for the reference counting of the other types,
        // so the bare names are enough to parse signatures.
        if (type->GetFlags() & asOBJ_VALUE)
            scratch->RegisterObjectType(type->GetName(), type->GetSize(), asOBJ_VALUE | asOBJ_POD);
        else
            scratch->RegisterObjectType(type->GetName(), 0, asOBJ_REF | asOBJ_NOCOUNT);
        // Creates empty lists up front, so a type the page leaves out still has an entry and the
        // test's at() on the properties does not throw.
        api.m_Methods[type->GetName()];
        api.m_Properties[type->GetName()];
    }
    api.m_Methods[kGlobal];

    // The marker stops in the middle of the tag, so each piece begins with the remaining
    // attributes, and the first '>' divides them from the section's body.
    for (const std::string& section : Pieces(html, "<section class=\"type\" ", "</section>")) {
        const std::string type = Attribute(section.substr(0, section.find('>')), "data-type");
        const std::string body = section.substr(section.find('>') + 1);
        const bool global = type == kGlobal;
        // "global" is no type of the engine, so it must be let through before the lookup.
        if (!global && !scratch->GetTypeInfoByName(type.c_str())) {
            api.m_Problems.push_back("section for a type that is not registered: " + type);
            // The declarations of a skipped section are not counted in m_Parsed, so the count
            // check in the test fails along with the recorded problem.
            continue;
        }
        // The marker leaves the class attribute open, so one search finds all three kinds: for
        // class="decl prop" the piece begins with " prop" and the closing quote.
        for (const std::string& piece : Pieces(body, "<code class=\"decl", "</code>")) {
            const std::string kind = piece.substr(0, piece.find("\">"));  // "", " fn" or " prop"
            const std::string text = Unescape(piece.substr(piece.find("\">") + 2));
            ++api.m_Parsed;
            // Keeps the reasons added to a problem to those of the declaration at hand.
            messages.clear();
            if (kind == " prop") {
                // A new property goes to the end of the type's list, so the count before
                // registering is its index afterwards: with two properties present, the third is
                // read back at index 2.
                const int before = static_cast<int>(scratch->GetTypeInfoByName(type.c_str())->GetPropertyCount());
                // Offset 0 does for every property, because no object of the scratch engine is
                // ever accessed.
                if (scratch->RegisterObjectProperty(type.c_str(), text.c_str(), 0) < 0) {
                    api.m_Problems.push_back(type + " property does not parse: " + text);
                    continue;
                }
                api.m_Properties[type].push_back(
                    scratch->GetTypeInfoByName(type.c_str())->GetPropertyDeclaration(before, false));
                continue;
            }
            asIScriptFunction* f = nullptr;
            // A global function may be described inside a type's section, marked "fn". It is
            // registered as a global and listed under kGlobal below, whichever section it stands
            // in.
            if (global || kind == " fn") {
                // A result of zero or more is the function's id; a negative one is an error code
                // and leaves f null, which is reported below.
                const int id = scratch->RegisterGlobalFunction(text.c_str(), asFUNCTION(Nothing), asCALL_GENERIC);
                f = id >= 0 ? scratch->GetFunctionById(id) : nullptr;
            } else {
                const int id =
                    scratch->RegisterObjectMethod(type.c_str(), text.c_str(), asFUNCTION(Nothing), asCALL_GENERIC);
                f = id >= 0 ? scratch->GetFunctionById(id) : nullptr;
            }
            if (!f) {
                std::string why;
                for (const std::string& m : messages)
                    why += " [" + m + "]";
                api.m_Problems.push_back(type + " declaration does not parse: " + text + why);
                continue;
            }
            // Stores the engine's rendering of the declaration, not the text of the page, so
            // spacing and spelling variants such as "string &in" compare equal to the registered
            // form.
            api.m_Methods[global || kind == " fn" ? kGlobal : type].push_back(Declaration(f));
        }
    }
    // The lists hold copies of the declarations as strings, so they outlive the engine.
    scratch->ShutDownAndRelease();
    Sort(api);
    return api;
}

// What a has beyond b; both must be sorted. Repeats count: {x, x} minus {x} leaves one x, which is
// how a declaration listed twice in the help shows up.
std::vector<std::string> Minus(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Puts each entry on an indented line of its own for a failure message; an empty list gives an
// empty string.
std::string Join(const std::vector<std::string>& list)
{
    std::ostringstream out;
    for (const std::string& s : list)
        out << "\n    " << s;
    return out.str();
}

// Gives each test a new engine holding the program's script interface, so modules or a message
// callback set by one test do not reach the next.
class HelpDocsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Engine = asCreateScriptEngine();
        // A fatal failure here makes googletest skip the test body, so the tests can use m_Engine
        // without checking it. TearDown still runs, hence its null check.
        ASSERT_TRUE(RegisterScriptInterface(m_Engine));
    }
    void TearDown() override
    {
        if (m_Engine)
            m_Engine->ShutDownAndRelease();
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers
    // registration and shutdown of the engine.
    testing_support::LogInTempFolder m_Log;
    asIScriptEngine* m_Engine = nullptr;
};

TEST_F(HelpDocsTest, ReferenceDocumentsExactlyTheRegisteredInterface)
{
    const std::string html = testing_support::ReadFile(HelpFile("script_reference.html"));
    ASSERT_FALSE(html.empty());

    const Interface registered = Registered(m_Engine);
    const Interface documented = Documented(html, m_Engine);
    EXPECT_TRUE(documented.m_Problems.empty()) << Join(documented.m_Problems);
    // A declaration written outside a type section, or with a misspelt class, would be skipped.
    EXPECT_EQ(static_cast<size_t>(documented.m_Parsed), Occurrences(html, "class=\"decl"));

    for (const auto& [type, methods] : registered.m_Methods) {
        const auto doc = documented.m_Methods.find(type);
        // Has to be a named object: listed is a reference and binds either to this or to the
        // documented list, without a copy.
        const std::vector<std::string> none;
        const std::vector<std::string>& listed = doc == documented.m_Methods.end() ? none : doc->second;
        // The difference is taken both ways, first for what the help lacks, then for what it has
        // too much of. EXPECT lets the loop go on, so one run reports every type.
        EXPECT_TRUE(Minus(methods, listed).empty())
            << type << ": registered but not in script_reference.html:" << Join(Minus(methods, listed));
        EXPECT_TRUE(Minus(listed, methods).empty())
            << type
            << ": in script_reference.html but not registered (or listed twice):" << Join(Minus(listed, methods));
    }
    for (const auto& [type, properties] : registered.m_Properties) {
        const std::vector<std::string>& listed = documented.m_Properties.at(type);
        // Comparing whole lists catches missing, surplus and repeated properties at once, since
        // both sides are sorted.
        EXPECT_EQ(properties, listed) << type << " properties differ:" << Join(properties)
                                      << "\n  documented:" << Join(listed);
    }
}

// Needed beside the comparison above, where a type with neither methods nor properties would pass
// without a section: its lists are empty on both sides.
TEST_F(HelpDocsTest, EveryRegisteredTypeHasItsOwnSection)
{
    const std::string html = testing_support::ReadFile(HelpFile("script_reference.html"));
    for (asUINT t = 0; t < m_Engine->GetObjectTypeCount(); ++t) {
        const std::string name = m_Engine->GetObjectTypeByIndex(t)->GetName();
        EXPECT_NE(html.find("data-type=\"" + name + "\""), std::string::npos) << "no section for " << name;
    }
    EXPECT_NE(html.find("data-type=\"global\""), std::string::npos);
    // Kinds of registration the help has no section for.
    EXPECT_EQ(m_Engine->GetGlobalPropertyCount(), 0u);
    EXPECT_EQ(m_Engine->GetEnumCount(), 0u);
    EXPECT_EQ(m_Engine->GetFuncdefCount(), 0u);
}

// The help is opened from the program folder with no network: every link inside
// and between the two documents must lead somewhere, and nothing may be fetched.
TEST(HelpDocs, LinksResolveAndNothingIsFetched)
{
    const std::vector<std::string> docs = {"script_reference.html", "script_functions.html"};
    // Filled for both documents before any link is followed, because a link in the first may point
    // to an anchor in the second.
    std::map<std::string, std::set<std::string>> ids;
    std::map<std::string, std::string> text;
    // The whitespace in front keeps attributes that merely end in "id" from being taken for an id.
    const std::regex idPattern(R"re(\sid="([^"]+)")re");
    for (const std::string& doc : docs) {
        // The text is kept in the map because the regex iterators, and the matches they give,
        // point into the string and need it to stay alive.
        text[doc] = testing_support::ReadFile(HelpFile(doc));
        ASSERT_FALSE(text[doc].empty()) << doc;
        for (std::sregex_iterator i(text[doc].begin(), text[doc].end(), idPattern), end; i != end; ++i)
            EXPECT_TRUE(ids[doc].insert((*i)[1]).second) << doc << ": id used twice: " << (*i)[1];
    }
    const std::regex linkPattern(R"re(\s(href|src)="([^"]*)")re");
    for (const std::string& doc : docs) {
        const std::string& html = text[doc];
        for (std::sregex_iterator i(html.begin(), html.end(), linkPattern), end; i != end; ++i) {
            const std::string target = (*i)[2];
            // A colon marks a scheme such as "https:" or "mailto:", or a drive letter; a relative
            // link within the help has none.
            EXPECT_EQ(target.find(':'), std::string::npos) << doc << ": link leaves the program folder: " << target;
            const size_t hash = target.find('#');
            const std::string file = hash == std::string::npos ? target : target.substr(0, hash);
            const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
            // "script_functions.html#a" splits into file and anchor "a". "#a" has an empty file
            // part and so refers to the document it stands in.
            const std::string inDoc = file.empty() ? doc : file;
            EXPECT_TRUE(std::filesystem::exists(HelpFile(inDoc))) << doc << ": no file " << inDoc;
            if (!anchor.empty()) {
                // Ids were collected only from the two documents, so an anchor into any other file
                // is reported as missing.
                EXPECT_TRUE(ids[inDoc].count(anchor)) << doc << ": no anchor " << target;
            }
        }
        EXPECT_EQ(html.find("<script"), std::string::npos) << doc;
        EXPECT_EQ(html.find("url("), std::string::npos) << doc;
    }
    // A stylesheet can load further files as well, through url() or @import, so it is held to the
    // same rule.
    const std::string css = testing_support::ReadFile(HelpFile("help.css"));
    EXPECT_EQ(css.find("url("), std::string::npos);
    EXPECT_EQ(css.find("@import"), std::string::npos);
}

// The text inside every <pre class="CLASS" ATTRIBUTE="value"><code>...</code></pre>, with the value.
std::vector<std::pair<std::string, std::string>> Blocks(const std::string& html, const std::string& cls,
                                                        const std::string& attribute)
{
    std::vector<std::pair<std::string, std::string>> out;
    // The marker fixes the order and spacing of the attributes, class first, and ends at the
    // opening quote, so each piece starts with the attribute's value. Tags written otherwise are
    // not found; callers notice by comparing the number of blocks with Occurrences.
    for (const std::string& piece : Pieces(html, "<pre class=\"" + cls + "\" " + attribute + "=\"", "</code></pre>")) {
        const size_t code = piece.find("\"><code>");
        // The 8 is the length of the separator searched for above, from the closing quote through
        // the end of the code tag.
        if (code != std::string::npos)
            out.emplace_back(piece.substr(0, code), Unescape(piece.substr(code + 8)));
    }
    return out;
}

std::string Trim(const std::string& s)
{
    // Carriage returns count as blanks, so files with Windows and Unix line ends compare equal.
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Since each line is trimmed, an excerpt may be indented differently from the script it quotes.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(Trim(line));
    return lines;
}

// Where the excerpt's lines (blank lines and "..." gaps skipped) stand in order in the file;
// empty when they do not.
std::string ExcerptMismatch(const std::string& excerpt, const std::string& file)
{
    const std::vector<std::string> source = Lines(file);
    size_t at = 0;
    for (const std::string& line : Lines(excerpt)) {
        if (line.empty() || line == "...")
            continue;
        // Takes the first match from the current place on and never goes back, which enforces the
        // order: against a file a, b, c the excerpt "a, c" passes, while "c, a" returns "a". File
        // lines passed over are not reported, even where the excerpt has no "...".
        while (at < source.size() && source[at] != line)
            ++at;
        if (at == source.size())
            return line;
        // Moves past the matched line, so a line quoted twice must also stand twice in the file.
        ++at;
    }
    return "";
}

// Index of the category whose folder has exactly this name, or -1. The guide marks its examples
// with these folder names.
int CategoryOfFolder(const std::string& folder)
{
    for (int c = 0; c < kScriptCategoryCount; ++c)
        if (folder == CategoryInfo(c).m_Folder)
            return c;
    return -1;
}

TEST_F(HelpDocsTest, CompleteExamplesOfTheGuideBuild)
{
    const std::string html = testing_support::ReadFile(HelpFile("script_functions.html"));
    const auto examples = Blocks(html, "script", "data-stage");
    // An example without a data-stage attribute would be missed by Blocks and never built; the
    // plain count of the tags exposes it.
    EXPECT_EQ(examples.size(), Occurrences(html, "<pre class=\"script\""));
    std::set<int> stages;
    std::vector<std::string> messages;
    m_Engine->SetMessageCallback(asFUNCTION(CollectMessage), &messages, asCALL_CDECL);
    int n = 0;
    for (const auto& [stage, text] : examples) {
        const int category = CategoryOfFolder(stage);
        ASSERT_GE(category, 0) << "unknown stage " << stage;
        stages.insert(category);
        const std::string name = "example" + std::to_string(n++);
        asIScriptModule* module = m_Engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
        ASSERT_GE(module->AddScriptSection("script", text.c_str(), text.size()), 0);
        messages.clear();
        // The example is only built; its entry function is not called, so no song is needed.
        EXPECT_GE(module->Build(), 0) << "the " << stage << " example does not build:" << Join(messages) << "\n"
                                      << text;
        // The lookup compares the whole signature, so a wrong parameter type gives null just as a
        // missing function does.
        EXPECT_NE(module->GetFunctionByDecl(CategoryInfo(category).m_EntryDeclaration), nullptr)
            << "the " << stage << " example lacks " << CategoryInfo(category).m_EntryDeclaration;
        EXPECT_NE(module->GetFunctionByDecl("string GetDescription()"), nullptr) << stage;
        module->Discard();
    }
    // The set holds each stage once however many examples it has, so its size reaches the category
    // count only when no stage is left out.
    EXPECT_EQ(stages.size(), static_cast<size_t>(kScriptCategoryCount)) << "every stage has a complete example";
}

TEST(HelpDocs, ExcerptsOfShippedScriptsAreStillInTheFiles)
{
    const std::string html = testing_support::ReadFile(HelpFile("script_functions.html"));
    const auto excerpts = Blocks(html, "excerpt", "data-script");
    // Without this, a page with no excerpts would pass: the count check would compare zero with
    // zero and the loop would do nothing.
    EXPECT_FALSE(excerpts.empty());
    EXPECT_EQ(excerpts.size(), Occurrences(html, "<pre class=\"excerpt\""));
    for (const auto& [script, text] : excerpts) {
        // The data-script value is a path relative to the scripts folder.
        const std::filesystem::path file = std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts" / script;
        ASSERT_TRUE(std::filesystem::exists(file)) << "the guide quotes a script that is gone: " << script;
        EXPECT_EQ(ExcerptMismatch(text, testing_support::ReadFile(file)), "")
            << "help/script_functions.html quotes " << script << " with a line that is no longer there (or out of "
            << "order)";
    }
}

TEST(HelpDocs, GuideNamesEveryShippedScript)
{
    const std::string html = testing_support::ReadFile(HelpFile("script_functions.html"));
    const std::filesystem::path scripts = std::filesystem::path(KANTRIX_SOURCE_DIR) / "scripts";
    for (int c = 0; c < kScriptCategoryCount; ++c) {
        const std::filesystem::path folder = scripts / CategoryInfo(c).m_Folder;
        // A category without a folder of shipped scripts has nothing to be named in the guide.
        if (!std::filesystem::is_directory(folder))
            continue;
        // Looks only at the files directly in the folder; scripts in subfolders are not visited.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".as")
                continue;
            const std::string name = entry.path().stem().string();
            // The name must stand alone inside the strong tags, so a mention in running text, or a
            // longer name containing it, does not count.
            EXPECT_NE(html.find("<strong>" + name + "</strong>"), std::string::npos)
                << "help/script_functions.html does not walk through the shipped " << CategoryInfo(c).m_Folder
                << " script " << name;
        }
    }
}

}  // namespace
