#pragma once
// Calling managed code from native code, and finding what to call. Every
// call catches the managed exception, logs it (with the context object's
// instance id) and answers null; nothing managed ever unwinds into the caller.
#include <string>

class Object;
struct MonoObject;
struct MonoClass;
struct MonoMethod;

// A runtime invoke of a static method; an exception is logged, the result null.
MonoObject* CallStaticMonoMethodCatching(MonoMethod* method, void** arguments, MonoObject** exception);
MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments);
// The method found in namespace KorvoEngine, KorvoEditor or
// KorvoEditorInternal; reported and null when the class is not found.
MonoObject* CallStaticMonoMethodByName(const char* className, const char* methodName, void** arguments);
MonoMethod* FindEngineOrEditorMethod(const char* className, const char* methodName);
// A call of a script method with one optional argument (a managed object);
// arguments the parameter does not take directly go through reflection.
MonoObject* CallScriptMethod(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                             Object* context);
MonoObject* CallScriptMethodByName(MonoObject* instance, const char* name, MonoObject* argument, Object* context);

// Lookups walk the class, then its bases; exact names.
MonoMethod* FindMethodByName(MonoClass* klass, const char* name, bool isStatic);
MonoMethod* FindInstanceMethodWithoutParameters(MonoClass* klass, const char* name);
MonoMethod* FindMethodBySuffix(MonoClass* klass, const char* suffix);

// Class and method traits.
bool IsStaticMethod(MonoMethod* method);
int GetParameterCount(MonoMethod* method);
// The class of parameter index, or of the return type (index -1).
MonoClass* GetParameterClass(MonoMethod* method, int index);
// The runtime type code of parameter index (MONO_TYPE_*).
int GetParameterTypeCode(MonoMethod* method, int index);
bool ReturnsEnumerator(MonoMethod* method);
bool IsAbstractClass(MonoClass* klass);
bool IsInterfaceClass(MonoClass* klass);
// klass is parent or derives from it; interfaces count when checkInterfaces.
bool IsSubclassOf(MonoClass* klass, MonoClass* parent, bool checkInterfaces);
std::string GetMethodName(MonoMethod* method);
std::string GetQualifiedClassName(MonoClass* klass);
