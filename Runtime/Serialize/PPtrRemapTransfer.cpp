/*
 * Builds the backend with a zero base meta flag, so back() is valid before any push.
 */
#include "Runtime/Serialize/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(GenerateIDFunctor& functor, bool writeBack, uint32_t options)
    : m_Functor(functor), m_Options(options), m_WriteBack(writeBack) {
  m_MetaFlags.reserve(4);
  m_MetaFlags.push_back(0);
}
