/*
 * Takes a snapshot of a script module's non-constant globals and copies it back, so that a run can
 * start from the same values without rerunning the initialisers. The snapshot hangs on the module
 * as user data under one tag: recording replaces it, restoring reads it and the cleanup callback
 * frees it. A single variable that cannot be copied sends the whole module through the engine's
 * reset instead.
 */
#include "script/FirstValues.h"

#include <cstring>
#include <string>
#include <vector>

using namespace AngelScript;

namespace {

constexpr asPWORD kFirstValuesTag = 0x4B524656;

// Keeps raw addresses of the module's variables, so it is valid only while those variables stay
// where they were when read.
struct FirstValues {
    struct Bytes {
        void* m_Address;
        std::vector<unsigned char> m_Value;
    };
    struct Text {
        std::string* m_Address;
        std::string m_Value;
    };
    std::vector<Bytes> m_Bytes;
    std::vector<Text> m_Texts;
    bool m_Copyable = true;  // every variable is one of the two kinds above
};

FirstValues* Read(asIScriptModule* module)
{
    auto* values = new FirstValues;
    asIScriptEngine* engine = module->GetEngine();
    const int stringType = engine->GetTypeIdByDecl("string");
    for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i) {
        int typeId = 0;
        bool isConst = false;
        if (module->GetGlobalVar(i, nullptr, nullptr, &typeId, &isConst) < 0) {
            values->m_Copyable = false;
            continue;
        }
        if (isConst)
            continue;  // a script cannot change it
        void* address = module->GetAddressOfGlobalVar(i);
        if (!address) {
            values->m_Copyable = false;
            continue;
        }
        if (typeId == stringType) {
            auto* text = static_cast<std::string*>(address);
            values->m_Texts.push_back({text, *text});
            continue;
        }
        size_t size = 0;
        // Handles and script objects match neither branch and keep size 0: their bytes hold
        // references, which a plain copy would duplicate without counting.
        if (!(typeId & asTYPEID_MASK_OBJECT)) {
            size = static_cast<size_t>(engine->GetSizeOfPrimitiveType(typeId));  // numbers and enums
        } else if (!(typeId & (asTYPEID_OBJHANDLE | asTYPEID_SCRIPTOBJECT))) {
            const asITypeInfo* type = engine->GetTypeInfoById(typeId);
            if (type && (type->GetFlags() & asOBJ_POD) && (type->GetFlags() & asOBJ_VALUE))
                size = type->GetSize();  // Time and other plain values
        }
        if (size == 0) {
            values->m_Copyable = false;
            continue;
        }
        const auto* bytes = static_cast<const unsigned char*>(address);
        values->m_Bytes.push_back({address, std::vector<unsigned char>(bytes, bytes + size)});
    }
    return values;
}

void Free(asIScriptModule* module) { delete static_cast<FirstValues*>(module->GetUserData(kFirstValuesTag)); }

}  // namespace

void RecordFirstValues(asIScriptModule* module)
{
    if (!module)
        return;
    // SetUserData returns the pointer it replaces, so the previous record is freed here; the first
    // time that is null.
    delete static_cast<FirstValues*>(module->SetUserData(Read(module), kFirstValuesTag));
}

int RestoreFirstValues(asIScriptModule* module, asIScriptContext* context)
{
    const auto* values = static_cast<const FirstValues*>(module->GetUserData(kFirstValuesTag));
    if (!values || !values->m_Copyable) {
        const int result = module->ResetGlobalVars(context);
        // Recorded only when there was no record yet. One marked not copyable stays as it is, so
        // it is not read again on later runs.
        if (result >= 0 && !values)
            RecordFirstValues(module);
        return result;
    }
    for (const FirstValues::Bytes& value : values->m_Bytes)
        std::memcpy(value.m_Address, value.m_Value.data(), value.m_Value.size());
    // Strings are assigned, not copied as bytes, because each owns its buffer.
    for (const FirstValues::Text& text : values->m_Texts)
        *text.m_Address = text.m_Value;
    return 0;
}

void InstallFirstValuesCleanup(asIScriptEngine* engine)
{
    if (engine)
        engine->SetModuleUserDataCleanupCallback(Free, kFirstValuesTag);
}
