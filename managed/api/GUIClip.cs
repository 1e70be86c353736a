using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// The GUI's stack of clip rectangles: groups, scroll views and windows
	// push a rectangle, and everything inside works in its local coordinates
	// and is clipped to it. Pushes, pops and matrix changes rewrite the
	// current event's mouse position into the new local space.
	internal sealed class GUIClip
	{
		internal static void Push(Event e, Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
		{
			INTERNAL_CALL_Push(e, ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
		}

		// A clip at the rectangle whose contents work in its local coordinates.
		internal static void PushRect(Rect rect)
		{
			Push(Event.currentEvent, rect, Vector2.zero, Vector2.zero, false);
		}

		internal static void PushRectScrolled(Rect rect, Vector2 scrollOffset)
		{
			Push(Event.currentEvent, rect, scrollOffset, Vector2.zero, false);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Push(Event e, ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Pop(Event e);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void Begin(Event e);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void End(int eventType);

		[MethodImpl(MethodImplOptions.InternalCall)]
		internal static extern void EndThroughException();

		internal static void SetMatrix(Event e, Matrix4x4 m)
		{
			INTERNAL_CALL_SetMatrix(e, ref m);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_SetMatrix(Event e, ref Matrix4x4 m);

		internal static Matrix4x4 GetMatrix()
		{
			Matrix4x4 m;
			GetMatrix(out m);
			return m;
		}

		// The engine registers this one under the plain name, without the
		// by-reference prefix of its neighbours.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void GetMatrix(out Matrix4x4 m);

		internal static Vector2 Clip(Vector2 absolutePos)
		{
			INTERNAL_CALL_Clip_Vector2(ref absolutePos);
			return absolutePos;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);

		internal static Vector2 Unclip(Vector2 pos)
		{
			INTERNAL_CALL_Unclip_Vector2(ref pos);
			return pos;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);

		internal static Rect Unclip(Rect rect)
		{
			INTERNAL_CALL_Unclip_Rect(ref rect);
			return rect;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);

		internal static Vector2 GetAbsoluteMousePosition()
		{
			Vector2 p;
			INTERNAL_GetAbsoluteMousePosition(out p);
			return p;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_GetAbsoluteMousePosition(out Vector2 output);

		internal static extern bool enabled
		{
			[MethodImpl(MethodImplOptions.InternalCall)]
			get;
		}
	}
}
