using System;
using System.Collections.Generic;
using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class MaterialTests : IDisposable
	{
		const string FlatShader =
			"Shader \"Tests/Flat\" {\n" +
			"  Properties {\n" +
			"    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n" +
			"    _Tint (\"Tint\", Color) = (0, 0, 0, 0)\n" +
			"    _Strength (\"Strength\", Float) = 0.5\n" +
			"  }\n" +
			"  SubShader {\n" +
			"    Tags { \"RenderType\" = \"Opaque\" }\n" +
			"    Pass { Color [_Color] }\n" +
			"  }\n" +
			"}\n";

		readonly Material material = new Material(FlatShader);
		readonly List<string> errors = new List<string>();

		public MaterialTests()
		{
			Application.SetLogHandler(OnLog);
		}

		void OnLog(string message, string stackTrace, LogType type)
		{
			if (type == LogType.Error) errors.Add(message);
		}

		public void Dispose()
		{
			Application.SetLogHandler(null);
			Shader shader = material.shader;
			Object.DestroyImmediate(material);
			if (shader != null) Object.DestroyImmediate(shader);
		}

		public void TestAMaterialFromShaderTextHasItsShaderAndProperties()
		{
			Shader shader = material.shader;
			Check.True(shader != null, "the compiled shader");
			Check.True(shader.isSupported, "the shader is supported");
			Check.Equal(1, material.passCount, "passCount");
			Check.True(material.HasProperty("_Color"), "HasProperty of a declared property");
			Check.True(!material.HasProperty("_Nowhere"), "HasProperty of an unknown name");
			Check.Equal("Opaque", material.GetTag("RenderType", false), "GetTag");
			Check.Equal("", material.GetTag("Missing", true), "a missing tag without default");
			Check.Equal("fallback", material.GetTag("Missing", false, "fallback"), "a missing tag with default");

			Material second = new Material(shader);
			try
			{
				Check.Same(shader, second.shader, "a material made from a shader uses it");
			}
			finally
			{
				Object.DestroyImmediate(second);
			}
			Check.Throws<NullReferenceException>(() => new Material((Shader)null), "a material from no shader");
		}

		public void TestFloatColourVectorAndMatrixValues()
		{
			Check.Near(0.5F, material.GetFloat("_Strength"), 1e-6f, "the declared default");
			material.SetFloat("_Strength", 2.5F);
			Check.Near(2.5F, material.GetFloat("_Strength"), 0F, "SetFloat");
			Color c = new Color(0.2F, 0.4F, 0.6F, 0.8F);
			material.SetColor("_Tint", c);
			Check.Equal(c, material.GetColor("_Tint"), "SetColor");
			material.primaryColor = new Color(1F, 0F, 0.5F, 1F);
			Check.Equal(new Color(1F, 0F, 0.5F, 1F), material.GetColor("_Color"), "primaryColor is _Color");
			Check.Equal(new Color(1F, 0F, 0.5F, 1F), material.primaryColor, "primaryColor reads back");
			material.SetVectorAsColor("_Tint", new Vector4(0.1F, 0.2F, 0.3F, 0.4F));
			Vector4 v = material.GetVectorAsColor("_Tint");
			Check.True(v.x == 0.1F && v.y == 0.2F && v.z == 0.3F && v.w == 0.4F, "the vector through the colour slot: " + v);
			material.SetMatrix("_Projector", Matrix4x4.identity);
			Check.True(errors.Count == 0, "no errors: " + String.Join("; ", errors.ToArray()));
		}

		public void TestSetPassRefusesPassesOutsideThePassCount()
		{
			Check.True(material.SetPass(0), "the one pass");
			material.name = "flat";
			foreach (int pass in new int[] { 1, -1 })
			{
				errors.Clear();
				Check.True(!material.SetPass(pass), "pass " + pass + " is refused");
				Check.Equal(1, errors.Count, "one error for pass " + pass);
				Check.Equal("Trying to access pass " + pass + ", but material 'flat' subshader (0) has only 1 valid passes.",
					errors[0], "the message for pass " + pass);
			}
			Check.True(material.SetPass(0), "the pass is still usable");
		}

		public void TestShaderFindLooksShadersUpByName()
		{
			Shader diffuse = Shader.Find("Diffuse");
			Check.True(diffuse != null, "the scene's Diffuse shader");
			Check.True(diffuse.isSupported, "Diffuse is supported");
			Check.Same(diffuse, Shader.Find("Diffuse"), "one wrapper per shader");
			Material made = new Material(diffuse);
			try
			{
				Check.True(made.HasProperty("_MainTex"), "a material of the found shader has its properties");
				Check.Equal(1, made.passCount, "its pass");
			}
			finally
			{
				Object.DestroyImmediate(made);
			}
			Check.True(Shader.Find("No Such Shader") == null, "an unknown shader");
		}
	}
}
