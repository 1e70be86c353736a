#pragma once
// A recording layer over the real GL functions of the device's call table:
// while one is alive every call through the table is recorded (name and
// arguments as numbers; float arrays by value) and then forwarded to the
// driver. One at a time.
#include <cstdint>
#include <string>
#include <vector>

struct GLCall {
  std::string name;          // without the gl prefix: "Enable", "LoadMatrixf", ...
  std::vector<double> args;  // scalars in order; a float array adds its 4 (16 for a matrix) values
  std::vector<unsigned char> data;  // the pixels handed to TexImage2D, CompressedTexImage2D, TexSubImage2D
};

class GLCallRecorder {
 public:
  GLCallRecorder();
  ~GLCallRecorder();
  GLCallRecorder(const GLCallRecorder&) = delete;
  GLCallRecorder& operator=(const GLCallRecorder&) = delete;

  const std::vector<GLCall>& Calls() const { return m_Calls; }
  void Clear() { m_Calls.clear(); }
  // Calls of that name (all calls when empty).
  int Count(const std::string& name = std::string()) const;
  // The calls of that name in order.
  std::vector<GLCall> Named(const std::string& name) const;
  // Whether a call of that name had these leading arguments.
  bool Has(const std::string& name, const std::vector<double>& leadingArgs) const;
  // One line per call, for failure messages.
  std::string Describe() const;

  static GLCallRecorder* Current();

 private:
  std::vector<GLCall> m_Calls;
};
