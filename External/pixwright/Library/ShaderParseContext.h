#pragma once
// The context of one parse: what the grammar's actions fill and the
// constructs under construction. Every parse has its own, so a nested parse
// leaves the outer one untouched.
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ParserRecords.h"

namespace Pixwright {

class ShaderErrors;
class ShaderScanner;

struct ShaderParseContext {
  ShaderScanner* scanner = nullptr;
  ShaderErrors* errors = nullptr;
  int platformCode = 0;
  ParserShader* shader = nullptr;
  ShaderStateStack states;  // holds the root level before the parse starts
  // Programs of the pass being read, taken over by it at its "}".
  std::unique_ptr<ParserProgram> pendingPrograms[kParserProgramSlots];
  bool skipSubProgram = false;

  // Constructs being read; none of them nests in itself.
  ParserTextureProperty pendingTexture;
  ParserTagMap pendingTags;
  ParserChannels pendingChannels;
  std::vector<std::unique_ptr<ParserBasePass>> pendingPasses;
  std::unique_ptr<ParserGrabPass> pendingGrab;
  std::vector<TextureStage> pendingStages;
  TextureStage pendingStage;
  std::unique_ptr<ParserProgram> pendingProgram;
  std::unique_ptr<ParserSubProgram> pendingSubProgram;
  std::vector<std::string> pendingKeywords;
};

// Parses the scanner's token stream into ctx.shader. 0: the whole text was
// a shader; 1: stopped at a syntax error; 2: the parser stack was exhausted.
// Messages go to ctx.errors even when the result is 0.
int ParseShaderSource(ShaderParseContext& ctx);

}  // namespace Pixwright
