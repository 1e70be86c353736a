/*
 * Keeps shader messages in an ordered set, answers whether any is an error, and drops the entries
 * not marked keep.
 */
#include "External/pixwright/Library/ShaderErrors.h"

namespace Pixwright {

void ShaderErrors::AddError(const std::string& message, int line, bool warning, bool keep) {
  // Because set insertion ignores an entry equal under operator<, the first entry with the same
  // line and message wins, even if its warning or keep flag differs.
  m_Entries.insert(Entry{message, line, warning, keep});
}

bool ShaderErrors::HasErrors() const {
  for (const Entry& entry : m_Entries)
    if (!entry.warning) return true;
  return false;
}

void ShaderErrors::RemoveTransient() {
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if (it->keep)
      ++it;
    else
      it = m_Entries.erase(it);
  }
}

}  // namespace Pixwright
