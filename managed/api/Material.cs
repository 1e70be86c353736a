using System;
using System.Runtime.CompilerServices;

namespace KorvoEngine
{
	// A shader with its property values. Materials made by scripts survive
	// level loads while the game plays.
	public class Material : Object
	{
		const string PrimaryColorProperty = "_Color";
		const string PrimaryTextureProperty = "_MainTex";

		// A material whose shader is compiled from the given shader text.
		public Material(string contents)
		{
			Internal_CreateWithString(this, contents);
		}

		public Material(Shader shader)
		{
			Internal_CreateWithShader(this, shader);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_CreateWithString(Material created, string contents);

		// Raises NullReferenceException for a null or destroyed shader.
		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void Internal_CreateWithShader(Material created, Shader shader);

		public extern Shader shader
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		public extern int passCount
		{
			[MethodImpl(MethodImplOptions.InternalCall)] get;
		}

		// Makes the pass current for drawing; false (and an error for a pass
		// outside 0 .. passCount - 1) when it cannot be used.
		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern bool SetPass(int pass);

		public string GetTag(string tag, bool searchFallbacks)
		{
			return GetTag(tag, searchFallbacks, "");
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern bool HasProperty(string propertyName);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern float GetFloat(string propertyName);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SetFloat(string propertyName, float value);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Color GetColor(string propertyName);

		public void SetColor(string propertyName, Color color)
		{
			INTERNAL_CALL_SetColor(this, propertyName, ref color);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_SetColor(Material self, string propertyName, ref Color color);

		public Color primaryColor
		{
			get { return GetColor(PrimaryColorProperty); }
			set { SetColor(PrimaryColorProperty, value); }
		}

		public Texture primaryTexture
		{
			get { return GetTexture(PrimaryTextureProperty); }
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern Texture GetTexture(string propertyName);

		[MethodImpl(MethodImplOptions.InternalCall)]
		public extern void SetTexture(string propertyName, Texture texture);

		// Vectors travel through the colour slot of the property.
		public void SetVectorAsColor(string propertyName, Vector4 vector)
		{
			SetColor(propertyName, new Color(vector.x, vector.y, vector.z, vector.w));
		}

		public Vector4 GetVectorAsColor(string propertyName)
		{
			Color c = GetColor(propertyName);
			return new Vector4(c.r, c.g, c.b, c.a);
		}

		public void SetMatrix(string propertyName, Matrix4x4 matrix)
		{
			INTERNAL_CALL_SetMatrix(this, propertyName, ref matrix);
		}

		[MethodImpl(MethodImplOptions.InternalCall)]
		private static extern void INTERNAL_CALL_SetMatrix(Material self, string propertyName, ref Matrix4x4 matrix);
	}
}
