// The shader-language scanner: tokens per lexical mode, comments, line
// counting and the directives.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderScanner.h"
#include "Tests/Pixwright/ShaderTestHelpers.h"

using namespace Pixwright;

namespace {

// The expected string lists token kinds, with values in parentheses and single characters quoted,
// separated by spaces as ScanToString renders them.
struct TokenCase {
  const char* text;
  const char* tokens;
};

// Each case gets its own error list, and every case must scan without any error.
void ExpectTokens(const TokenCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    ShaderErrors errors;
    EXPECT_EQ(ScanToString(cases[i].text, errors), cases[i].tokens) << "text: " << cases[i].text;
    EXPECT_TRUE(errors.IsEmpty()) << cases[i].text << ": " << DescribeErrors(errors);
  }
}

}  // namespace

TEST(ShaderLexer, WordsNamesAndNumbers) {
  // Keywords ignore case, but words with extra letters stay identifiers. A minus sign joins a
  // number only when attached. An exponent or "f" suffix is not part of a number, and "1." reads
  // as 1. A digit followed by D is a texture dimension. Brackets give a name only with nothing
  // inside but the name. True and False read as ON and OFF, and bytes above 127 are plain
  // characters.
  const TokenCase cases[] = {
      {"Pass1 Passes Shader2", "IDENTIFIER(Pass1) IDENTIFIER(Passes) IDENTIFIER(Shader2)"},
      {"pass PASS Pass pAsS", "PASS PASS PASS PASS"},
      {"-5", "NUMBER(-5)"},
      {"- 5", "'-' NUMBER(5)"},
      {"1.5f", "NUMBER(1.5) IDENTIFIER(f)"},
      {"1e3", "NUMBER(1) IDENTIFIER(e3)"},
      {"1.", "NUMBER(1)"},
      {".5 -.5 +2", "NUMBER(0.5) NUMBER(-0.5) '+' NUMBER(2)"},
      {"2D 3d", "TEXTUREDIM(2) TEXTUREDIM(3)"},
      {"[_MainTex] [ x ] [#a1]", "BRACKETNAME(_MainTex) '[' IDENTIFIER(x) ']' BRACKETNAME(#a1)"},
      {"\"a b\" \"\"", "STRING(a b) STRING()"},
      {"#LINEx _a#b", "IDENTIFIER(#LINEx) IDENTIFIER(_a#b)"},
      {"{ } ( ) , = * + ; ~", "'{' '}' '(' ')' ',' '=' '*' '+' ';' '~'"},
      {"Cull Front Back Off On True False", "CULL CULLMODE(1) CULLMODE(2) OFF ON ON OFF"},
      {"Blend SrcAlpha OneMinusSrcAlpha, One Zero",
       "BLEND BLENDFACTOR(5) BLENDFACTOR(10) ',' BLENDFACTOR(1) BLENDFACTOR(0)"},
      {"ConstantColor OneMinusConstantAlpha SrcAlphaSaturate", "BLENDFACTOR(1) BLENDFACTOR(0) BLENDFACTOR(9)"},
      {"Float Vector Matrix Range Color", "FLOAT VECTOR MATRIX RANGE COLOR"},
      {"Pass // Pass\nName", "PASS NAME"},
      // Bytes above 127 (text in UTF-8, stray bytes) are ordinary characters.
      {"\"caf\xc3\xa9\" /* \xff */ // \x80\n\xe9 Pass", "STRING(caf\xc3\xa9) '\xe9' PASS"},
  };
  ExpectTokens(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ShaderLexer, ModeWords) {
  // Comparison words count only after ZTest or AlphaTest, where True is a comparison but On is
  // not. ColorMask takes RGBA letters in any case or order, or "0". Inside a SetTexture block,
  // combine words apply, and "alpha" joins the previous source word only across exactly one space.
  // "}" returns to the initial words, so Color becomes COLOR again. Bind reads channel words up to
  // Attr15, and ColorMaterial skips everything up to its mode word.
  const TokenCase cases[] = {
      // Comparison words only after ZTest and AlphaTest.
      {"ZTest Always Less", "ZTEST COMPAREFUNC(8) IDENTIFIER(Less)"},
      {"ZTest On", "ZTEST IDENTIFIER(On)"},
      {"ZTest True", "ZTEST COMPAREFUNC(4)"},
      {"ZTest Off Cull", "ZTEST OFF CULL"},
      {"AlphaTest GEqual [_Cutoff]", "ALPHATEST COMPAREFUNC(7) BRACKETNAME(_Cutoff)"},
      // Colour masks.
      {"ColorMask RGB", "COLORMASK COLORMASKVALUE(14)"},
      {"ColorMask 0", "COLORMASK COLORMASKVALUE(0)"},
      {"ColorMask Off", "COLORMASK OFF"},
      {"ColorMask aBgR ZWrite", "COLORMASK COLORMASKVALUE(15) ZWRITE"},
      {"ColorMask RGBX", "COLORMASK IDENTIFIER(RGBX)"},
      {"ColorMask 01", "COLORMASK NUMBER(1)"},
      // Texture-stage vocabulary, and "}" back to the initial words.
      {"SetTexture [_A] { constantColor (1,0,0,1) combine One - texture * primary Double }",
       "SETTEXTURE BRACKETNAME(_A) '{' CONSTANTCOLOR '(' NUMBER(1) ',' NUMBER(0) ',' NUMBER(0) ',' NUMBER(1) ')' "
       "COMBINE ONE '-' COMBINESOURCE(1) '*' COMBINESOURCE(3) DOUBLE '}'"},
      {"constantColor One", "BLENDFACTOR(1) BLENDFACTOR(1)"},
      {"SetTexture [_A] { previous texture constant primary lerp dot3 dot3rgba Quad Matrix LightmapMode }",
       "SETTEXTURE BRACKETNAME(_A) '{' COMBINESOURCE(0) COMBINESOURCE(1) COMBINESOURCE(2) COMBINESOURCE(3) LERP "
       "DOT3 DOT3RGBA QUAD MATRIX LIGHTMAPMODE '}'"},
      {"SetTexture { previous alpha }", "SETTEXTURE '{' COMBINESOURCE(4) '}'"},
      {"SetTexture { texture alpha constant alpha primary alpha }",
       "SETTEXTURE '{' COMBINESOURCE(5) COMBINESOURCE(6) COMBINESOURCE(7) '}'"},
      {"SetTexture { previous  alpha }", "SETTEXTURE '{' COMBINESOURCE(0) IDENTIFIER(alpha) '}'"},
      {"SetTexture { previous\talpha }", "SETTEXTURE '{' COMBINESOURCE(0) IDENTIFIER(alpha) '}'"},
      {"SetTexture { previous\nalpha }", "SETTEXTURE '{' COMBINESOURCE(0) IDENTIFIER(alpha) '}'"},
      {"SetTexture { Color } Color", "SETTEXTURE '{' IDENTIFIER(Color) '}' COLOR"},
      {"Cube Pass", "TEXTUREDIM(4) IDENTIFIER(Pass)"},
      {"Rect Any }", "TEXTUREDIM(2) TEXTUREDIM(5) '}'"},
      {"SetTexture { TexGen CubeReflect Bind Vertex }",
       "SETTEXTURE '{' TEXGEN TEXGENMODE(4) BIND IDENTIFIER(Vertex) '}'"},
      {"SetTexture { TexGen SphereMap ObjectLinear", "SETTEXTURE '{' TEXGEN TEXGENMODE(1) IDENTIFIER(ObjectLinear)"},
      {"SetTexture { TexGen Pass EyeLinear", "SETTEXTURE '{' TEXGEN PASS TEXGENMODE(3)"},
      // Channel words after Bind.
      {"Bind \"color\", Color Color", "BIND STRING(color) ',' CHANNEL(2) COLOR"},
      {"Bind Vertex Bind Normal Bind TexCoord Bind Color0",
       "BIND CHANNEL(1) BIND CHANNEL(3) BIND CHANNEL(4) BIND CHANNEL(2)"},
      {"Bind TexCoord0 Bind TexCoord7 Bind Attr0 Bind Attr9 Bind Attr10 Bind Attr15 Bind Attr16",
       "BIND CHANNEL(5) BIND CHANNEL(12) BIND CHANNEL(13) BIND CHANNEL(22) BIND CHANNEL(23) BIND CHANNEL(28) BIND "
       "IDENTIFIER(Attr16)"},
      {"Bind Bind Pass Vertex", "BIND BIND PASS CHANNEL(1)"},
      // Fog words.
      {"Fog { Color Mode Exp2 Exp Linear Off Global Density Range } Off",
       "FOG '{' COLOR MODE FOGMODE(3) FOGMODE(2) FOGMODE(1) FOGMODE(0) FOGMODE(-1) DENSITY RANGE '}' OFF"},
      // Colour material skips everything up to its mode word.
      {"ColorMaterial ( x \"y\n Emission Pass", "COLORMATERIAL COLORMATERIALMODE(1) PASS"},
      {"colormaterial AMBIENTANDDIFFUSE", "COLORMATERIAL COLORMATERIALMODE(2)"},
  };
  ExpectTokens(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(ShaderLexer, LinesAndComments) {
  struct LineCase {
    const char* text;
    const char* tokens;
    int lastLine;  // the line of the last token
  };
  // \n, \r, \r\n and \n\r each count as one break, and newlines inside strings and comments count
  // too. Comments nest. After #LINE N, what follows is on line N, with the newline right after the
  // number not counted. A number too large clamps to INT_MAX and stays there, while #LINE without
  // a number gives 0. The text skipped by ColorMaterial adds no lines.
  const LineCase cases[] = {
      {"A\nB\r\nC\rD\n\rE", "IDENTIFIER(A) IDENTIFIER(B) IDENTIFIER(C) IDENTIFIER(D) IDENTIFIER(E)", 5},
      {"\r\r\n\n\r Z", "IDENTIFIER(Z)", 4},
      {"\"two\nlines\" Z", "STRING(two\nlines) IDENTIFIER(Z)", 2},
      {"/* a /* b */ c */ Pass", "PASS", 1},
      {"/* a\n/* b\r\n*/ c\n*/ Pass", "PASS", 4},
      {"/* x */*/ Pass", "'*' '/' PASS", 1},
      {"/**/ Pass /***/ Name", "PASS NAME", 1},
      {"/* outer /* inner */* still inner */ */ Pass", "PASS", 1},
      {"#LINE 10\nZ", "IDENTIFIER(Z)", 10},
      {"#line\t 7 Z\nY", "IDENTIFIER(Z) IDENTIFIER(Y)", 8},
      {"#LINE 99999999999999999999999\nZ\nY /*\n*/ \"\n\"", "IDENTIFIER(Z) IDENTIFIER(Y) STRING(\n)", INT_MAX},
      {"#LINE\nZ", "IDENTIFIER(Z)", 0},
      {"ColorMaterial \n\n Emission Z", "COLORMATERIAL COLORMATERIALMODE(1) IDENTIFIER(Z)", 1},
  };
  for (const LineCase& c : cases) {
    ShaderErrors errors;
    const std::vector<ScannedToken> tokens = ScanShaderText(c.text, errors);
    std::string joined;
    for (const ScannedToken& token : tokens) joined += (joined.empty() ? "" : " ") + token.text;
    EXPECT_EQ(joined, c.tokens) << c.text;
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().line, c.lastLine) << c.text;
    EXPECT_TRUE(errors.IsEmpty()) << c.text << ": " << DescribeErrors(errors);
  }

  // A 256th digit ends the number and is consumed with it.
  ShaderErrors errors;
  const std::vector<ScannedToken> tokens =
      ScanShaderText("#LINE " + std::string(255, '0') + "12\n Z", errors);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].text, "NUMBER(2)");
  EXPECT_EQ(tokens[1].line, 1);
}

TEST(ShaderLexer, DirectivesAndLexerErrors) {
  struct DirectiveCase {
    const char* text;
    const char* tokens;
    const char* errors;
  };
  // The message of #warning or #error loses its leading blanks and is reported with its line. The
  // directive ignores case and needs a line end and a non-blank message. An unterminated directive
  // or comment ends the scan, and the comment error takes the line where input ran out, counting
  // the trailing \r.
  const DirectiveCase cases[] = {
      {"Pass\n#warning  deprecated here\nName", "PASS NAME", "2:warning:deprecated here"},
      {"#error broken\r\nName", "NAME", "1:error:broken"},
      {"#ERROR broken", "", "1:error:Parse error: #error not terminated"},
      {"#error\nPass", "", "1:error:Parse error: #error not terminated"},
      {"#warning \t \r\nPass", "", "1:error:Parse error: #warning not terminated"},
      {"Pass\n#line", "PASS", "2:error:Parse error: EOF in #LINE directive"},
      {"#LINE 12", "", "1:error:Parse error: EOF in #LINE directive"},
      {"Pass /* open\n/* nested */", "PASS", "2:error:Parse error: Block comment not closed (EOF in comment)"},
      {"/* open **", "", "1:error:Parse error: Block comment not closed (EOF in comment)"},
      {"/* open \r", "", "2:error:Parse error: Block comment not closed (EOF in comment)"},
  };
  for (const DirectiveCase& c : cases) {
    ShaderErrors errors;
    EXPECT_EQ(ScanToString(c.text, errors), c.tokens) << c.text;
    EXPECT_EQ(DescribeErrors(errors), c.errors) << c.text;
  }
}

TEST(ShaderLexer, NulByteEndsTheTokenStream) {
  ShaderErrors errors;
  // A NUL acts as the end of input, even inside a comment, where it yields the unclosed-comment
  // error. The error list is shared by both calls, and the first call adds nothing to it.
  EXPECT_EQ(ScanToString(std::string("Pass\0Name", 9), errors), "PASS");
  EXPECT_EQ(ScanToString(std::string("/* \0 */ Pass", 12), errors), "");
  EXPECT_EQ(DescribeErrors(errors), "1:error:Parse error: Block comment not closed (EOF in comment)");
}

// Every scan has its own state: a parse started while another text is
// being scanned leaves that scan's mode, line and position alone.
TEST(ShaderLexer, NestedScansAreIndependent) {
  ShaderErrors outerErrors;
  ShaderScanner outer(outerErrors);
  const std::string text = "ZTest\n\nAlways SetTexture { Color }";
  // After ZTest, this scanner is in comparison mode. The inner parse below must not disturb that
  // mode or this scanner's line count.
  outer.BeginShaderScan(text.data(), text.size());
  ShaderTokenValue value;
  EXPECT_EQ(outer.NextShaderToken(&value), TOK_ZTEST);

  ShaderErrors innerErrors;
  const std::string inner = "Shader \"Inner\" {\n\n\n SubShader { Pass { ZTest Less } } }";
  // The inner text has its own ZTest and several newlines, which would change the outer mode and
  // line if the scans shared state.
  EXPECT_TRUE(RunParser(inner.data(), inner.size(), kProgramPlatformGLES, innerErrors));
  EXPECT_TRUE(innerErrors.IsEmpty()) << DescribeErrors(innerErrors);

  EXPECT_EQ(outer.NextShaderToken(&value), TOK_COMPAREFUNC);
  EXPECT_EQ(value.code, 8);
  EXPECT_EQ(outer.GetCurrentLine(), 3);
  EXPECT_EQ(outer.NextShaderToken(&value), TOK_SETTEXTURE);
  EXPECT_EQ(outer.NextShaderToken(&value), '{');
  // Inside the SetTexture block, Color reads as an identifier.
  EXPECT_EQ(outer.NextShaderToken(&value), TOK_IDENTIFIER);
  // The identifier's text is handed over in value.str, and the caller releases it.
  std::free(value.str);
  EXPECT_EQ(outer.NextShaderToken(&value), '}');
  // The end of the text returns 0.
  EXPECT_EQ(outer.NextShaderToken(&value), 0);
  EXPECT_TRUE(outerErrors.IsEmpty());
}
