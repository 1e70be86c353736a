/*
 * Out-of-line steps of the binary reader: the count check that guards container and typeless
 * reads, and the typeless size and byte reads.
 */
#include "Runtime/Serialize/BinaryReadTransfer.h"

bool BinaryReadTransfer::CheckCount(int32_t count, uint64_t minimumBytes) {
  if (count < 0) {
    m_Reader.ReportNegativeCount();
    return false;
  }
  return m_Reader.CheckReadable(minimumBytes);
}

void BinaryReadTransfer::TransferTypeless(int32_t* size, const char*, TransferMetaFlags) {
  int32_t stored = 0;
  // Typeless data takes one byte per element, so the stored count doubles as its minimum byte
  // size.
  m_Reader.ReadValue(stored);
  *size = CheckCount(stored, static_cast<uint64_t>(stored)) ? stored : 0;
}

void BinaryReadTransfer::TransferTypelessData(int32_t size, void* data, TransferMetaFlags) {
  if (size > 0) m_Reader.Read(data, static_cast<size_t>(size));
  m_Reader.Align();
}
