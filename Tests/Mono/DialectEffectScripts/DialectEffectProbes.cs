using KorvoEngine;

namespace KorvoDialectEffectTests
{
	// Answers the base's calls of DisableAsUnsupported itself and leaves the
	// effect on: a log line shows that the base reached the override.
	public class OverriddenDisableEffect : QuarterGlowEffect
	{
		public override void DisableAsUnsupported()
		{
			Debug.ReportInfo("probe: the override was reached");
		}

		public bool CallVerifySupport(bool needsDepth)
		{
			return VerifySupport(needsDepth);
		}
	}

	// The base's operations no effect calls, on a shader/material pair the
	// scene sets.
	public class BaseProbe : FilterEffectBase
	{
		public Shader shader;
		public Shader otherShader;
		public Material material;
		public Material other;

		public Material CallRequireMaterial()
		{
			return material = RequireMaterial(shader, material);
		}

		public Material CallMaterialFor()
		{
			return material = MaterialFor(shader, material);
		}

		// A material of another shader where the pair's material lies.
		public void UseOther()
		{
			material = other = new Material(otherShader);
		}

		public bool CallReportShader()
		{
			return ReportShader(shader);
		}

		public bool CallVerifySupport(bool needsDepth)
		{
			return VerifySupport(needsDepth);
		}

		public bool CallVerifySupportDefault()
		{
			return VerifySupport();
		}

		public void CallFrameEdgeQuads(RenderTexture destination)
		{
			material = RequireMaterial(shader, material);
			FrameEdgeQuads(destination, material);
		}
	}

	// The grading effect with curves set by the test and its bakes counted.
	public class GradingProbe : CurveGradingEffect
	{
		public int bakes;

		public override void BakeCurves()
		{
			bakes++;
			base.BakeCurves();
		}

		static AnimationCurve Line(float from, float to, float tangent)
		{
			return new AnimationCurve(new Keyframe[] { new Keyframe(0f, from, tangent, tangent), new Keyframe(1f, to, tangent, tangent) });
		}

		static AnimationCurve Constant(float value)
		{
			return Line(value, value, 0f);
		}

		// 0: straight lines; 1: eased (flat tangents) with a middle key;
		// 2: red above and green below the range; 3: no green curve.
		public void UseCurves(int kind)
		{
			if (kind == 0)
			{
				redCurve = Line(0f, 1f, 1f);
				greenCurve = Line(1f, 0f, -1f);
				blueCurve = Line(0.25f, 0.75f, 0.5f);
			}
			else if (kind == 1)
			{
				redCurve = new AnimationCurve(new Keyframe[] { new Keyframe(0f, 0f, 0f, 0f), new Keyframe(0.5f, 0.8f, 0f, 0f), new Keyframe(1f, 1f, 0f, 0f) });
				greenCurve = Line(0f, 1f, 0f);
				blueCurve = new AnimationCurve(new Keyframe[] { new Keyframe(0f, 0.2f, 2f, 2f), new Keyframe(1f, 0.6f, -1f, -1f) });
			}
			else if (kind == 2)
			{
				redCurve = Constant(1.5f);
				greenCurve = Constant(-0.5f);
				blueCurve = Line(0f, 1f, 1f);
			}
			else
			{
				redCurve = Line(0f, 1f, 1f);
				greenCurve = null;
				blueCurve = Line(0f, 1f, 1f);
			}
			depthCurve = Line(1f, 0f, -1f);
			depthRedCurve = Line(0f, 1f, 1f);
			depthGreenCurve = Constant(0.5f);
			depthBlueCurve = null;
		}

		// Makes the textures and fills every texel with a marker colour.
		public void Prefill(Color marker)
		{
			PrepareMaterials();
			foreach (Texture2D texture in new Texture2D[] { rgbTexture, depthRgbTexture, depthCurveTexture })
			{
				for (int y = 0; y < texture.height; y++)
					for (int x = 0; x < texture.width; x++)
						texture.SetPixel(x, y, marker);
				texture.Apply();
			}
		}

		// 0 rgbTexture, 1 depthRgbTexture, 2 depthCurveTexture.
		public Color Pixel(int which, int x, int y)
		{
			Texture2D texture = which == 0 ? rgbTexture : (which == 1 ? depthRgbTexture : depthCurveTexture);
			return texture.GetPixel(x, y);
		}
	}
}

namespace KorvoDialectEffectTests
{
	// A script with the dialect's top-level body and a Start of its own.
	public class MainAndStartProbe : MonoBehaviour
	{
		public virtual void Main()
		{
			Debug.ReportInfo("probe: Main ran");
		}

		public virtual void Start()
		{
			Debug.ReportInfo("probe: Start ran");
		}
	}
}

namespace KorvoDialectEffectTests
{
	// First in a camera's chain: copies the image and paints a flat square
	// over its middle half, the scene the effects after it work on.
	public class SquarePainter : MonoBehaviour
	{
		const string SquareShader = "Shader \"Hidden/Probe/Square\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) } "
			+ "SubShader { Pass { ZTest Always Cull Off ZWrite Off Color [_Color] } } }";

		public Color square = new Color(1f, 1f, 1f, 1f);
		Material m_Material;

		void OnRenderImage(RenderTexture source, RenderTexture destination)
		{
			Graphics.Blit(source, destination);
			if (!m_Material)
			{
				m_Material = new Material(SquareShader);
				m_Material.hideFlags = 13;
			}
			m_Material.SetColor("_Color", square);
			RenderTexture.active = destination;
			GL.PushMatrix();
			GL.LoadOrtho();
			m_Material.SetPass(0);
			GL.Begin(7);
			GL.Vertex3(0.25f, 0.25f, 0.1f);
			GL.Vertex3(0.75f, 0.25f, 0.1f);
			GL.Vertex3(0.75f, 0.75f, 0.1f);
			GL.Vertex3(0.25f, 0.75f, 0.1f);
			GL.End();
			GL.PopMatrix();
		}

		void OnDisable()
		{
			if (m_Material)
				Object.DestroyImmediate(m_Material);
		}
	}
}

namespace KorvoDialectEffectTests
{
	// A top-level body that destroys its own component: Start must not run.
	public class MainDestroysItselfProbe : MonoBehaviour
	{
		public virtual void Main()
		{
			Debug.ReportInfo("probe: Main ran");
			Object.DestroyImmediate(this);
		}

		public virtual void Start()
		{
			Debug.ReportInfo("probe: Start ran");
		}
	}
}
