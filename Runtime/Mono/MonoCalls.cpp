/*
 * Invokes managed methods from native code and finds methods and traits through the Mono embedding
 * API. Each call helper runs mono_runtime_invoke, logs a thrown exception through LogMonoException
 * and returns null instead. CallScriptMethod fits one optional argument to the method's single
 * parameter, or else calls it by name through the managed reflection helpers in the manager's
 * common block. Lookups walk a class and then its parents.
 */
#include "Runtime/Mono/MonoCalls.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Bits tested in the flags the runtime reports for methods (first) and classes (other two).
constexpr uint32_t kMethodStatic = 0x10;
constexpr uint32_t kTypeAbstract = 0x80;
constexpr uint32_t kTypeInterface = 0x20;

// Whether the argument goes to the parameter as it is (or unboxed).
bool ArgumentMatches(MonoMethod* method, MonoObject* argument, void*& passed) {
  MonoClass* parameterClass = GetParameterClass(method, 0);
  MonoClass* argumentClass = mono_object_get_class(argument);
  const int code = GetParameterTypeCode(method, 0);
  // Primitive codes from boolean to double need the boxed argument's class to be exactly the
  // parameter's: a boxed Int32 for an int parameter passes a pointer to its unboxed value, while a
  // boxed Single for it does not match.
  if (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8) {
    if (argumentClass != parameterClass) return false;
    passed = mono_object_unbox(argument);
    return true;
  }
  switch (code) {
    case MONO_TYPE_VALUETYPE:
      if (argumentClass != parameterClass) return false;
      passed = mono_object_unbox(argument);
      return true;
    case MONO_TYPE_CLASS:
      // Reference parameters take the object itself when its class is the parameter's class or
      // derives from it.
      if (!IsSubclassOf(argumentClass, parameterClass, false)) return false;
      passed = argument;
      return true;
    case MONO_TYPE_STRING:
      if (argumentClass != mono_get_string_class()) return false;
      passed = argument;
      return true;
    case MONO_TYPE_OBJECT:
      passed = argument;
      return true;
    default:
      return false;
  }
}

}  // namespace

MonoObject* CallStaticMonoMethodCatching(MonoMethod* method, void** arguments, MonoObject** exception) {
  *exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, exception);
  if (*exception) {
    // Logged with context instance id 0, since a static call has no object.
    LogMonoException(*exception, 0);
    return nullptr;
  }
  return result;
}

MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments) {
  MonoObject* exception = nullptr;
  return CallStaticMonoMethodCatching(method, arguments, &exception);
}

MonoMethod* FindEngineOrEditorMethod(const char* className, const char* methodName) {
  MonoManager* manager = GetMonoManager();
  if (!manager) return nullptr;
  // Namespaces are tried in this order, and the first one holding the class decides. If that class
  // lacks the method, the result is null without trying later namespaces; a parameter count of -1
  // accepts any overload of that name.
  for (const char* nameSpace : {"KorvoEngine", "KorvoEditor", "KorvoEditorInternal"}) {
    if (MonoClass* klass = manager->FindClassInImages(nameSpace, className))
      return mono_class_get_method_from_name(klass, methodName, -1);
  }
  return nullptr;
}

MonoObject* CallStaticMonoMethodByName(const char* className, const char* methodName, void** arguments) {
  MonoMethod* method = FindEngineOrEditorMethod(className, methodName);
  if (!method) {
    ErrorString(std::string("Couldn't call method ") + methodName + " because the class " + className +
                " couldn't be found.");
    return nullptr;
  }
  MonoObject* exception = nullptr;
  return CallStaticMonoMethodCatching(method, arguments, &exception);
}

MonoObject* CallScriptMethod(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                             Object* context) {
  if (!method) {
    ErrorStringObject("Failed to call function because it was null", context);
    return nullptr;
  }
  // Staticness decides which of klass and instance is used: an instance call takes the class from
  // the object and ignores klass, while a static call needs klass and discards instance.
  const bool isStatic = IsStaticMethod(method);
  const std::string name = GetMethodName(method);
  if (!isStatic) {
    if (!instance) {
      ErrorStringObject("Failed to call function " + name + " because the instance was null", context);
      return nullptr;
    }
    klass = mono_object_get_class(instance);
  } else {
    if (!klass) {
      ErrorStringObject("Failed to call function " + name + " because the class was null", context);
      return nullptr;
    }
    instance = nullptr;
  }
  MonoObject* exception = nullptr;
  MonoObject* result = nullptr;
  // Zero parameters invoke directly and silently drop any argument; otherwise exactly one
  // parameter and a non-null argument are required.
  const int parameters = GetParameterCount(method);
  if (parameters == 0) {
    result = mono_runtime_invoke(method, instance, nullptr, &exception);
  } else if (!argument || parameters != 1) {
    ErrorStringObject("Failed to call function " + name + " of class " + GetClassName(klass) + "\n" +
                          (argument ? "Calling function " + name + " with 1 parameter but the function requires " +
                                          std::to_string(parameters) + "."
                                    : "Calling function " + name + " with no parameters but the function requires " +
                                          std::to_string(parameters) + "."),
                      context);
    return nullptr;
  } else {
    void* passed = nullptr;
    if (ArgumentMatches(method, argument, passed)) {
      void* arguments[1] = {passed};
      result = mono_runtime_invoke(method, instance, arguments, &exception);
    } else {
      // Otherwise the call goes by name through the managed InvokeStatic or InvokeMember helper,
      // given target, method name and argument. A missing helper returns null with nothing logged.
      const CommonMonoTypes& common = GetMonoManager()->GetCommonClasses();
      MonoMethod* reflection = isStatic ? common.invokeStatic : common.invokeMember;
      if (!reflection) return nullptr;
      // For a static call the target is the System.Type object of klass; for an instance call it
      // is the instance itself.
      MonoObject* target =
          isStatic ? reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)))
                   : instance;
      void* arguments[3] = {target, CreateMonoStringOrEmpty(name), argument};
      result = mono_runtime_invoke(reflection, nullptr, arguments, &exception);
    }
  }
  if (exception) {
    // Instance calls tag the log with the instance id from the object's wrapper fields; static
    // calls use 0.
    LogMonoException(exception, isStatic ? 0 : GetWrapperFields(instance).instanceID);
    return nullptr;
  }
  return result;
}

MonoObject* CallScriptMethodByName(MonoObject* instance, const char* name, MonoObject* argument, Object* context) {
  if (!instance) {
    ErrorStringObject(std::string("Failed to call function ") + name + " because the instance was null", context);
    return nullptr;
  }
  // Only instance methods are searched, matched by name alone, so the first same-named method in
  // the class chain is used whatever its parameter count.
  MonoMethod* method = FindMethodByName(mono_object_get_class(instance), name, false);
  return CallScriptMethod(nullptr, instance, method, argument, context);
}

MonoMethod* FindMethodByName(MonoClass* klass, const char* name, bool isStatic) {
  // Walks from klass up through its parents, so a method in the class hides a same-named one in a
  // base; within one class the runtime's method order decides among overloads.
  for (; klass; klass = mono_class_get_parent(klass)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
      if (IsStaticMethod(method) == isStatic && std::strcmp(mono_method_get_name(method), name) == 0) return method;
    }
  }
  return nullptr;
}

MonoMethod* FindInstanceMethodWithoutParameters(MonoClass* klass, const char* name) {
  for (; klass; klass = mono_class_get_parent(klass)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
      if (!IsStaticMethod(method) && GetParameterCount(method) == 0 &&
          std::strcmp(mono_method_get_name(method), name) == 0)
        return method;
    }
  }
  return nullptr;
}

MonoMethod* FindMethodBySuffix(MonoClass* klass, const char* suffix) {
  const size_t suffixLength = std::strlen(suffix);
  for (; klass; klass = mono_class_get_parent(klass)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
      if (IsStaticMethod(method)) continue;
      const char* name = mono_method_get_name(method);
      const size_t length = std::strlen(name);
      // The length check keeps the pointer inside name; suffix Update matches both Update and
      // LateUpdate.
      if (length >= suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0) return method;
    }
  }
  return nullptr;
}

bool IsStaticMethod(MonoMethod* method) { return (mono_method_get_flags(method, nullptr) & kMethodStatic) != 0; }

int GetParameterCount(MonoMethod* method) {
  return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

namespace {

MonoType* ParameterType(MonoMethod* method, int index) {
  MonoMethodSignature* signature = mono_method_signature(method);
  if (index < 0) return mono_signature_get_return_type(signature);
  void* iterator = nullptr;
  MonoType* type = nullptr;
  // The iterator steps one parameter per call, so index k takes k+1 calls. For a one-parameter
  // method, index 1 gets null on the second call and returns null.
  for (int i = 0; i <= index; ++i) {
    type = mono_signature_get_params(signature, &iterator);
    if (!type) return nullptr;
  }
  return type;
}

}  // namespace

MonoClass* GetParameterClass(MonoMethod* method, int index) {
  MonoType* type = ParameterType(method, index);
  return type ? mono_class_from_mono_type(type) : nullptr;
}

int GetParameterTypeCode(MonoMethod* method, int index) {
  MonoType* type = ParameterType(method, index);
  return type ? mono_type_get_type(type) : 0;
}

bool ReturnsEnumerator(MonoMethod* method) {
  MonoManager* manager = GetMonoManager();
  // False when the manager or its IEnumerator class is missing; only an exact IEnumerator return
  // class counts.
  MonoClass* enumerator = manager ? manager->GetCommonClasses().iEnumerator : nullptr;
  return enumerator && GetParameterClass(method, -1) == enumerator;
}

bool IsAbstractClass(MonoClass* klass) { return (mono_class_get_flags(klass) & kTypeAbstract) != 0; }

bool IsInterfaceClass(MonoClass* klass) { return (mono_class_get_flags(klass) & kTypeInterface) != 0; }

bool IsSubclassOf(MonoClass* klass, MonoClass* parent, bool checkInterfaces) {
  return klass && parent && mono_class_is_subclass_of(klass, parent, checkInterfaces ? 1 : 0);
}

std::string GetMethodName(MonoMethod* method) { return method ? mono_method_get_name(method) : ""; }

std::string GetQualifiedClassName(MonoClass* klass) {
  if (!klass) return std::string();
  const std::string nameSpace = mono_class_get_namespace(klass);
  // Namespace and name joined with a dot, or the bare name when the namespace is empty, e.g.
  // System.String or Foo.
  return nameSpace.empty() ? mono_class_get_name(klass) : nameSpace + "." + mono_class_get_name(klass);
}
