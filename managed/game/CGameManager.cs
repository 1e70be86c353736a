using KorvoEngine;

// First form of the game's manager: the flag that gates the per-frame work
// of the board, the tiles and the HUD while a game is being played.
public class CGameManager : MonoBehaviour
{
	public static bool s_Playing;
}
