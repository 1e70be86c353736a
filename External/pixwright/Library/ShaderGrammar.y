/* The shader language. State commands change the top level of the state
 * stack in place; Category, SubShader, Pass, Material and Fog blocks push a
 * copy of the enclosing level when they open and pop it when they close, so
 * settings are inherited by everything nested inside them. Records are
 * built as the rules are reduced. */
%code requires {
#include "External/pixwright/Library/ParserRecords.h"
namespace Pixwright { struct ShaderParseContext; }
// Plain forms of the values the grammar passes up (the stack is copied
// with memcpy when it grows).
struct ShaderGrammarFloat { float value; int property; };
struct ShaderGrammarColor { ShaderGrammarFloat c[4]; int property; };
struct ShaderGrammarVector { float v[4]; };
}

%code top {
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
}

%code {
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderChannelName.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderParseContext.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderScanner.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

// The parser stack starts with 200 entries and doubles up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

namespace {

using namespace Pixwright;

int pixwright_yylex(PIXWRIGHT_YYSTYPE* value, ShaderParseContext* ctx) {
  return ctx->scanner->NextShaderToken(value);
}

void pixwright_yyerror(ShaderParseContext* ctx, const char* message) { ctx->scanner->ReportParseError(message); }

// Numbers truncated toward zero; values beyond the int range saturate.
int32_t Truncate(float number) {
  if (std::isnan(number)) return 0;
  if (number >= 2147483647.0f) return INT32_MAX;
  if (number <= -2147483648.0f) return INT32_MIN;
  return int32_t(number);
}

// Takes a text value over from the scanner.
std::string Take(char* text) {
  std::string result(text);
  std::free(text);
  return result;
}

int CurrentLine(ShaderParseContext* ctx) { return ctx->scanner->GetCurrentLine(); }

ParserShaderState& Top(ShaderParseContext* ctx);

FloatRef ToFloatRef(const ShaderGrammarFloat& f) {
  FloatRef result;
  result.value = f.value;
  result.property = f.property;
  return result;
}

VectorRef ToVectorRef(const ShaderGrammarColor& c) {
  VectorRef result;
  result.x = ToFloatRef(c.c[0]);
  result.y = ToFloatRef(c.c[1]);
  result.z = ToFloatRef(c.c[2]);
  result.w = ToFloatRef(c.c[3]);
  result.property = c.property;
  return result;
}

ShaderGrammarFloat ConstantFloat(float value) { return ShaderGrammarFloat{value, -1}; }

// Adds the pairs of the block just read where the tag name is still absent.
void MergeTags(ShaderParseContext* ctx, ParserTagMap& into) {
  for (const auto& tag : ctx->pendingTags) into.insert(tag);
  ctx->pendingTags.clear();
}

void FinishProgram(ShaderParseContext* ctx, const std::string& kind) {
  const int slot = kind == "vp" ? 1 : kind == "fp" ? 2 : 0;
  if (slot == 0) {
    ctx->errors->AddError("Shader program had errors", CurrentLine(ctx), false);
    ctx->pendingProgram.reset();
    return;
  }
  if (ctx->pendingPrograms[slot])
    ctx->errors->AddError(Format("Shader program of type '%s' already exists", kind.c_str()), CurrentLine(ctx),
                          false);
  ctx->pendingPrograms[slot] = std::move(ctx->pendingProgram);
}

void FinishSubProgram(ShaderParseContext* ctx) {
  if (ctx->pendingSubProgram && ctx->pendingProgram)
    ctx->pendingProgram->subPrograms.push_back(std::move(ctx->pendingSubProgram));
  ctx->pendingSubProgram.reset();
  ctx->skipSubProgram = false;
}

}  // namespace
}

%define api.pure full
%define api.prefix {pixwright_yy}
%define api.token.prefix {TOK_}
%parse-param {Pixwright::ShaderParseContext* ctx}
%lex-param {Pixwright::ShaderParseContext* ctx}

%union {
  char* str;
  float number;
  int code;
  unsigned combiner;
  bool flag;
  ShaderGrammarFloat floatRef;
  ShaderGrammarColor color;
  ShaderGrammarVector vector;
}

%token SHADER PROPERTIES CATEGORY SUBSHADER PASS USEPASS GRABPASS FALLBACK DEPENDENCY LOD NAME TAGS
%token PROGRAM SUBPROGRAM KEYWORDS CONSTBUFFER BINDCB BINDCHANNELS BIND RANGE FLOAT VECTOR MATRIX
%token COLOR MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS LIGHTING SEPARATESPECULAR
%token COLORMATERIAL CULL ZTEST ZWRITE ALPHATEST ALPHATOMASK COLORMASK BLEND OFFSET FOG MODE DENSITY
%token ON OFF SETTEXTURE COMBINE CONSTANTCOLOR ONE LERP DOT3 DOT3RGBA DOUBLE QUAD TEXGEN LIGHTMAPMODE
%token <str> IDENTIFIER STRING BRACKETNAME
%token <number> NUMBER
%token <code> CULLMODE BLENDFACTOR COMPAREFUNC COLORMASKVALUE FOGMODE COLORMATERIALMODE TEXTUREDIM
%token <code> TEXGENMODE COMBINESOURCE CHANNEL

%type <floatRef> float
%type <color> colour
%type <vector> vector
%type <combiner> combiner
%type <code> term scale operation
%type <flag> on_off

%destructor { std::free($$); } <str>

%%

shader
  : SHADER STRING
      {
        ctx->shader->name = $2;
        SetParsingShaderName($2);
        std::free($2);
        $2 = nullptr;
      }
    '{' properties items '}'
  ;

properties
  : %empty
  | PROPERTIES '{' property_list '}'
  ;

property_list
  : %empty
  | property_list property
  ;

property
  : IDENTIFIER '(' STRING ',' COLOR ')' '=' vector
      { ctx->shader->AddColorProperty(Take($1), Take($3), $8.v); }
  | IDENTIFIER '(' STRING ',' FLOAT ')' '=' vector
      { ctx->shader->AddVectorProperty(Take($1), Take($3), $8.v); }
  | IDENTIFIER '(' STRING ',' VECTOR ')' '=' vector
      { ctx->shader->AddVectorProperty(Take($1), Take($3), $8.v); }
  | IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
      { ctx->shader->AddFloatProperty(Take($1), Take($3), $8); }
  | IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
      { ctx->shader->AddRangeProperty(Take($1), Take($3), $13, $7, $9); }
  | IDENTIFIER '(' STRING ',' TEXTUREDIM ')' '=' STRING texture_options
      {
        ParserTextureProperty texture = ctx->pendingTexture;
        ctx->pendingTexture = ParserTextureProperty();
        texture.defaultName = Take($8);
        texture.dimension = $5;
        ctx->shader->AddTextureProperty(Take($1), Take($3), texture);
      }
  ;

texture_options
  : %empty
  | '{' texture_option_list '}'
  ;

texture_option_list
  : %empty
  | texture_option_list texture_option
  ;

texture_option
  : TEXTUREDIM                  { (void)$1; }
  | TEXGEN TEXGENMODE           { ctx->pendingTexture.texGenMode = $2; }
  | MATRIX BRACKETNAME          { ctx->pendingTexture.matrixName = Take($2); }
  | LIGHTMAPMODE
  ;

vector
  : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'  { $$ = ShaderGrammarVector{{$2, $4, $6, $8}}; }
  | '(' NUMBER ',' NUMBER ',' NUMBER ')'             { $$ = ShaderGrammarVector{{$2, $4, $6, 1.0f}}; }
  ;

items
  : %empty
  | items item
  ;

item
  : category
  | subshader
  | fallback
  ;

category
  : CATEGORY '{' { ctx->states.Push(); } state items '}' { ctx->states.Pop(); }
  ;

subshader
  : SUBSHADER '{'
      {
        ctx->states.Push();
        ctx->pendingPasses.clear();
      }
    passes '}'
      {
        std::unique_ptr<ParserSubShader> subShader(new ParserSubShader());
        subShader->passes = std::move(ctx->pendingPasses);
        ctx->pendingPasses.clear();
        subShader->tags = Top(ctx).tags;
        subShader->lod = Top(ctx).lod;
        ctx->shader->subShaders.push_back(std::move(subShader));
        ctx->states.Pop();
      }
  ;

fallback
  : FALLBACK STRING                 { ctx->shader->fallbackName = Take($2); }
  | FALLBACK STRING ',' NUMBER      { ctx->shader->fallbackName = Take($2); (void)$4; }
  | FALLBACK OFF                    { ctx->shader->fallbackOff = true; }
  | DEPENDENCY STRING '=' STRING
      {
        std::string dependency = Take($2);
        ctx->shader->dependencies.emplace_back(dependency, Take($4));
      }
  ;

passes
  : state pass
  | passes state pass
  ;

pass
  : PASS '{'
      {
        ctx->states.Push();
        for (auto& program : ctx->pendingPrograms) program.reset();
        ctx->pendingStages.clear();
      }
    state stages '}'
      {
        std::unique_ptr<ParserPass> pass(new ParserPass());
        pass->state = Top(ctx);
        pass->stages = std::move(ctx->pendingStages);
        ctx->pendingStages.clear();
        for (int slot = 0; slot < kParserProgramSlots; ++slot)
          pass->programs[slot] = std::move(ctx->pendingPrograms[slot]);
        ctx->pendingPasses.push_back(std::move(pass));
        ctx->states.Pop();
      }
  | GRABPASS '{' { ctx->pendingGrab.reset(new ParserGrabPass()); } grab_items '}'
      { ctx->pendingPasses.push_back(std::move(ctx->pendingGrab)); }
  | USEPASS STRING
      {
        std::unique_ptr<ParserUsePass> pass(new ParserUsePass());
        pass->name = Take($2);
        ctx->pendingPasses.push_back(std::move(pass));
      }
  ;

grab_items
  : %empty
  | grab_items grab_item
  ;

grab_item
  : TAGS '{' tags '}'   { MergeTags(ctx, ctx->pendingGrab->tags); }
  | NAME STRING         { ctx->pendingGrab->name = ToUpper(Take($2)); }
  | STRING              { ctx->pendingGrab->textureName = Take($1); }
  ;

tags
  : %empty
  | tags tag
  ;

tag
  : IDENTIFIER '=' IDENTIFIER
      {
        const int name = GetTagID(Take($1));
        ctx->pendingTags[name] = GetTagID(Take($3));
      }
  | STRING '=' STRING
      {
        const int name = GetTagID(Take($1));
        ctx->pendingTags[name] = GetTagID(Take($3));
      }
  ;

state
  : %empty
  | state state_command
  ;

state_command
  : LOD NUMBER                { Top(ctx).lod = Truncate($2); }
  | NAME STRING               { Top(ctx).name = ToUpper(Take($2)); }
  | TAGS '{' tags '}'         { MergeTags(ctx, Top(ctx).tags); }
  | BINDCHANNELS '{' bindings '}'
      {
        Top(ctx).channels.Merge(ctx->pendingChannels);
        ctx->pendingChannels = ParserChannels();
      }
  | MATERIAL '{' { ctx->states.Push(); } material_items '}'
      {
        const ParserShaderState block = Top(ctx);
        ctx->states.Pop();
        ParserShaderState& into = Top(ctx);
        into.diffuse = block.diffuse;
        into.ambient = block.ambient;
        into.specular = block.specular;
        into.emission = block.emission;
        into.shininess = block.shininess;
      }
  | FOG '{' { ctx->states.Push(); } fog_items '}'
      {
        const ParserShaderState block = Top(ctx);
        ctx->states.Pop();
        ParserShaderState& into = Top(ctx);
        into.fogColor = block.fogColor;
        into.fogMode = block.fogMode;
        into.fogDensity = block.fogDensity;
        into.fogStart = block.fogStart;
        into.fogEnd = block.fogEnd;
      }
  | COLOR colour              { Top(ctx).color = ToVectorRef($2); }
  | LIGHTING on_off           { Top(ctx).lighting = $2; }
  | ALPHATOMASK on_off        { Top(ctx).alphaToMask = $2; }
  | ZWRITE on_off             { Top(ctx).zWrite = $2; }
  | SEPARATESPECULAR on_off   { Top(ctx).separateSpecular = $2; }
  | ZTEST COMPAREFUNC         { Top(ctx).zTest = $2; }
  | ZTEST OFF                 { Top(ctx).zTest = kFuncOff; }
  | COLORMATERIAL COLORMATERIALMODE { Top(ctx).colorMaterial = $2; }
  | COLORMASK COLORMASKVALUE  { Top(ctx).colorMask = $2; }
  | COLORMASK OFF             { Top(ctx).colorMask = 0; }
  | ALPHATEST COMPAREFUNC float
      {
        Top(ctx).alphaTest = $2;
        Top(ctx).alphaRef = ToFloatRef($3);
      }
  | ALPHATEST OFF             { Top(ctx).alphaTest = kFuncOff; }
  | CULL CULLMODE             { Top(ctx).cull = $2; }
  | CULL OFF                  { Top(ctx).cull = kCullOff; }
  | BLEND BLENDFACTOR BLENDFACTOR ',' BLENDFACTOR BLENDFACTOR
      {
        ParserShaderState& state = Top(ctx);
        state.blendSrc = $2;
        state.blendDst = $3;
        state.blendSrcAlpha = $5;
        state.blendDstAlpha = $6;
      }
  | BLEND BLENDFACTOR BLENDFACTOR
      {
        ParserShaderState& state = Top(ctx);
        state.blendSrc = state.blendSrcAlpha = $2;
        state.blendDst = state.blendDstAlpha = $3;
      }
  | BLEND OFF
      {
        ParserShaderState& state = Top(ctx);
        state.blendSrc = state.blendSrcAlpha = kBlendOne;
        state.blendDst = state.blendDstAlpha = kBlendZero;
      }
  | OFFSET NUMBER ',' NUMBER
      {
        Top(ctx).offsetFactor = $2;
        Top(ctx).offsetUnits = $4;
      }
  | PROGRAM STRING '{' { ctx->pendingProgram.reset(new ParserProgram()); } sub_programs '}'
      { FinishProgram(ctx, Take($2)); }
  ;

bindings
  : binding
  | bindings binding
  ;

binding
  : BIND STRING ',' CHANNEL
      { ctx->pendingChannels.Bind(ParseShaderChannelName($2), $4, true, ctx->errors); std::free($2); }
  ;

material_items
  : %empty
  | material_items material_item
  ;

material_item
  : AMBIENT colour      { Top(ctx).ambient = ToVectorRef($2); }
  | DIFFUSE colour      { Top(ctx).diffuse = ToVectorRef($2); }
  | SPECULAR colour     { Top(ctx).specular = ToVectorRef($2); }
  | EMISSION colour     { Top(ctx).emission = ToVectorRef($2); }
  | SHININESS float     { Top(ctx).shininess = ToFloatRef($2); }
  ;

fog_items
  : %empty
  | fog_items fog_item
  ;

fog_item
  : COLOR colour          { Top(ctx).fogColor = ToVectorRef($2); }
  | MODE FOGMODE          { Top(ctx).fogMode = $2; }
  | DENSITY float         { Top(ctx).fogDensity = ToFloatRef($2); }
  | RANGE float ',' float
      {
        Top(ctx).fogStart = ToFloatRef($2);
        Top(ctx).fogEnd = ToFloatRef($4);
      }
  ;

stages
  : %empty
  | stages stage
  ;

stage
  : SETTEXTURE BRACKETNAME
      {
        ctx->pendingStage = TextureStage();
        ctx->pendingStage.textureProperty = GetPropertyNameID($2);
        std::free($2);
        $2 = nullptr;
      }
    stage_body
      { ctx->pendingStages.push_back(ctx->pendingStage); }
  ;

stage_body
  : %empty
  | '{' stage_items '}'
  ;

stage_items
  : %empty
  | stage_items stage_item
  ;

stage_item
  : CONSTANTCOLOR colour
      {
        ctx->pendingStage.constantColor = ToVectorRef($2);
        ctx->pendingStage.hasConstantColor = true;
      }
  | COMBINE combiner
      { ctx->pendingStage.colorCombiner = ctx->pendingStage.alphaCombiner = $2; }
  | COMBINE combiner ',' combiner
      {
        ctx->pendingStage.colorCombiner = $2;
        ctx->pendingStage.alphaCombiner = $4 | 0x00040004u;
      }
  | MATRIX BRACKETNAME
      {
        ctx->pendingStage.matrixProperty = GetPropertyNameID($2);
        std::free($2);
      }
  ;

/* A combiner word: argument B in bits 0-7, the operation in bits 8-15,
 * argument A in bits 16-23 and the scale in bits 24-31. */
combiner
  : term scale                        { $$ = ($1 << 16) | ($2 << 24); }
  | term '*' term scale               { $$ = $3 | 0x100u | ($1 << 16) | ($4 << 24); }
  | term operation term scale         { $$ = $3 | ($2 << 8) | ($1 << 16) | ($4 << 24); }
  | term '*' term '+' term scale      { $$ = $5 | (($3 | 0xA0u) << 8) | ($1 << 16) | ($6 << 24); }
  | term '*' term '+' '-' term scale  { $$ = $6 | (($3 | 0xC0u) << 8) | ($1 << 16) | ($7 << 24); }
  | term '*' term '-' term scale      { $$ = $5 | (($3 | 0xE0u) << 8) | ($1 << 16) | ($6 << 24); }
  ;

term
  : COMBINESOURCE             { $$ = $1; }
  | ONE '-' COMBINESOURCE     { $$ = $3 | 8; }
  ;

operation
  : '+'                       { $$ = 2; }
  | '+' '-'                   { $$ = 3; }
  | '-'                       { $$ = 4; }
  | DOT3                      { $$ = 6; }
  | DOT3RGBA                  { $$ = 7; }
  | LERP '(' COMBINESOURCE ')' { $$ = $3 | 0x80; }
  ;

scale
  : %empty                    { $$ = 1; }
  | DOUBLE                    { $$ = 2; }
  | QUAD                      { $$ = 4; }
  ;

sub_programs
  : %empty
  | sub_programs sub_program
  ;

sub_program
  : SUBPROGRAM STRING '{'
      {
        ctx->skipSubProgram = ShouldSkipSubProgram(ctx->platformCode, $2);
        std::free($2);
        $2 = nullptr;
        if (!ctx->skipSubProgram) ctx->pendingSubProgram.reset(new ParserSubProgram());
      }
    sub_program_items '}'     { FinishSubProgram(ctx); }
  | SUBPROGRAM '{'
      {
        ctx->skipSubProgram = false;
        ctx->pendingSubProgram.reset(new ParserSubProgram());
      }
    sub_program_items '}'     { FinishSubProgram(ctx); }
  ;

sub_program_items
  : %empty
  | sub_program_items sub_program_item
  ;

/* Items of a skipped sub-program are read and dropped. */
sub_program_item
  : STRING
      {
        std::string text = Take($1);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->text = text;
      }
  | BIND STRING CHANNEL
      {
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get())
          sub->channels.Bind(ParseShaderChannelName($2), $3, false, nullptr);
        std::free($2);
      }
  | FLOAT NUMBER BRACKETNAME
      {
        std::string name = Take($3);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddParam(name, Truncate($2), 1);
      }
  | VECTOR NUMBER BRACKETNAME
      {
        std::string name = Take($3);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddParam(name, Truncate($2), 4);
      }
  | MATRIX NUMBER BRACKETNAME
      {
        std::string name = Take($3);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddMatrix(name, Truncate($2), 4);
      }
  | MATRIX NUMBER BRACKETNAME NUMBER
      {
        std::string name = Take($3);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get())
          sub->AddMatrix(name, Truncate($2), Truncate($4));
      }
  | SETTEXTURE NUMBER BRACKETNAME TEXTUREDIM
      {
        std::string name = Take($3);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddTexture(name, Truncate($2), $4);
      }
  | SETTEXTURE BRACKETNAME TEXTUREDIM
      {
        std::string name = Take($2);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddTextureAtNextIndex(name, $3);
      }
  | KEYWORDS '{' keyword_strings '}'
      {
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->SetKeywords(ctx->pendingKeywords);
        ctx->pendingKeywords.clear();
      }
  | CONSTBUFFER STRING NUMBER
      {
        std::string name = Take($2);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddConstantBuffer(name, Truncate($3));
      }
  | BINDCB STRING NUMBER
      {
        std::string name = Take($2);
        if (ParserSubProgram* sub = ctx->pendingSubProgram.get()) sub->AddBufferBinding(name, Truncate($3));
      }
  ;

keyword_strings
  : %empty
  | keyword_strings STRING    { ctx->pendingKeywords.push_back(Take($2)); }
  ;

on_off
  : ON                        { $$ = true; }
  | OFF                       { $$ = false; }
  ;

colour
  : '(' float ',' float ',' float ',' float ')'
      { $$ = ShaderGrammarColor{{$2, $4, $6, $8}, -1}; }
  | '(' float ',' float ',' float ')'
      { $$ = ShaderGrammarColor{{$2, $4, $6, ConstantFloat(1.0f)}, -1}; }
  | BRACKETNAME
      {
        $$ = ShaderGrammarColor{{ConstantFloat(0), ConstantFloat(0), ConstantFloat(0), ConstantFloat(0)},
                                GetPropertyNameID($1)};
        std::free($1);
      }
  ;

float
  : NUMBER                    { $$ = ConstantFloat($1); }
  | BRACKETNAME
      {
        $$ = ShaderGrammarFloat{0.0f, GetPropertyNameID($1)};
        std::free($1);
      }
  ;

%%

namespace {
ParserShaderState& Top(ShaderParseContext* ctx) { return ctx->states.Top(); }
}  // namespace

namespace Pixwright {

int ParseShaderSource(ShaderParseContext& ctx) {
  ctx.skipSubProgram = false;
  for (auto& program : ctx.pendingPrograms) program.reset();
  return pixwright_yyparse(&ctx);
}

}  // namespace Pixwright
