/*
 * Keeps string parameters in a map: setting overwrites, while looking up uses find and inserts
 * nothing.
 */
#include "model/RenderEvent.h"

void RenderEvent::SetParam(const std::string& key, const std::string& value) { m_Parameters[key] = value; }

std::string RenderEvent::GetParam(const std::string& key) const
{
    const auto it = m_Parameters.find(key);
    return it == m_Parameters.end() ? std::string() : it->second;
}
