// Internal calls of KorvoEngine.GUIClip: the clip stack as the managed GUI
// drives it. The event argument is the current managed Event, whose fields
// are the native event record that pushes, pops and matrix changes rewrite.
#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/GUIScripting.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

GUIInputEvent& Record(MonoObject* event) {
  if (!event) RaiseNullExceptionObject(event);
  return *ManagedEventRecord(event);
}

// Begin reads the event type from the same record it passes, so the clip state sees the type as it
// stands when the GUI pass starts.
void GUIClip_Begin(MonoObject* event) {
  GUIInputEvent& e = Record(event);
  GetGUIClipState().Begin(e, e.type);
}

// Unlike Begin, End gets the event type as a plain int from managed code and never reads the event
// record.
void GUIClip_End(int type) { GetGUIClipState().End(type); }

// Takes neither an event nor a type; the clip state's own EndThroughException does all the work.
void GUIClip_EndThroughException() { GetGUIClipState().EndThroughException(); }

// The rectangle and both offsets arrive by pointer and are copied into the call. resetOffset is
// compared with zero, so any nonzero managed value counts as true.
void GUIClip_INTERNAL_CALL_Push(MonoObject* event, const Rectf* screenRect, const Vector2f* scrollOffset,
                                const Vector2f* renderOffset, mono_bool resetOffset) {
  GUIInputEvent& e = Record(event);
  GetGUIClipState().Push(e, e.type, *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_Pop(MonoObject* event) {
  GUIInputEvent& e = Record(event);
  GetGUIClipState().Pop(e, e.type);
}

// The matrix arrives by pointer; the event record is passed along with it so that the clip state
// can rewrite the record's fields for the new matrix.
void GUIClip_INTERNAL_CALL_SetMatrix(MonoObject* event, const Matrix4x4f* matrix) {
  GUIInputEvent& e = Record(event);
  GetGUIClipState().SetMatrix(e, e.type, *matrix);
}

// The result is written through the managed out pointer rather than returned.
void GUIClip_GetMatrix(Matrix4x4f* matrix) { *matrix = GetGUIClipState().GetMatrix(); }

// Converts the point in place: the clipped value overwrites the caller's input.
void GUIClip_INTERNAL_CALL_Clip_Vector2(Vector2f* point) { *point = GetGUIClipState().Clip(*point); }

// Same in-place pattern as Clip, running the clip state's Unclip instead.
void GUIClip_INTERNAL_CALL_Unclip_Vector2(Vector2f* point) { *point = GetGUIClipState().Unclip(*point); }

// The rectangle overload of Unclip; the caller's rect is overwritten with the result.
void GUIClip_INTERNAL_CALL_Unclip_Rect(Rectf* rect) { *rect = GetGUIClipState().Unclip(*rect); }

// Written through the out pointer like the other vector results.
void GUIClip_INTERNAL_GetAbsoluteMousePosition(Vector2f* point) {
  *point = GetGUIClipState().GetAbsoluteMousePosition();
}

mono_bool GUIClip_get_enabled() { return GetGUIClipState().GetEnabled(); }

// Each entry pairs a fully qualified managed method name with its native function.
// GetGUIClipBindings hands the whole table to the registration code.
const InternalCall kGUIClipCalls[] = {
    {"KorvoEngine.GUIClip::INTERNAL_CALL_Push", SCRIPTING_CALL(GUIClip_INTERNAL_CALL_Push)},
    {"KorvoEngine.GUIClip::Pop", SCRIPTING_CALL(GUIClip_Pop)},
    {"KorvoEngine.GUIClip::Begin", SCRIPTING_CALL(GUIClip_Begin)},
    {"KorvoEngine.GUIClip::End", SCRIPTING_CALL(GUIClip_End)},
    {"KorvoEngine.GUIClip::EndThroughException", SCRIPTING_CALL(GUIClip_EndThroughException)},
    {"KorvoEngine.GUIClip::INTERNAL_CALL_SetMatrix",
     SCRIPTING_CALL(GUIClip_INTERNAL_CALL_SetMatrix)},
    {"KorvoEngine.GUIClip::GetMatrix", SCRIPTING_CALL(GUIClip_GetMatrix)},
    {"KorvoEngine.GUIClip::INTERNAL_CALL_Clip_Vector2",
     SCRIPTING_CALL(GUIClip_INTERNAL_CALL_Clip_Vector2)},
    {"KorvoEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2",
     SCRIPTING_CALL(GUIClip_INTERNAL_CALL_Unclip_Vector2)},
    {"KorvoEngine.GUIClip::INTERNAL_CALL_Unclip_Rect",
     SCRIPTING_CALL(GUIClip_INTERNAL_CALL_Unclip_Rect)},
    {"KorvoEngine.GUIClip::INTERNAL_GetAbsoluteMousePosition",
     SCRIPTING_CALL(GUIClip_INTERNAL_GetAbsoluteMousePosition)},
    {"KorvoEngine.GUIClip::get_enabled", SCRIPTING_CALL(GUIClip_get_enabled)},
};

}  // namespace

InternalCallTable GetGUIClipBindings() { return MakeInternalCallTable(kGUIClipCalls); }
