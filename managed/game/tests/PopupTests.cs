using System;
using System.Collections;
using System.Collections.Generic;
using KorvoEngine;
using KorvoToolkit;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	// The popup service of the scene ("Popups") and the popups it clones
	// from the popup prefab (scale 0, sprite text in the baked font).
	public class PopupTests : IDisposable
	{
		readonly List<Transform> made = new List<Transform>();

		public void Dispose()
		{
			foreach (Transform t in made)
				if (t != null) Object.Destroy(t.gameObject);
		}

		static CPopupManager Popups { get { return CPopupManager.Instance; } }

		// The service loads its prefab at its start, which may follow the first tests.
		static bool Ready { get { return Popups.m_PopupPrefab != null; } }

		Transform Last()
		{
			Transform popup = Popups.m_LastPopup;
			Check.True(popup != null, "a popup");
			made.Add(popup);
			return popup;
		}

		static CPopupText TextOf(Transform popup)
		{
			return popup.GetComponent(typeof(CPopupText)) as CPopupText;
		}

		// The first text message puts the popup on top: it grows from the
		// prefab's scale 0 at 2.5 a second, reaches state 3 past 0.5 (after
		// 0.2 s), starts fading 0.5 s later and goes once past 1.0, 4 s on.
		public IEnumerator TestAPopupOnTop()
		{
			while (!Ready) yield return null;
			Popups.ShowComboAt("Combo!", -4F, -1F, -2F);
			Transform popup = Last();
			CPopupText text = TextOf(popup);
			Check.Equal(9, popup.gameObject.layer, "on the on-top layer");
			Check.Equal("Combo!", text.m_Text.Text, "the text");
			Check.Near(new Vector3(-4F, -1F, -2F), popup.position, 0F, "exactly where asked");
			Check.Equal(0F, popup.localScale.x, "the prefab's scale");
			float time = 0F;
			while (text.m_State == 0 && time < 1F) { yield return null; time += Time.deltaTime; }
			Check.Near(0.2F, time, 0.02F, "state 3 after");
			Check.Equal(3, text.m_State, "fading on top");
			// From the scale it passed 0.5 with, it grows at 0.125 a second to 1.0.
			float lifetime = (1F - popup.localScale.x) / 0.125F;
			Check.True(lifetime > 3.5F && lifetime <= 4F, "about 4 s to go: " + lifetime);
			// The popup's own clock counts the state's time.
			Color before = text.m_Text.color;
			while (text.m_Timer < 0.45F) yield return null;
			Check.Near(before.a, text.m_Text.color.a, 0.001F, "no fade before 0.5 s");
			while (text.m_Timer < 0.6F) yield return null;
			Check.True(text.m_Text.color.a < before.a, "fading after 0.5 s");
			float last = text.m_Timer;
			while (popup != null && last < 6F) { last = text.m_Timer; yield return null; }
			Check.True(popup == null, "destroyed");
			Check.Near(lifetime, last, 0.034F, "destroyed after state 3 began");
		}

		// On another layer it rises 1 unit a second for a second, then 0.5 a
		// second while it shrinks; it goes 0.2 s after it starts to leave.
		public IEnumerator TestARisingPopup()
		{
			while (!Ready) yield return null;
			Popups.ShowTextAt("Band!", 1F, 2F, 3F);
			Transform popup = Last();
			CPopupText text = TextOf(popup);
			Check.True(popup.gameObject.layer != 9, "on its own layer");
			float y = popup.position.y, time = 0F;
			while (text.m_State == 0 && time < 2F) { yield return null; time += Time.deltaTime; }
			Check.Near(1.0F, time, 0.02F, "leaving after");
			Check.Near(y + 1.0F, popup.position.y, 0.02F, "risen 1 unit");
			Check.Near(1F, popup.localScale.x, 0.001F, "at full size");
			float leftAt = popup.position.y;
			time = 0F;
			while (popup != null && time < 1F)
			{
				yield return null;
				time += Time.deltaTime;
				if (popup != null && time < 0.15F) Check.Near(leftAt + 0.5F * time, popup.position.y, 0.01F, "rising at 0.5 a second");
			}
			Check.True(popup == null, "destroyed");
			Check.Near(0.2F, time, 0.034F, "destroyed after leaving");
		}

		// The jitter of the placed popups stays in its three ranges; a score
		// wears the colour's text material.
		public IEnumerator TestJitterAndScoreMaterial()
		{
			while (!Ready) yield return null;
			Vector3 at = new Vector3(1F, 2F, 3F);
			float[] largest = new float[3];
			for (int i = 0; i < 60; i++)
			{
				Popups.ShowScoreAt(100 + i, at.x, at.y, at.z, i % 6);
				Transform popup = Last();
				Vector3 off = popup.position - at;
				largest[0] = Math.Max(largest[0], Math.Abs(off.x));
				largest[1] = Math.Max(largest[1], Math.Abs(off.y));
				largest[2] = Math.Max(largest[2], Math.Abs(off.z));
				Check.Same(CColorManager.Instance.TextMaterials[i % 6], popup.renderer.sharedMaterial, "the text material of colour " + (i % 6));
				Check.Equal((100 + i).ToString(), TextOf(popup).m_Text.Text, "the score's text");
			}
			float[] limits = { 0.25F, 0.5F, 0.75F };
			for (int k = 0; k < 3; k++)
			{
				Check.True(largest[k] <= limits[k], "axis " + k + " jitter within " + limits[k] + ": " + largest[k]);
				Check.True(largest[k] > limits[k] / 2F, "axis " + k + " jitter uses its range: " + largest[k]);
			}
			Popups.ShowNumberAt(7, at.x, at.y, at.z);
			Check.Equal("7", TextOf(Last()).m_Text.Text, "a number");
		}

		public IEnumerator TestATextLater()
		{
			while (!Ready) yield return null;
			Transform before = Popups.m_LastPopup;
			Popups.ShowTextLater("Later", 0F, -0.774F, 2F, 0.5F);
			for (float t = 0F; t < 0.45F; t += Time.deltaTime) yield return null;
			Check.Same(before, Popups.m_LastPopup, "none yet");
			for (float t = 0F; t < 0.1F; t += Time.deltaTime) yield return null;
			Transform popup = Last();
			Check.True(popup != before, "the popup came");
			Check.Equal("Later", TextOf(popup).m_Text.Text, "its text");
			// Shown a frame or few ago, it has begun to rise.
			Check.Near(0F, popup.position.x, 0F, "its place, x");
			Check.Near(2F, popup.position.z, 0F, "its place, z");
			Check.True(popup.position.y >= -0.774F && popup.position.y < -0.774F + 0.1F, "its place, y: " + popup.position.y);
		}
	}
}
