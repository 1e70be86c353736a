// The stored fields of script behaviours: which fields, in which order and
// form, through the four backends, and what a read does to the managed
// instance.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

namespace {

class ScriptFieldTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    // Each test needs the managers of the built "fields" bundle, which hold the KorvoTests script
    // classes.
    ASSERT_EQ(LoadManagers(Build("fields", "", {})), "");
  }

  // Builds a behaviour for a KorvoTests class, reusing the class's script asset or making one.
  // Setting the script must give the behaviour a managed instance, so a null instance fails the
  // test; an unknown class returns null.
  MonoBehaviour* Make(const char* className) {
    MonoClass* klass = GetMonoManager()->FindClassInImages("KorvoTests", className);
    EXPECT_NE(klass, nullptr) << className;
    if (!klass) return nullptr;
    MonoScript* script = GetMonoManager()->FindScriptByClass(klass);
    if (!script) script = MakeScriptAssetForClass(klass);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateInstance(ClassID(MonoBehaviour)));
    behaviour->SetScript(PPtr<MonoScript>(script));
    EXPECT_NE(behaviour->GetInstance(), nullptr) << className;
    return behaviour;
  }

  // Looks the field up on the object's class and then on each parent in turn, so inherited fields
  // of a derived script are found; if no class in the chain has it, the test fails and null is
  // returned.
  static MonoClassField* Field(MonoObject* object, const char* name) {
    MonoClass* klass = mono_object_get_class(object);
    for (; klass; klass = mono_class_get_parent(klass))
      if (MonoClassField* field = mono_class_get_field_from_name(klass, name)) return field;
    ADD_FAILURE() << "no field " << name;
    return nullptr;
  }
  template <class T>
  static T Get(MonoObject* object, const char* name) {
    T value{};
    mono_field_get_value(object, Field(object, name), &value);
    return value;
  }
  // Value-type setter: the field receives a copy of value, read through its address.
  template <class T>
  static void Set(MonoObject* object, const char* name, T value) {
    mono_field_set_value(object, Field(object, name), &value);
  }
  // Reference setter: the object pointer itself is passed, as Mono expects for reference-type
  // fields, and a null value stores null.
  static void SetObject(MonoObject* object, const char* name, void* value) {
    mono_field_set_value(object, Field(object, name), value);
  }
  // Copies the floats into a new managed float[] of the same length.
  static MonoArray* FloatArray(const std::vector<float>& values) {
    return CreateScriptingArrayFromBuffer(values.data(), values.size(), mono_get_single_class());
  }

  // The script fields' nodes: the root's children after "m_Name".
  static std::vector<const TypeTree*> ScriptNodes(const TypeTree& root) {
    std::vector<const TypeTree*> nodes;
    bool after = false;
    for (const TypeTree& child : root.m_Children) {
      if (after) nodes.push_back(&child);
      if (child.m_Name == "m_Name") after = true;
    }
    return nodes;
  }
  // Joins the node names with single spaces, so a test can compare a whole field order in one
  // string.
  static std::string Names(const std::vector<const TypeTree*>& nodes) {
    std::string names;
    for (const TypeTree* node : nodes) names += (names.empty() ? "" : " ") + node->m_Name;
    return names;
  }

  static std::vector<uint8_t> Write(MonoBehaviour& behaviour) {
    std::vector<uint8_t> bytes;
    WriteObjectToVector(behaviour, &bytes);
    return bytes;
  }

  // Bytes of the native part of a behaviour without game object or name.
  static constexpr size_t kNativePart = 24;
};

// Records every reference the remap backend hands over, with its flags.
class ReferenceRecorder : public GenerateIDFunctor {
 public:
  int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override {
    if (instanceID != 0) seen.push_back({instanceID, metaFlags});
    return instanceID;
  }
  std::vector<std::pair<int, TransferMetaFlags>> seen;
};

// Writes the word little-endian, low byte first: 5 becomes 05 00 00 00.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(word >> (8 * i)));
}
// Appends the float's bit pattern as a little-endian word, matching how the writer stores a float.
void AppendFloat(std::vector<uint8_t>& bytes, float value) {
  uint32_t word;
  std::memcpy(&word, &value, 4);
  AppendWord(bytes, word);
}
// Overwrites four bytes at the offset with the word, little-endian; the offset plus 4 must fit
// inside bytes.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(word >> (8 * i));
}

TEST_F(ScriptFieldTest, TheExampleScriptStoresItsFiveFieldsInDeclarationOrder) {
  MonoBehaviour* behaviour = Make("ExampleFields");
  ASSERT_NE(behaviour, nullptr);
  Korvo::GameObject* holder = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
  Object* transform = holder->GetComponentAtIndex(0);
  MonoObject* instance = behaviour->GetInstance();
  Set<int32_t>(instance, "number", 5);
  Set<mono_bool>(instance, "flag", 1);
  SetObject(instance, "values", FloatArray({1.5f, 2.5f}));
  SetObject(instance, "target", ObjectToScriptingObject(transform));
  SetObject(instance, "label", mono_string_new(mono_domain_get(), "hi"));

  // The tree must list the five fields in declaration order. The bool is stored as a byte with its
  // alignment flag, and the float array as a vector whose Array node holds an SInt32 size and then
  // float data.
  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  const std::vector<const TypeTree*> nodes = ScriptNodes(tree);
  ASSERT_EQ(Names(nodes), "number flag values target label");
  EXPECT_EQ(nodes[0]->m_Type, "int");
  EXPECT_EQ(nodes[1]->m_Type, "UInt8");
  EXPECT_EQ(nodes[1]->m_MetaFlag & 0x0900u, 0x0900u);
  EXPECT_NE(nodes[1]->m_MetaFlag & kMetaAlignAfter, 0u);
  EXPECT_EQ(nodes[2]->m_Type, "vector");
  ASSERT_EQ(nodes[2]->m_Children.size(), 1u);
  const TypeTree& array = nodes[2]->m_Children.front();
  EXPECT_EQ(array.m_Name, "Array");
  ASSERT_EQ(array.m_Children.size(), 2u);
  EXPECT_EQ(array.m_Children.front().m_Type, "SInt32");
  EXPECT_EQ(array.m_Children.back().m_Type, "float");
  EXPECT_EQ(nodes[3]->m_Type, "PPtr<$Transform>");
  ASSERT_EQ(nodes[3]->m_Children.size(), 2u);
  EXPECT_EQ(nodes[3]->m_Children.front().m_Name, "m_FileID");
  EXPECT_EQ(nodes[4]->m_Type, "string");

  const std::vector<uint8_t> bytes = Write(*behaviour);
  // Expected script part, 36 bytes: number 5, flag 1 padded to four bytes, array count 2 and its
  // two floats, the two reference words, then the string's length 2, "hi" and two bytes that pad
  // it to a multiple of four.
  std::vector<uint8_t> expected;
  AppendWord(expected, 5);
  AppendWord(expected, 1);  // the byte and three bytes of alignment
  AppendWord(expected, 2);
  AppendFloat(expected, 1.5f);
  AppendFloat(expected, 2.5f);
  AppendWord(expected, uint32_t(transform->GetInstanceID()));  // without a file: the instance id
  AppendWord(expected, 0);
  AppendWord(expected, 2);
  expected.insert(expected.end(), {'h', 'i', 0, 0});
  ASSERT_EQ(bytes.size(), kNativePart + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + kNativePart, bytes.end()), expected);
  DestroyObjectImmediate(holder);
}

TEST_F(ScriptFieldTest, VisibilityFollowsTheAttributesOfEachClassOfTheChain) {
  MonoBehaviour* behaviour = Make("VisibilityDerived");
  ASSERT_NE(behaviour, nullptr);
  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  // The base's private field needs the base's own attribute; the derived
  // class's attribute takes its private and internal fields; static,
  // constant, read-only and not-serialized fields never.
  EXPECT_EQ(Names(ScriptNodes(tree)), "basePublic baseMarked ownPublic ownPrivate ownInternal");

  // The base class on its own keeps just its two fields; the derived class's attribute does not
  // reach back into the base.
  MonoBehaviour* plain = Make("VisibilityBase");
  TypeTree baseTree;
  GenerateTypeTree(*plain, &baseTree);
  EXPECT_EQ(Names(ScriptNodes(baseTree)), "basePublic baseMarked");
}

TEST_F(ScriptFieldTest, KindsThatCannotBeStoredAreSkippedAndOnlyAnOddEnumIsReported) {
  ConsoleCapture console;
  MonoBehaviour* behaviour = Make("SkippedKinds");
  ASSERT_NE(behaviour, nullptr);
  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  const std::vector<const TypeTree*> nodes = ScriptNodes(tree);
  // Only these four fields are stored. Only the short enum is reported; the other skipped kinds
  // leave no console message.
  ASSERT_EQ(Names(nodes), "precise tone level last");
  EXPECT_EQ(nodes[0]->m_Type, "double");
  EXPECT_EQ(nodes[0]->m_ByteSize, 8);
  EXPECT_EQ(nodes[1]->m_Type, "UInt8");
  EXPECT_EQ(nodes[1]->m_MetaFlag & 0x0900u, 0x0800u);  // a byte enum is not a switch
  EXPECT_EQ(nodes[2]->m_Type, "int");
  EXPECT_EQ(console.Count("Unsupported enum type: shortEnum"), 1) << console.Text();
  EXPECT_EQ(console.Count("Unsupported enum type"), 1) << console.Text();
}

TEST_F(ScriptFieldTest, NestedClassesAreStoredEightLevelsBelowTheScript) {
  MonoBehaviour* behaviour = Make("DepthFields");
  ASSERT_NE(behaviour, nullptr);
  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  const std::vector<const TypeTree*> nodes = ScriptNodes(tree);
  ASSERT_EQ(Names(nodes), "chain");
  int levels = 0;
  const TypeTree* chain = nodes[0];
  std::string deepest;
  while (chain) {
    ++levels;
    // Odd levels are Chain and even levels ChainLink, because each class's "next" field has the
    // other type.
    EXPECT_EQ(chain->m_Type, levels % 2 ? "Chain" : "ChainLink");
    const TypeTree* next = nullptr;
    deepest.clear();
    // deepest is rebuilt at each level, so after the loop it names the children of the last level
    // reached.
    for (const TypeTree& child : chain->m_Children) {
      deepest += (deepest.empty() ? "" : " ") + child.m_Name;
      if (child.m_Name == "next") next = &child;
    }
    chain = next;
  }
  // Counting stops where a level has no "next" child, which must happen at the eighth level.
  EXPECT_EQ(levels, 8);
  // A field of the walked class's own type ("self") is never stored.
  std::string first;
  for (const TypeTree& child : nodes[0]->m_Children) first += (first.empty() ? "" : " ") + child.m_Name;
  EXPECT_EQ(first, "value next inner after");
  // At depth 8 the first class field ends the class: neither "next",
  // "inner" nor the int after them.
  EXPECT_EQ(deepest, "value");
  // Every null nested field of the live instance was made on the way.
  MonoObject* level = Get<MonoObject*>(behaviour->GetInstance(), "chain");
  for (int i = 1; i < 8 && level; ++i) level = Get<MonoObject*>(level, "next");
  EXPECT_NE(level, nullptr);
  EXPECT_EQ(Get<MonoObject*>(level, "next"), nullptr);
}

TEST_F(ScriptFieldTest, AListStoresItsCountNotItsCapacityAndReadsBackTight) {
  MonoBehaviour* source = Make("CollectionFields");
  ASSERT_NE(source, nullptr);
  // FillList leaves three items in a list whose backing array has room for eight.
  CallScriptMethodByName(source->GetInstance(), "FillList", nullptr, nullptr);
  MonoObject* list = Get<MonoObject*>(source->GetInstance(), "numbers");
  ASSERT_EQ(mono_array_length(Get<MonoArray*>(list, "_items")), 8u);
  const std::vector<uint8_t> bytes = Write(*source);
  // The first script field is the list: count 3 and three integers.
  std::vector<uint8_t> expected;
  for (uint32_t word : {3u, 7u, 8u, 9u}) AppendWord(expected, word);
  // Word count 3 is followed by 7, 8 and 9: 16 bytes, and no slots past the count.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + kNativePart, bytes.begin() + kNativePart + 16), expected);

  MonoBehaviour* target = Make("CollectionFields");
  ASSERT_TRUE(ReadObjectFromVector(target, bytes));
  MonoObject* read = Get<MonoObject*>(target->GetInstance(), "numbers");
  ASSERT_NE(read, nullptr);
  // The read builds the backing array at the stored count, 3, rather than at the source's capacity
  // of 8.
  EXPECT_EQ(Get<int32_t>(read, "_size"), 3);
  MonoArray* items = Get<MonoArray*>(read, "_items");
  ASSERT_EQ(mono_array_length(items), 3u);
  EXPECT_EQ(mono_array_get(items, int32_t, 2), 9);
}

TEST_F(ScriptFieldTest, AReadLeavesNoNullStringArrayListOrNestedObject) {
  ConsoleCapture console;
  MonoBehaviour* source = Make("CollectionFields");
  ASSERT_NE(source, nullptr);
  // Null slots of a string array come back as empty strings.
  MonoArray* words = mono_array_new(mono_domain_get(), mono_get_string_class(), 2);
  mono_array_setref(words, 0, mono_string_new(mono_domain_get(), "one"));
  SetObject(source->GetInstance(), "words", words);
  const std::vector<uint8_t> bytes = Write(*source);

  MonoBehaviour* target = Make("CollectionFields");
  // The target's text is set to null before the read; it must come back as an empty string, not
  // null.
  SetObject(target->GetInstance(), "text", nullptr);
  ASSERT_TRUE(ReadObjectFromVector(target, bytes));
  MonoObject* instance = target->GetInstance();
  MonoString* text = Get<MonoString*>(instance, "text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(mono_string_length(text), 0);
  MonoArray* readWords = Get<MonoArray*>(instance, "words");
  ASSERT_NE(readWords, nullptr);
  ASSERT_EQ(mono_array_length(readWords), 2u);
  EXPECT_EQ(MonoStringToCpp(mono_array_get(readWords, MonoString*, 0)), "one");
  ASSERT_NE(mono_array_get(readWords, MonoString*, 1), nullptr);
  // These arrays are empty in the source, and each must be read back as an empty array rather than
  // null.
  for (const char* name : {"switches", "raw", "points", "colours", "masks", "targets", "levels", "itemArray"}) {
    MonoArray* array = Get<MonoArray*>(instance, name);
    ASSERT_NE(array, nullptr) << name;
    EXPECT_EQ(mono_array_length(array), 0u) << name;
  }
  for (const char* name : {"numbers", "items", "single"}) EXPECT_NE(Get<MonoObject*>(instance, name), nullptr) << name;
  // Kinds that are not stored stay as they were: null.
  for (const char* name : {"skipped", "jagged", "nested"}) EXPECT_EQ(Get<MonoObject*>(instance, name), nullptr) << name;
  // Counts console text containing "rror", which matches both "Error" and "error".
  EXPECT_EQ(console.Count("rror"), 0) << console.Text();
}

// Every backend visits the same fields: the type tree describes exactly the
// bytes the writer wrote, a read of them writes the same bytes again, and
// the remap backend sees every reference the writer wrote.
TEST_F(ScriptFieldTest, TheFourBackendsAgreeOverATableOfScriptClasses) {
  Korvo::GameObject* holder = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
  Object* transform = holder->GetComponentAtIndex(0);
  MonoObject* transformWrapper = ObjectToScriptingObject(transform);
  for (const char* className :
       {"ExampleFields", "VisibilityDerived", "SkippedKinds", "DepthFields", "CollectionFields", "TwentyFields"}) {
    SCOPED_TRACE(className);
    ConsoleCapture console;
    MonoBehaviour* source = Make(className);
    ASSERT_NE(source, nullptr);
    MonoObject* instance = source->GetInstance();
    if (std::string(className) == "CollectionFields") {
      CallScriptMethodByName(instance, "FillList", nullptr, nullptr);
      // A two-slot Transform array with only slot 1 set, so the one reference the remap sees comes
      // from slot 1 and slot 0 stays null.
      MonoArray* targets = mono_array_new(mono_domain_get(), mono_object_get_class(transformWrapper), 2);
      mono_array_setref(targets, 1, transformWrapper);
      SetObject(instance, "targets", targets);
      MonoClass* itemClass = GetMonoManager()->FindClassInImages("KorvoTests", "Item");
      SetObject(instance, "itemArray", mono_array_new(mono_domain_get(), itemClass, 3));
      // The three bytes become a bool array of three entries: true, false, true.
      SetObject(instance, "switches", CreateScriptingArrayFromBuffer("\1\0\1", 3, mono_get_boolean_class()));
    }
    if (std::string(className) == "ExampleFields") SetObject(instance, "target", transformWrapper);

    TypeTree tree;
    GenerateTypeTree(*source, &tree);
    const std::vector<uint8_t> bytes = Write(*source);
    OrderedJson decoded;
    std::string error;
    // The type tree must decode the written bytes with nothing left over or missing; error holds
    // the decoder's reason on failure.
    EXPECT_TRUE(DecodeObjectBytes(tree, bytes.data(), bytes.size(), decoded, error)) << error;

    MonoBehaviour* copy = Make(className);
    ASSERT_TRUE(ReadObjectFromVector(copy, bytes));
    // Reading the bytes into a fresh behaviour and writing it again must give identical bytes.
    EXPECT_EQ(Write(*copy), bytes);

    ReferenceRecorder recorder;
    PPtrRemapTransfer remap(recorder, true);
    source->TransferRemap(remap);
    // Only ExampleFields and CollectionFields hold the Transform, and each holds it once; every
    // other class must show no reference to it.
    const bool refers = std::string(className) == "ExampleFields" || std::string(className) == "CollectionFields";
    int seen = 0;
    for (const auto& reference : recorder.seen) {
      if (reference.first != transform->GetInstanceID()) continue;
      ++seen;
      EXPECT_NE(reference.second & 0x0800u, 0u);
    }
    EXPECT_EQ(seen, refers ? 1 : 0);
    // Writing the same ids back changes nothing.
    EXPECT_EQ(Write(*source), bytes);
    if (std::string(className) == "CollectionFields") {
      // A null slot of a nested-object array is filled by the write.
      MonoArray* items = Get<MonoArray*>(instance, "itemArray");
      for (int32_t i = 0; i < 3; ++i) EXPECT_NE(mono_array_get(items, MonoObject*, i), nullptr);
    }
    // SkippedKinds reports its short enum on purpose, so the error check is skipped for it.
    if (std::string(className) != "SkippedKinds") {
      EXPECT_EQ(console.Count("rror"), 0) << console.Text();
    }
  }
  DestroyObjectImmediate(holder);
}

TEST_F(ScriptFieldTest, AReferenceToAnObjectOfAnotherClassIsStoredAsNullAndReportedOncePerField) {
  Korvo::GameObject* holder = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
  const int transformID = holder->GetComponentAtIndex(0)->GetInstanceID();
  MonoBehaviour* source = Make("CameraReference");
  ASSERT_NE(source, nullptr);
  // The Camera class is taken from the type of the "view" field; if that field is missing the
  // class is null and the test stops at the next check.
  MonoClass* cameraClass = mono_class_get_field_from_name(mono_object_get_class(source->GetInstance()), "view")
                               ? mono_class_from_mono_type(mono_field_get_type(
                                     mono_class_get_field_from_name(mono_object_get_class(source->GetInstance()), "view")))
                               : nullptr;
  ASSERT_NE(cameraClass, nullptr);
  SetObject(source->GetInstance(), "views", mono_array_new(mono_domain_get(), cameraClass, 2));
  std::vector<uint8_t> bytes = Write(*source);
  // view: (id, 0); views: count 2, (id, 0) twice, all now naming the Transform.
  ASSERT_EQ(bytes.size(), kNativePart + 8 + 4 + 16);
  // Overwrites the first word of each of the three references with the Transform's id, so every
  // reference now points at an object of the wrong class.
  for (size_t at : {kNativePart, kNativePart + 12, kNativePart + 20}) PutWord(bytes, at, uint32_t(transformID));

  ConsoleCapture console;
  MonoBehaviour* target = Make("CameraReference");
  ASSERT_TRUE(ReadObjectFromVector(target, bytes));
  EXPECT_EQ(Get<MonoObject*>(target->GetInstance(), "view"), nullptr);
  MonoArray* views = Get<MonoArray*>(target->GetInstance(), "views");
  ASSERT_NE(views, nullptr);
  ASSERT_EQ(mono_array_length(views), 2u);
  EXPECT_EQ(mono_array_get(views, MonoObject*, 0), nullptr);
  EXPECT_EQ(mono_array_get(views, MonoObject*, 1), nullptr);
  // Two reports for three references: one for the view field and one for the views array, not one
  // per slot.
  EXPECT_EQ(console.Count("is a Transform, not a Camera"), 2) << console.Text();
  DestroyObjectImmediate(holder);
}

TEST_F(ScriptFieldTest, NegativeAndOversizedCountsLeaveTheFieldEmptyWithOneReport) {
  MonoBehaviour* source = Make("ExampleFields");
  ASSERT_NE(source, nullptr);
  SetObject(source->GetInstance(), "values", FloatArray({1.0f, 2.0f}));
  const std::vector<uint8_t> good = Write(*source);
  // The count follows number (4 bytes) and flag with its padding (4 bytes).
  const size_t countAt = kNativePart + 8;
  // Read as a signed count, 0xffffffff is -1; 0x40000000 is 1073741824 floats, about 4 GiB, far
  // more than the bytes that follow.
  for (uint32_t count : {0xffffffffu, 0x40000000u}) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> bytes = good;
    PutWord(bytes, countAt, count);
    ConsoleCapture console;
    MonoBehaviour* target = Make("ExampleFields");
    ReadObjectFromVector(target, bytes);
    MonoArray* values = Get<MonoArray*>(target->GetInstance(), "values");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(mono_array_length(values), 0u);
    EXPECT_EQ(console.Count("is corrupted"), 1) << console.Text();
  }
  // The same for a list of nested objects.
  MonoBehaviour* collection = Make("CollectionFields");
  std::vector<uint8_t> bytes = Write(*collection);
  // numbers (count 0), words (count 0), items: its count follows.
  PutWord(bytes, kNativePart + 8, 0xfffffff0u);
  ConsoleCapture console;
  MonoBehaviour* target = Make("CollectionFields");
  ReadObjectFromVector(target, bytes);
  MonoObject* items = Get<MonoObject*>(target->GetInstance(), "items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Get<int32_t>(items, "_size"), 0);
  EXPECT_EQ(console.Count("is corrupted"), 1) << console.Text();
}

TEST_F(ScriptFieldTest, AWrapperOfOneClassNeverReachesACallMeantForAnother) {
  Korvo::GameObject* holder = CreateGameObjectWithComponents("Holder", "Transform", nullptr);
  MonoObject* wrapper = ObjectToScriptingObject(holder->GetComponentAtIndex(0));
  ASSERT_NE(wrapper, nullptr);
  // The wrapper converts only when the requested class matches the wrapped object; asking for a
  // Camera gives null.
  EXPECT_NE(ScriptingObjectToObjectOfClass(wrapper, ClassID(Transform)), nullptr);
  EXPECT_EQ(ScriptingObjectToObjectOfClass(wrapper, ClassID(Camera)), nullptr);
  DestroyObjectImmediate(holder);
}

}  // namespace

namespace {

// Runs the command through the shell and returns its standard output; stderr is discarded.
// exitCode stays -1 if the pipe cannot be opened or the process does not exit normally.
std::string RunTool(const std::string& command, int& exitCode) {
  std::string output;
  exitCode = -1;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The bundle tool writes a script's fields from the description through the
// layout the runtime gives the script class; the dump reads them by name.
class ScriptFieldBundleTest : public ScriptBundleTest {};

TEST_F(ScriptFieldBundleTest, TheBundleToolWritesScriptFieldsThatLoadAndDumpByName) {
  // The description links the behaviour (path id 1002) to game object 1000, script asset 200, and
  // its target field to Transform 1001.
  const std::string behaviour =
      R"({"class": "MonoBehaviour", "pathID": 1002, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1000},
          "m_Enabled": 1, "m_Script": {"m_FileID": 0, "m_PathID": 200}, "number": 7, "flag": 1,
          "values": [1.5, 2.0], "target": {"m_FileID": 0, "m_PathID": 1001}, "label": "named"}})";
  const std::string objects = ScriptJSON(200, "ExampleFields") + ", " +
                              GameObjectJSON(1000, "A", {{4, 1001}, {114, 1002}}) + ", " + TransformJSON(1001, 1000) +
                              ", " + behaviour;
  const std::string data = Build("bundle-fields", objects, {200});
  ASSERT_EQ(LoadManagers(data), "");
  LoadObjects({200, 1000, 1001, 1002});
  MonoBehaviour* loaded = Behaviour(1002);
  ASSERT_NE(loaded, nullptr);
  MonoObject* instance = loaded->GetInstance();
  ASSERT_NE(instance, nullptr);
  int32_t number = 0;
  mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "number"), &number);
  EXPECT_EQ(number, 7);
  MonoObject* target = nullptr;
  mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "target"), &target);
  // The loaded target field must resolve to the loaded Transform 1001.
  EXPECT_EQ(ScriptingObjectToObject(target), Find(1001));

  int exitCode = -1;
  const std::string dump = RunTool(std::string(KORVO_DUMP_TOOL) + " '" + data + "/mainData'", exitCode);
  EXPECT_EQ(exitCode, 0) << dump;
  // The dump writes each script field by name, indented by two spaces.
  EXPECT_NE(dump.find("  number: 7\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  values: [1.5, 2.0]\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  label: \"named\"\n"), std::string::npos) << dump;

  // The description the dump gives writes back to the same bytes.
  const std::string description = data + "/../described.json";
  const std::string written = data + "/../written.assets";
  // The dump's JSON form is written to a file and fed to the bundle tool; the rebuilt file must
  // equal mainData byte for byte.
  RunTool(std::string(KORVO_DUMP_TOOL) + " --json '" + data + "/mainData' > '" + description + "'", exitCode);
  EXPECT_EQ(exitCode, 0);
  RunTool(std::string(KORVO_BUNDLE_TOOL) + " '" + description + "' '" + written + "'", exitCode);
  EXPECT_EQ(exitCode, 0);
  std::string original;
  std::string rewritten;
  ASSERT_TRUE(ReadStringFromFile(&original, data + "/mainData"));
  ASSERT_TRUE(ReadStringFromFile(&rewritten, written));
  EXPECT_TRUE(original == rewritten);
}

}  // namespace
