// The script string: the add-on's std::string type, plus the two conversions
// stage scripts have always used.
#include "script/ScriptInterface.h"

#include <angelscript/scriptstdstring.h>

#include <cstdlib>
#include <string>

using namespace AngelScript;

namespace {

int StringToInt(const std::string& text) { return std::atoi(text.c_str()); }
double StringToFloat(const std::string& text) { return std::atof(text.c_str()); }

}  // namespace

bool RegisterScriptString(asIScriptEngine* engine)
{
    RegisterStdString(engine);
    bool ok = engine->GetTypeInfoByName("string") != nullptr;
    ok = engine->RegisterObjectMethod("string", "int toInt() const", asFUNCTION(StringToInt), asCALL_CDECL_OBJLAST) >=
             0 &&
         ok;
    ok = engine->RegisterObjectMethod("string", "double toFloat() const", asFUNCTION(StringToFloat),
                                      asCALL_CDECL_OBJLAST) >= 0 &&
         ok;
    return ok;
}
