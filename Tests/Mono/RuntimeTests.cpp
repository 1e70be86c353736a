// The managed runtime as the engine starts it, the assembly loading of the
// scripting manager and the internal-call frame.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// The InternalCall bit of the method implementation flags, as ECMA-335 defines it. It marks extern
// methods that need a native function.
constexpr uint16_t kInternalCallImplementation = 0x1000;

class RuntimeTest : public ScriptBundleTest {};

TEST_F(RuntimeTest, SinglePrecisionExpressionsAreEvaluatedInDoublePrecision) {
  ASSERT_EQ(LoadManagers(Build("float", "", {})), "");
  const float big = 16777216.0f;  // 2^24: big + 1 is not a float
  const float one = 1.0f;
  volatile float sum = big + one;
  EXPECT_EQ(sum - big, 0.0f);  // single precision throughout
  // Argument pointers go to mono's invoke, and the const_cast exists only because the array holds
  // void*.
  void* arguments[2] = {const_cast<float*>(&big), const_cast<float*>(&one)};
  MonoObject* result = CallTestScriptStatic("FloatMath", "AddThenSubtract", arguments);
  ASSERT_NE(result, nullptr);
  // Natively, (2^24 + 1) - 2^24 gives 0, but the script gets 1, so its intermediate sum was kept
  // wider than a float.
  EXPECT_EQ(*static_cast<float*>(mono_object_unbox(result)), 1.0f);
}

// Internal calls of the engine API list whose classes or subsystems come
// with later work, each with the issue that brings it: the managed API does
// not declare them yet, and none may be registered. The list shrinks as they
// land. Sorted, one name per line.
// Empty while every listed call is registered.
const std::vector<const char*> kPendingInternalCalls = {};

TEST_F(RuntimeTest, EveryExternMethodOfTheEngineAPIHasARegisteredInternalCall) {
  ASSERT_EQ(LoadManagers(Build("externs", "", {})), "");
  std::set<std::string> registered;
  for (const InternalCallTable& table : GetBindingTables()) {
    for (size_t i = 0; i < table.count; ++i) {
      // insert reports false for a name already seen in any table, so a duplicate across tables
      // fails here.
      EXPECT_TRUE(registered.insert(table.calls[i].name).second) << table.calls[i].name << " is registered twice";
      EXPECT_NE(table.calls[i].function, nullptr) << table.calls[i].name;
    }
  }
  std::set<std::string> pending;
  for (const char* name : kPendingInternalCalls) {
    // Each pending name must be greater than the largest so far, so an unsorted or repeated name
    // fails.
    EXPECT_TRUE(pending.empty() || *pending.rbegin() < name) << name << " breaks the sorted pending list";
    pending.insert(name);
    EXPECT_EQ(registered.count(name), 0u) << name << " is registered: take it off the pending list";
  }
  MonoImage* image = GetMonoManager()->GetEngineImage();
  ASSERT_NE(image, nullptr);
  int externs = 0;
  int registeredExterns = 0;
  // Typedef rows are numbered from 1, and a row's token is the typedef table tag ORed with the row
  // number.
  const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
  for (int row = 1; row <= rows; ++row) {
    MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
    if (!klass) continue;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
      uint32_t implementation = 0;
      mono_method_get_flags(method, &implementation);
      if ((implementation & kInternalCallImplementation) == 0) continue;
      ++externs;
      const std::string name = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) +
                               "::" + mono_method_get_name(method);
      // An extern must be registered or pending, never both and never neither.
      EXPECT_EQ(registered.count(name) + pending.count(name), 1u)
          << name << " has no registered native function and is not pending";
      if (registered.count(name)) ++registeredExterns;
    }
  }
  // This counts extern methods, not names. The two counts match only when every registered name is
  // found among the externs and no name is shared by two externs.
  EXPECT_EQ(size_t(registeredExterns), registered.size());
  EXPECT_GE(externs, registeredExterns);
}

// Names from all binding tables, with duplicates collapsed.
std::set<std::string> RegisteredInternalCalls() {
  std::set<std::string> registered;
  for (const InternalCallTable& table : GetBindingTables()) {
    for (size_t i = 0; i < table.count; ++i) registered.insert(table.calls[i].name);
  }
  return registered;
}

// Everything before the first "::". For example, "KorvoEngine.Renderer::set_castShadows" gives
// "KorvoEngine.Renderer", and a name without "::" comes back whole.
std::string ClassOfCall(const std::string& name) { return name.substr(0, name.find("::")); }

// The list beside this file holds every internal call the engine API offers;
// it is what the engine must register, whatever the managed assembly declares.
TEST(InternalCallNames, EveryListedCallIsRegisteredOrPendingAndEveryCallOfAListedClassIsListed) {
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/Tests/Mono/EngineInternalCalls.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::string> listed;
  std::set<std::string> classes;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines starting with '#' are skipped.
    if (line.empty() || line[0] == '#') continue;
    const size_t separator = line.find("::");
    // A line must start with "KorvoEngine." and contain "::", with no space, tab or colon after
    // it. "KorvoEngine.A::get_x" passes, while "KorvoEngine.A::get_x y" fails.
    EXPECT_TRUE(line.rfind("KorvoEngine.", 0) == 0 && separator != std::string::npos &&
                line.find_first_of(" \t:", separator + 2) == std::string::npos)
        << "\"" << line << "\" is not a full managed member name";
    // The comparison is strictly increasing, so a repeated line also fails.
    EXPECT_TRUE(listed.empty() || listed.back() < line) << line << " breaks the sorted list";
    listed.push_back(line);
    classes.insert(ClassOfCall(line));
  }
  // Guards against a truncated or wrong file that would pass every check below with few names.
  ASSERT_GT(listed.size(), 500u);
  const std::set<std::string> registered = RegisteredInternalCalls();
  const std::set<std::string> pending(std::begin(kPendingInternalCalls), std::end(kPendingInternalCalls));
  const std::set<std::string> names(listed.begin(), listed.end());
  for (const std::string& name : listed) {
    EXPECT_EQ(registered.count(name) + pending.count(name), 1u) << name << " is neither registered nor pending";
  }
  for (const std::string& name : pending) EXPECT_EQ(names.count(name), 1u) << name << " is pending but not listed";
  // A misspelt registration shows as an unlisted member of a listed class.
  for (const std::string& name : registered) {
    // Only classes that appear in the list are checked, so registrations of unlisted classes are
    // not compared.
    if (classes.count(ClassOfCall(name))) {
      EXPECT_EQ(names.count(name), 1u) << name << " is registered but not listed";
    }
  }
}

TEST_F(RuntimeTest, AssembliesLoadByIndexAndEngineClassesMapToTheirNearestManagedAncestor) {
  ASSERT_EQ(LoadManagers(Build("assemblies", "", {})), "");
  MonoManager* manager = GetMonoManager();
  ASSERT_NE(manager, nullptr);
  const std::vector<MonoImage*>& images = manager->GetLoadedImages();
  // The bundle lists three assemblies, and index 1 stays nullptr. FindImageIndex maps a loaded
  // image back to its position.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_NE(images[0], nullptr);
  EXPECT_EQ(images[1], nullptr);  // index 1 is never loaded
  EXPECT_NE(images[2], nullptr);
  EXPECT_EQ(manager->FindImageIndex(images[2]), 2);
  EXPECT_EQ(mono_class_get_name(manager->GetClassForClassID(ClassID(Object))), std::string("Object"));
  EXPECT_EQ(mono_class_get_name(manager->GetClassForClassID(ClassID(MonoBehaviour))), std::string("MonoBehaviour"));
  // The tag manager has no managed class: its nearest ancestor's stands in.
  ASSERT_NE(manager->GetClassForClassID(ClassID(TagManager)), nullptr);
  EXPECT_EQ(mono_class_get_name(manager->GetClassForClassID(ClassID(TagManager))), std::string("Object"));
  EXPECT_EQ(mono_class_get_name(manager->GetClassForClassID(ClassID(Transform))), std::string("Transform"));
  // The class is looked up only in the named assembly, so the same class is not found in the
  // engine's.
  EXPECT_NE(manager->FindScriptClass("Lifecycle", "KorvoTests", "KorvoTestScripts.dll"), nullptr);
  EXPECT_EQ(manager->FindScriptClass("Lifecycle", "KorvoTests", "KorvoEngine.dll"), nullptr);
}

TEST_F(RuntimeTest, AMissingEngineAssemblyLeavesNoClassesAndIsReported) {
  ConsoleCapture console;
  // The assembly list's first entry is missing, so its load failure is reported and the engine
  // image stays null.
  ASSERT_EQ(LoadManagers(Build("no-engine", "", {}, {"Missing.dll", "KorvoEditor.dll", "Absent.dll"})), "");
  MonoManager* manager = GetMonoManager();
  EXPECT_EQ(console.Count("Loading script assembly \"Managed/Missing.dll\" failed!"), 1) << console.Text();
  // A missing file from index 2 on is simply not selected.
  EXPECT_EQ(console.Count("Absent.dll"), 0) << console.Text();
  // With no engine image, class-id lookups and the common classes are all null.
  EXPECT_EQ(manager->GetEngineImage(), nullptr);
  EXPECT_EQ(manager->GetClassForClassID(ClassID(Object)), nullptr);
  EXPECT_EQ(manager->GetCommonClasses().monoBehaviour, nullptr);
}

TEST_F(RuntimeTest, AssemblyNamesThatLeaveTheManagedFolderAreRefused) {
  ConsoleCapture console;
  // The first name climbs out of the folder and is refused. The engine image stays null, though
  // SelectAssemblies still marks index 0 and no other.
  const std::string data = Build("paths", "", {}, {"../Managed/KorvoEngine.dll", "KorvoEditor.dll", "/etc/passwd"});
  ASSERT_EQ(LoadManagers(data), "");
  EXPECT_EQ(console.Count("Assembly name \"../Managed/KorvoEngine.dll\" is not a file name inside the Managed folder"), 1)
      << console.Text();
  EXPECT_EQ(GetMonoManager()->GetEngineImage(), nullptr);
  EXPECT_EQ(GetMonoManager()->SelectAssemblies(), (std::vector<bool>{true, false, false}));
}

TEST_F(RuntimeTest, WrappersAreMadeOncePerObjectAndDestroyedObjectsConvertToNull) {
  ASSERT_EQ(LoadManagers(Build("wrappers", "", {})), "");
  Object* gameObject = Object::CreateInstance(ClassID(GameObject));
  ASSERT_NE(gameObject, nullptr);
  MonoObject* wrapper = ObjectToScriptingObject(gameObject);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(mono_class_get_name(mono_object_get_class(wrapper)), std::string("GameObject"));
  // A second conversion returns the same wrapper, and the object's managed handle targets it.
  EXPECT_EQ(ObjectToScriptingObject(gameObject), wrapper);
  EXPECT_EQ(ScriptingObjectToObject(wrapper), gameObject);
  EXPECT_TRUE(IsScriptingObjectAlive(wrapper));
  const uint32_t handle = gameObject->GetManagedHandle();
  EXPECT_EQ(mono_gchandle_get_target(handle), wrapper);
  DestroySingleObject(gameObject);
  // After destruction the wrapper is dead, converts back to nullptr and compares equal to null.
  EXPECT_FALSE(IsScriptingObjectAlive(wrapper));
  EXPECT_EQ(ScriptingObjectToObject(wrapper), nullptr);
  EXPECT_TRUE(CompareScriptingObjects(wrapper, nullptr));
  // A script component gets no wrapper but its script instance.
  Object* behaviour = Object::CreateInstance(ClassID(MonoBehaviour));
  EXPECT_EQ(ObjectToScriptingObject(behaviour), nullptr);
  DestroySingleObject(behaviour);
}

TEST(ScriptingStrings, ShortAndLongTextsConvertAlike) {
  EnsureMonoTestRuntime();
  // 257 characters is the long case, next to a short text and a multibyte UTF-8 one, all of which
  // must round-trip. A null string and invalid UTF-8 both give an empty string.
  const std::string ascii(257, 'k');
  EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(ManagedString(ascii.c_str()))), ascii);
  EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(ManagedString("short"))), "short");
  EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(ManagedString("gr\xC3\xBC\xC3\x9F"))), "gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(MonoStringToCpp(nullptr), "");
  EXPECT_EQ(MonoStringToCpp(CreateMonoStringOrEmpty("bad \xC3")), "");
}

TEST(PlatformAssemblies, OnlyAssembliesDirectlyInAnAssemblyFolderArePlatformAssemblies) {
  EnsureMonoTestRuntime();
  ConsoleCapture console;
  // Only a file directly in the first assembly folder counts. A file in a subfolder is refused and
  // logged once.
  const std::string folder = GetAssemblyFolders().at(0);
  EXPECT_TRUE(IsPlatformAssembly(folder + "/KorvoEngine.dll"));
  EXPECT_FALSE(IsPlatformAssembly(folder + "/sub/KorvoEngine.dll"));
  EXPECT_EQ(console.Count("Non platform assembly: " + folder + "/sub/KorvoEngine.dll (this message is harmless)"), 1);
}

}  // namespace
