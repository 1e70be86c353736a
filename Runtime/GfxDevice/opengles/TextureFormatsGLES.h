#pragma once
// The OpenGL ES format table of the texture formats and the choice of the
// format a texture is uploaded in on this device.

// One row: GL internal format, format and type (-1 none, 0 an empty row)
// and the format to fall back to (0 meaning RGBA32).
struct GLTextureFormatEntry {
  int internalFormat;
  int format;
  int type;
  int fallback;
};

// The row of a texture format (an empty row outside 0..36).
const GLTextureFormatEntry& GetGLTextureFormatEntry(int format);

struct UploadFormatGLES {
  int format;          // the texture format GL receives
  bool staysCompressed;
  bool needsDecoding;  // compressed data the device lacks, decoded in software first
};

// The format itself when its row has a GL format and the capabilities
// support it, else its fallback. Decoding prints its warning line each time.
UploadFormatGLES GetUploadFormatGLES(int format);

// Whether the pixel-blitting kit has a layout for the format, so that data
// can be converted from or to it.
bool HasConvertibleLayout(int format);
