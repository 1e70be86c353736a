using KorvoEngine;
using Object = KorvoEngine.Object;

namespace KorvoEngineTests
{
	public class ColourManagerTests
	{
		public void TestColours()
		{
			CColorManager colours = CColorManager.Instance;
			Color yellow = colours.GetColor(CColorManager.eColors.Yellow);
			Check.Near(1F, yellow.r, 0F, "yellow r");
			Check.Near(0.92156863F, yellow.g, 0F, "yellow g");
			Check.Near(0.015686275F, yellow.b, 0F, "yellow b");
			Check.Near(1F, yellow.a, 0F, "yellow a");
			Color outside = colours.GetColor((CColorManager.eColors)9);
			Check.True(outside.r == 1F && outside.g == 1F && outside.b == 1F && outside.a == 1F, "colour 9 is white");
			Color magenta = colours.GetColor(CColorManager.eColors.Magenta);
			Check.True(magenta.r == 1F && magenta.g == 0F && magenta.b == 1F, "magenta");
		}

		public void TestTablesAfterStartUp()
		{
			CColorManager colours = CColorManager.Instance;
			Check.True(colours.Random != null, "the generator is made");
			Check.Equal(8, colours.TextMaterials.Length, "text materials");
			for (int i = 0; i < 6; i++) Check.True(colours.TextMaterials[i] != null, "text material " + i);
			Check.True(colours.TextMaterials[6] == null && colours.TextMaterials[7] == null, "text materials 6 and 7 stay null");
			Check.Equal("Highlight Cyan", colours.HighlightMaterials[4].name, "highlight of cyan");
			for (int slot = 0; slot < CColorManager.SlotCount; slot++)
			{
				Check.True(colours.SpecialPrefab(slot) != null, "overlay prefab of slot " + slot);
				for (int i = 0; i < 6; i++) Check.True(colours.SpecialMaterials(slot)[i] != null, "special material " + slot + "/" + i);
			}
			Check.Equal("Recolour Blue", colours.SpecialMaterials(7)[1].name, "the recolour kind's blue");
			Check.Equal("Bonus Green", colours.SpecialMaterials(8)[2].name, "the last slot's green");
			Check.Equal(7, CColorManager.SlotOfKind(0x40), "slot of kind 0x40");
			Check.Equal(-1, CColorManager.SlotOfKind(0), "a plain tile has no slot");
		}

		// The player runs these tests again as a first iPod touch (generation
		// 4, the low-detail tiles) and as an iPhone 4 (8, the plain ones); the
		// host reports 0.
		public void TestTileMaterialsByDevice()
		{
			int generation = (int)iPhoneSettings.generation;
			Debug.ReportInfo("Tile materials of device generation " + generation);
			bool low = generation == 1 || generation == 4 || generation == 5 || generation == 6;
			string green = CColorManager.Instance.TileMaterials[2].name;
			Check.Equal(low ? "Tile Green Low" : "Tile Green", green, "green on generation " + generation);
			Check.Equal(low ? "Tile White Low" : "Tile White", CColorManager.Instance.TileMaterials[7].name, "white");
		}

		public void TestEffectStore()
		{
			CEffectManager effects = CEffectManager.Instance;
			GameObject model = effects.NewModel();
			Check.Equal("Model(Clone)", model.name, "a new model");
			Object.Destroy(model);
			GameObject burst = effects.NewColourEffect(3);
			Check.Equal("BurstYellow Effect(Clone)", burst.name, "the yellow burst");
			Object.Destroy(burst);
			string[] specials = { "Rings", "Ring", "Face", "Band", "Corners", "All", "Opposite", "Recolour" };
			for (int i = -1; i <= 8; i++)
			{
				GameObject made = effects.NewSpecialEffect(i);
				string expected = specials[i >= 1 && i <= 7 ? i : 0] + " Effect(Clone)";
				Check.Equal(expected, made.name, "special effect " + i);
				Object.Destroy(made);
			}
			Check.True(effects.NewColourEffect(6) == null, "no burst for the hole colour");
		}
	}
}
