/*
 * Builds the description objects of the built-in GUI skin. There is one script asset, one
 * generated nine-slice texture per row of kBuiltinSkinTextures, and a skin behaviour whose styles
 * reference those textures by path id. StyleLook holds one style's settings. SkinPlain,
 * SkinTextured and SkinSized build a StyleLook, and SkinStyle expands it into nested field objects
 * with a shared text colour, zero overflow and clipping on. The looks array and kFields are
 * matched by position, so style i is stored under field name i, and the two must keep the same
 * order and length.
 */
#include "Tools/BundleBuilder/BuiltinSkin.h"

#include <string>

// Each row holds a path id, a resource name, then RGBA for the frame and RGBA for the fill. The
// path ids run from 11001 to 11026 in table order.
const BuiltinSkinTexture kBuiltinSkinTextures[26] = {
    {11001, "GameSkin/box.png", {60, 60, 72, 255}, {36, 36, 44, 255}},
    {11002, "GameSkin/button active.png", {24, 24, 28, 255}, {88, 88, 96, 255}},
    {11003, "GameSkin/button hover.png", {72, 72, 88, 255}, {152, 152, 168, 255}},
    {11004, "GameSkin/button on hover.png", {24, 88, 24, 255}, {72, 184, 72, 255}},
    {11005, "GameSkin/button on.png", {16, 64, 16, 255}, {48, 144, 48, 255}},
    {11006, "GameSkin/button.png", {40, 48, 64, 255}, {120, 128, 144, 255}},
    {11007, "GameSkin/horizontal scrollbar thumb.png", {64, 64, 64, 255}, {160, 160, 160, 255}},
    {11008, "GameSkin/horizontal scrollbar.png", {24, 24, 24, 255}, {56, 56, 56, 255}},
    {11009, "GameSkin/horizontalslider.png", {28, 28, 28, 255}, {72, 72, 72, 255}},
    {11010, "GameSkin/slider thumb active.png", {200, 200, 200, 255}, {240, 240, 240, 255}},
    {11011, "GameSkin/slider thumb.png", {96, 96, 112, 255}, {176, 176, 192, 255}},
    {11012, "GameSkin/slidert humb hover.png", {120, 120, 136, 255}, {208, 208, 224, 255}},
    {11013, "GameSkin/toggle active.png", {32, 32, 32, 255}, {96, 96, 96, 255}},
    {11014, "GameSkin/toggle hover.png", {80, 80, 80, 255}, {144, 144, 144, 255}},
    {11015, "GameSkin/toggle on hover.png", {32, 96, 128, 255}, {96, 176, 224, 255}},
    {11016, "GameSkin/toggle on.png", {24, 72, 104, 255}, {64, 144, 200, 255}},
    {11017, "GameSkin/toggle on active.png", {16, 48, 72, 255}, {40, 112, 160, 255}},
    {11018, "GameSkin/toggle.png", {48, 48, 48, 255}, {112, 112, 112, 255}},
    {11019, "GameSkin/vertical scrollbar thumb.png", {64, 64, 64, 255}, {160, 160, 160, 255}},
    {11020, "GameSkin/vertical scrollbar.png", {24, 24, 24, 255}, {56, 56, 56, 255}},
    {11021, "GameSkin/verticalslider.png", {28, 28, 28, 255}, {72, 72, 72, 255}},
    {11022, "GameSkin/window on.png", {96, 64, 32, 255}, {48, 40, 32, 255}},
    {11023, "GameSkin/window.png", {72, 56, 40, 255}, {32, 28, 24, 255}},
    {11024, "GameSkin/textfield.png", {88, 88, 88, 255}, {16, 16, 16, 255}},
    {11025, "GameSkin/textfield on.png", {136, 136, 200, 255}, {24, 24, 40, 255}},
    {11026, "GameSkin/textfield hover.png", {112, 112, 112, 255}, {28, 28, 28, 255}},
};

namespace {

OrderedJson SkinColor(float r, float g, float b, float a) {
  OrderedJson c = OrderedJson::object();
  c["r"] = r;
  c["g"] = g;
  c["b"] = b;
  c["a"] = a;
  return c;
}

OrderedJson SkinInsets(int left, int right, int top, int bottom) {
  OrderedJson i = OrderedJson::object();
  i["m_Left"] = left;
  i["m_Right"] = right;
  i["m_Top"] = top;
  i["m_Bottom"] = bottom;
  return i;
}

// Builds a reference with file id 0. Every path id passed here is either an object that
// BuiltinSkinObjects returns or 0, which means no background.
OrderedJson SkinReference(int pathID) {
  OrderedJson r = OrderedJson::object();
  r["m_FileID"] = 0;
  r["m_PathID"] = pathID;
  return r;
}

// A texture of 0 yields a reference to path id 0, which means the state has no background.
OrderedJson SkinState(int texture, const OrderedJson& textColor) {
  OrderedJson s = OrderedJson::object();
  s["m_Background"] = SkinReference(texture);
  s["m_TextColor"] = textColor;
  return s;
}

// The eight states in the style's order: normal, hover, active, focused and
// their "on" forms; 0 for no background.
struct StyleLook {
  const char* name;
  int textures[8];
  int border;
  OrderedJson padding;
  OrderedJson margin;
  int alignment;
  bool wordWrap;
  float fixedWidth;
  float fixedHeight;
  bool stretchWidth;
  bool stretchHeight;
};

// All eight states share one 0.9 grey text colour. The flags word wrap, stretch width and stretch
// height are stored as unsigned 0 or 1.
OrderedJson SkinStyle(const StyleLook& look) {
  const OrderedJson text = SkinColor(0.9f, 0.9f, 0.9f, 1);
  static const char* const kStates[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                         "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
  OrderedJson style = OrderedJson::object();
  style["m_Name"] = look.name;
  for (int i = 0; i < 8; ++i) style[kStates[i]] = SkinState(look.textures[i], text);
  const int b = look.border;
  style["m_Border"] = SkinInsets(b, b, b, b);
  style["m_Padding"] = look.padding;
  style["m_Margin"] = look.margin;
  style["m_Overflow"] = SkinInsets(0, 0, 0, 0);
  style["m_Alignment"] = look.alignment;
  style["m_WordWrap"] = look.wordWrap ? 1u : 0u;
  style["m_TextClipping"] = 1;
  style["m_FixedWidth"] = look.fixedWidth;
  style["m_FixedHeight"] = look.fixedHeight;
  style["m_StretchWidth"] = look.stretchWidth ? 1u : 0u;
  style["m_StretchHeight"] = look.stretchHeight ? 1u : 0u;
  return style;
}

constexpr int kBorder = kBuiltinSkinTextureBorder;
constexpr int kMiddleCenter = 4;
constexpr int kUpperCenter = 1;
constexpr int kMiddleLeft = 3;
constexpr int kUpperLeft = 0;

// Gives a look with no backgrounds, no word wrap, fixed width and height of 0, stretch width on
// and stretch height off.
StyleLook SkinPlain(const char* name, int border, OrderedJson padding, OrderedJson margin, int alignment) {
  StyleLook look = {name, {0, 0, 0, 0, 0, 0, 0, 0}, border, padding, margin, alignment, false, 0, 0, true, false};
  return look;
}

// Starts from SkinPlain with the texture border, then copies the ids in state order. Every list
// given in this file has exactly eight entries.
StyleLook SkinTextured(const char* name, std::initializer_list<int> textures, OrderedJson padding, OrderedJson margin,
                   int alignment) {
  StyleLook look = SkinPlain(name, kBorder, padding, margin, alignment);
  int i = 0;
  for (int t : textures) look.textures[i++] = t;
  return look;
}

// Changes a copy of the look: the fixed size and stretchWidth are set here, and every other
// setting passes through.
StyleLook SkinSized(StyleLook look, float width, float height, bool stretchWidth) {
  look.fixedWidth = width;
  look.fixedHeight = height;
  look.stretchWidth = stretchWidth;
  return look;
}

}  // namespace

// Builds the objects in this order: the script asset first, then the textures in table order, then
// the skin itself last.
OrderedJson BuiltinSkinObjects() {
  OrderedJson objects = OrderedJson::array();
  OrderedJson script = OrderedJson::object();
  script["class"] = "MonoScript";
  script["pathID"] = kBuiltinSkinScriptPathID;
  script["fields"] = {{"m_Name", "GUISkin"}, {"m_ClassName", "GUISkin"}, {"m_Namespace", "KorvoEngine"},
                      {"m_AssemblyName", "KorvoEngine.dll"}};
  objects.push_back(script);
  for (const BuiltinSkinTexture& texture : kBuiltinSkinTextures) {
    OrderedJson entry = OrderedJson::object();
    entry["class"] = "Texture2D";
    entry["pathID"] = texture.pathID;
    std::string name = texture.name;
    // Drops the folder and then the last four characters: "GameSkin/button hover.png" gives
    // "button hover". A name without a slash keeps its whole text here, because npos + 1 is 0.
    name = name.substr(name.find('/') + 1);
    entry["fields"] = {{"m_Name", name.substr(0, name.size() - 4)}};
    OrderedJson generate = OrderedJson::object();
    generate["pattern"] = "nineslice";
    generate["width"] = kBuiltinSkinTextureSize;
    generate["height"] = kBuiltinSkinTextureSize;
    generate["border"] = kBuiltinSkinTextureBorder;
    // The frame colour comes first and the fill colour second. Both come straight from the table
    // row.
    generate["colors"] = OrderedJson::array(
        {OrderedJson::array({texture.border[0], texture.border[1], texture.border[2], texture.border[3]}),
         OrderedJson::array({texture.fill[0], texture.fill[1], texture.fill[2], texture.fill[3]})});
    entry["image"] = {{"generate", generate}, {"format", "RGBA32"}, {"mipmap", false}};
    objects.push_back(entry);
  }

  const OrderedJson none = SkinInsets(0, 0, 0, 0);
  const OrderedJson pad = SkinInsets(6, 6, 3, 3);
  const OrderedJson margin = SkinInsets(4, 4, 4, 4);
  // The button's states map as follows: normal 11006, hover 11003, active 11002, no focused look,
  // on 11005, on hover 11004, on active 11002 again, and no on focused look.
  StyleLook button = SkinTextured("button", {11006, 11003, 11002, 0, 11005, 11004, 11002, 0}, pad, margin, kMiddleCenter);
  StyleLook label = SkinPlain("label", 0, SkinInsets(3, 3, 3, 3), margin, kUpperLeft);
  label.wordWrap = true;
  // The window draws 11023 normally and 11022 when on. Its top padding of 20 leaves room above the
  // content.
  StyleLook window = SkinTextured("window", {11023, 0, 0, 0, 11022, 0, 0, 0}, SkinInsets(8, 8, 20, 8), none, kUpperCenter);
  // The text field shows its "on" texture 11025 both when focused and when on.
  StyleLook field = SkinTextured("textfield", {11024, 11026, 0, 11025, 11025, 0, 0, 0}, SkinInsets(3, 3, 3, 3), margin,
                             kMiddleLeft);
  field.stretchWidth = true;
  // The text area is the text field under another name, with word wrap turned on.
  StyleLook area = field;
  area.name = "textarea";
  area.wordWrap = true;
  // These three custom styles are the button with its margins changed. The left button has no
  // right margin, the right button has no left margin, and the middle one has neither, so buttons
  // placed side by side meet.
  StyleLook buttonLeft = button, buttonMid = button, buttonRight = button;
  buttonLeft.name = "buttonleft";
  buttonLeft.margin = SkinInsets(4, 0, 4, 4);
  buttonMid.name = "buttonmid";
  buttonMid.margin = SkinInsets(0, 0, 4, 4);
  buttonRight.name = "buttonright";
  buttonRight.margin = SkinInsets(0, 4, 4, 4);
  // This array must follow the order of kFields below: box, button, toggle, label, and so on
  // through to scrollview.
  const StyleLook looks[] = {
      SkinTextured("box", {11001, 0, 0, 0, 11001, 0, 0, 0}, SkinInsets(4, 4, 4, 4), margin, kUpperCenter),
      button,
      SkinTextured("toggle", {11018, 11014, 11013, 0, 11016, 11015, 11017, 0}, SkinInsets(15, 0, 3, 0), margin, kMiddleLeft),
      label,
      field,
      area,
      window,
      SkinSized(SkinTextured("horizontalslider", {11009, 0, 0, 0, 0, 0, 0, 0}, SkinInsets(0, 0, 0, 0), margin, kMiddleLeft), 0, 12,
            true),
      SkinSized(SkinTextured("horizontalsliderthumb", {11011, 11012, 11010, 0, 0, 0, 0, 0}, none, none, kMiddleLeft), 12, 12,
            false),
      SkinSized(SkinTextured("verticalslider", {11021, 0, 0, 0, 0, 0, 0, 0}, none, margin, kMiddleLeft), 12, 0, false),
      SkinSized(SkinTextured("verticalsliderthumb", {11011, 11012, 11010, 0, 0, 0, 0, 0}, none, none, kMiddleLeft), 12, 12,
            false),
      SkinSized(SkinTextured("horizontalscrollbar", {11008, 0, 0, 0, 0, 0, 0, 0}, none, SkinInsets(4, 4, 1, 4), kMiddleLeft), 0,
            15, true),
      SkinSized(SkinTextured("horizontalscrollbarthumb", {11007, 0, 0, 0, 0, 0, 0, 0}, SkinInsets(6, 6, 0, 0), none, kMiddleLeft),
            0, 15, false),
      SkinSized(SkinPlain("horizontalscrollbarleftbutton", 0, none, none, kMiddleLeft), 12, 15, false),
      SkinSized(SkinPlain("horizontalscrollbarrightbutton", 0, none, none, kMiddleLeft), 12, 15, false),
      SkinSized(SkinTextured("verticalscrollbar", {11020, 0, 0, 0, 0, 0, 0, 0}, none, SkinInsets(1, 4, 4, 4), kMiddleLeft), 15, 0,
            false),
      SkinSized(SkinTextured("verticalscrollbarthumb", {11019, 0, 0, 0, 0, 0, 0, 0}, SkinInsets(0, 0, 6, 6), none, kMiddleLeft),
            15, 0, false),
      SkinSized(SkinPlain("verticalscrollbarupbutton", 0, none, none, kMiddleLeft), 15, 12, false),
      SkinSized(SkinPlain("verticalscrollbardownbutton", 0, none, none, kMiddleLeft), 15, 12, false),
      SkinPlain("scrollview", 0, SkinInsets(1, 1, 1, 1), none, kUpperLeft),
  };
  // The skin's style fields in their declaration order.
  static const char* const kFields[] = {
      "m_box", "m_button", "m_toggle", "m_label", "m_textField", "m_textArea", "m_window",
      "m_horizontalSlider", "m_horizontalSliderThumb", "m_verticalSlider", "m_verticalSliderThumb",
      "m_horizontalScrollbar", "m_horizontalScrollbarThumb", "m_horizontalScrollbarLeftButton",
      "m_horizontalScrollbarRightButton", "m_verticalScrollbar", "m_verticalScrollbarThumb",
      "m_verticalScrollbarUpButton", "m_verticalScrollbarDownButton", "m_ScrollView"};
  OrderedJson fields = OrderedJson::object();
  fields["m_Enabled"] = 1u;
  // The skin's script reference points at the script asset pushed first into objects.
  fields["m_Script"] = SkinReference(kBuiltinSkinScriptPathID);
  fields["m_Name"] = "GameSkin";
  // Stores looks[i] under kFields[i] for each of the twenty field names. This pairing is why the
  // two arrays must stay aligned.
  for (size_t i = 0; i < sizeof(kFields) / sizeof(kFields[0]); ++i) fields[kFields[i]] = SkinStyle(looks[i]);
  // The three button variants go into m_CustomStyles in left, mid, right order.
  fields["m_CustomStyles"] = OrderedJson::array({SkinStyle(buttonLeft), SkinStyle(buttonMid), SkinStyle(buttonRight)});
  OrderedJson skin = OrderedJson::object();
  // The skin object is pushed last, after the script and all 26 textures.
  skin["class"] = "MonoBehaviour";
  skin["pathID"] = kBuiltinSkinPathID;
  skin["fields"] = fields;
  objects.push_back(skin);
  return objects;
}
