/*
 * Sets up a resource image: a streaming one keeps only its path, any other reads the file into a
 * zeroed buffer of its length.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const std::string& path, bool streaming) {
  if (streaming) {
    m_Streaming = true;
    m_Path = path;
    return;
  }
  const int length = GetFileLength(path);
  m_Size = length > 0 ? static_cast<size_t>(length) : 0;
  // At least one byte is allocated, so GetData is non-null even when m_Size is 0.
  m_Data.reset(new uint8_t[m_Size > 0 ? m_Size : 1]());
  if (!ReadFromFile(path, m_Data.get(), static_cast<int>(m_Size)))
    // Reported under the cache readers' source name.
    ReportLogMessage("Resource image couldn't be loaded completely", 0, "Runtime/Serialize/CacheWrap", __LINE__, kError);
}
