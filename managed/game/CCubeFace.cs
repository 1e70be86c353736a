using System.Collections.Generic;
using KorvoEngine;

// One face of the cube: builds its grid of tiles, deals the starting
// colours from a bag, re-rolls starting matches, clears the tiles' per-turn
// marks and shows its tiles only while it faces the viewer (and, in the AR
// game, while the target is seen).
public class CCubeFace : MonoBehaviour
{
	public static int s_GridSize = 4;

	// Bounds of the start-up re-roll: exchanges tried for one tile, and how
	// far one exchange may recurse into the neighbours it changed.
	public const int MaxExchangesPerTile = 64;
	public const int MaxRerollDepth = 8;

	public CCubeTile[][] m_Tiles;
	public Camera m_Camera;
	public List<CColorManager.eColors> m_ColourBag = new List<CColorManager.eColors>();
	// The colour count of the last FillBag: the colours in play.
	int m_ColourCount = 5;

	void Start()
	{
		GameObject viewer = GameObject.Find(CGameLiterals.CameraName);
		if (viewer != null) m_Camera = viewer.camera;
	}

	void Update()
	{
		if (!CGameManager.s_Playing) return;
		UpdateVisibility();
	}

	public void FillBag(int colourCount)
	{
		if (colourCount < 1) return; // nothing to deal from, and no division by zero
		m_ColourCount = colourCount;
		int copies = s_GridSize * s_GridSize / colourCount + 1;
		for (int c = 0; c < colourCount; c++)
			for (int k = 0; k < copies; k++)
				m_ColourBag.Add((CColorManager.eColors)c);
	}

	// A colour drawn from the bag without replacement; an empty bag deals 0.
	public int DealColour()
	{
		if (m_ColourBag.Count == 0) return 0;
		int i = KorvoEngine.Random.Range(0, m_ColourBag.Count);
		CColorManager.eColors colour = m_ColourBag[i];
		m_ColourBag.Remove(colour);
		return (int)colour;
	}

	public static Vector3 TilePosition(int row, int column)
	{
		int n = s_GridSize;
		float w = (0.8F * n + 0.2F * (n - 1)) / 2F - 0.4F;
		return new Vector3(-w + row * 1.0F, w - column * 1.0F, -(0.8F * n + 0.2F * (n - 1) + 0.2F) / 2F);
	}

	public void BuildGrid()
	{
		int n = s_GridSize;
		m_Tiles = new CCubeTile[n][];
		for (int r = 0; r < n; r++) m_Tiles[r] = new CCubeTile[n];
		GameObject prefab = Resources.Load(CGameLiterals.TilePrefab, typeof(GameObject)) as GameObject;
		if (prefab == null)
		{
			Debug.ReportError("The tile prefab \"" + CGameLiterals.TilePrefab + "\" is missing");
			return;
		}
		for (int r = 0; r < n; r++)
			for (int c = 0; c < n; c++)
			{
				GameObject made = Object.Replicate(prefab) as GameObject;
				CCubeTile tile = made.GetComponent(typeof(CCubeTile)) as CCubeTile;
				m_Tiles[r][c] = tile;
				tile.m_Row = r;
				tile.m_Column = c;
				tile.m_FaceName = gameObject.name;
				tile.SetColour(DealColour());
				made.transform.position = TilePosition(r, c);
				made.transform.parent = transform;
			}
	}

	public void RerollMatches()
	{
		if (m_Tiles == null) return;
		foreach (CCubeTile[] row in m_Tiles)
			foreach (CCubeTile tile in row)
			{
				if (tile == null) continue;
				for (int tries = 0; tries < MaxExchangesPerTile && CCubeManager.HasMatch(tile); tries++)
					Reroll(tile, 0);
				if (CCubeManager.HasMatch(tile)) TakeFreeColour(tile);
			}
	}

	// The exchange recolours two tiles, the neighbour drawn and neighbour 1;
	// each of them left in a match is re-rolled the same way (the drawn one
	// first), so an exchange does not leave a match behind it on a face
	// already passed.
	void Reroll(CCubeTile tile, int depth)
	{
		int d = KorvoEngine.Random.Range(0, 4);
		CCubeTile other = tile.m_Neighbours[d];
		CCubeTile first = tile.m_Neighbours[1];
		CCubeManager.ExchangeColours(tile, other);
		if (depth >= MaxRerollDepth) return;
		if (other != null && CCubeManager.HasMatch(other)) Reroll(other, depth + 1);
		if (first != null && first != other && CCubeManager.HasMatch(first)) Reroll(first, depth + 1);
	}

	// The exchanges could not move the match away (a tile ringed by its own
	// colour changes nothing by them): the tile takes the first colour in
	// play that makes no match there, preferring one that makes none at its
	// neighbours either (a corner tile's partners see its colour too).
	void TakeFreeColour(CCubeTile tile)
	{
		int original = tile.m_Colour;
		int fallback = -1;
		for (int c = 0; c < m_ColourCount; c++)
		{
			if (c == original) continue;
			tile.SetColour(c);
			if (CCubeManager.HasMatch(tile)) continue;
			if (fallback < 0) fallback = c;
			if (!MatchBeside(tile)) break;
		}
		if (CCubeManager.HasMatch(tile) || MatchBeside(tile))
			tile.SetColour(fallback >= 0 ? fallback : original);
		if (fallback >= 0)
			Debug.ReportInfo("Tile (" + tile.m_Row + ", " + tile.m_Column + ") of " + gameObject.name +
				" still matched after its re-rolls and takes colour " + tile.m_Colour);
		else
			Debug.ReportInfo("Tile (" + tile.m_Row + ", " + tile.m_Column + ") of " + gameObject.name +
				" stays in a match: every colour in play makes one there");
	}

	static bool MatchBeside(CCubeTile tile)
	{
		foreach (CCubeTile other in tile.m_Neighbours)
			if (other != null && CCubeManager.HasMatch(other)) return true;
		return false;
	}

	public void ClearTurnMarks()
	{
		if (m_Tiles == null) return;
		foreach (CCubeTile[] row in m_Tiles)
			foreach (CCubeTile tile in row)
			{
				if (tile == null) continue;
				tile.m_Bonus = 0;
				tile.m_Destroyed = false;
				tile.m_Finished = false;
				tile.m_DirectionFlags[1] = tile.m_DirectionFlags[2] = tile.m_DirectionFlags[3] = tile.m_DirectionFlags[0] = false;
			}
	}

	public void UpdateVisibility()
	{
		if (m_Tiles == null || m_Camera == null || m_Tiles[0][0] == null) return;
		Vector3 f = -m_Tiles[0][0].transform.forwardAxis;
		// In the AR game the tracking hides the cube while the target is out of sight.
		bool shown = Vector3.DotProduct(f, m_Camera.transform.forwardAxis) < 0F && !CTrackableHandler.HidesContentOf(transform);
		foreach (CCubeTile[] row in m_Tiles)
			foreach (CCubeTile tile in row)
				if (tile != null && tile.TileRenderer != null) tile.TileRenderer.enabled = shown;
	}
}
