#pragma once
// The first instance field of managed classes that carry native state: the
// seconds of WaitForSeconds, the record address of Coroutine, AsyncOperation
// and WWW. The field is found in the declaring class by the runtime's own
// layout (its offset), never by assuming where it lies.
struct MonoObject;
struct MonoClass;

// 0 / null when the declaring class has no instance field.
float ReadFirstFieldFloat(MonoObject* object, MonoClass* declaring);
void* ReadFirstFieldPointer(MonoObject* object, MonoClass* declaring);
void WriteFirstFieldPointer(MonoObject* object, MonoClass* declaring, void* value);
