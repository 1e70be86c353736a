using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// A view into the scene: its projection, how it clears, and the
	// conversions between screen, viewport and world space. Setting the
	// projection matrix or the aspect fixes them until they are reset.
	public class Camera : Behaviour
	{
		public extern float fieldOfView
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern float nearClipPlane
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern float farClipPlane
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public float nearPlane
		{
			get { return nearClipPlane; }
			set { nearClipPlane = value; }
		}

		public float farPlane
		{
			get { return farClipPlane; }
		}

		public extern float orthographicSize
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern bool orthographic
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public bool orthographicMode
		{
			set { orthographic = value; }
		}

		// Once set, a change of the screen size no longer changes it.
		public extern float aspect
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern int clearFlags
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		// The render texture the camera draws into; null draws to the screen.
		public extern RenderTexture targetTexture
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern int cullingMask
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern int renderingPath
		{
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public extern int depthTextureMode
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
			[MethodImpl(MethodImplOptions.InternalCall)] set;
		}

		public Color backgroundColor
		{
			get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
			set { INTERNAL_set_backgroundColor(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_backgroundColor(out Color value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_backgroundColor(ref Color value);

		// Setting it keeps it until ResetProjectionMatrix.
		public Matrix4x4 projectionMatrix
		{
			get { Matrix4x4 value; INTERNAL_get_projectionMatrix(out value); return value; }
			set { INTERNAL_set_projectionMatrix(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);

		public void ResetProjectionMatrix()
		{
			INTERNAL_CALL_ResetProjectionMatrix(this);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);

		// Once set, no longer follows the transform.
		public Matrix4x4 worldToCameraMatrix
		{
			get { Matrix4x4 value; INTERNAL_get_worldToCameraMatrix(out value); return value; }
			set { INTERNAL_set_worldToCameraMatrix(ref value); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_worldToCameraMatrix(out Matrix4x4 value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_set_worldToCameraMatrix(ref Matrix4x4 value);

		public Matrix4x4 cameraToWorldMatrix
		{
			get { Matrix4x4 value; INTERNAL_get_cameraToWorldMatrix(out value); return value; }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private extern void INTERNAL_get_cameraToWorldMatrix(out Matrix4x4 value);

		public extern float pixelWidth
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public extern float pixelHeight
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		// x and y in pixels, z the distance in front of the camera.
		public Vector3 WorldToScreenPoint(Vector3 position)
		{
			return INTERNAL_CALL_WorldToScreenPoint(this, ref position);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);

		public Vector3 WorldToViewportPoint(Vector3 position)
		{
			return INTERNAL_CALL_WorldToViewportPoint(this, ref position);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);

		// z is the distance from the camera.
		public Vector3 ScreenToWorldPoint(Vector3 position)
		{
			return INTERNAL_CALL_ScreenToWorldPoint(this, ref position);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);

		// From the near plane under the point; z is not used.
		public Ray ScreenPointToRay(Vector3 position)
		{
			Vector2 point = new Vector2(position.x, position.y);
			return INTERNAL_CALL_ScreenPointToRay(this, ref point);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector2 position);

		// The enabled camera of the first object tagged "MainCamera", or null.
		public static extern Camera main
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public static Camera mainAlias
		{
			get { return main; }
		}

		// The camera being rendered, or null.
		public static extern Camera current
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void Render();
	}
}
