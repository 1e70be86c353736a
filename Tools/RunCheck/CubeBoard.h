// The game's cube board as the run check models it on its own: six 4 x 4
// faces of colours and special kinds, the links across the faces' edges,
// the match test of a tile and the points of a group by the score table.
// A tile whose colour the check cannot know (one the game refilled at
// random) is unknown; a test that needs it says so instead of guessing.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvo::runcheck {

constexpr int kGrid = 4;
constexpr int kUnknown = -1;

struct TileId {
  int face = 0, row = 0, column = 0;
  bool operator==(const TileId& o) const { return face == o.face && row == o.row && column == o.column; }
  bool operator!=(const TileId& o) const { return !(*this == o); }
};

// The fixture's letter of a colour ('?' for an unknown tile).
char ColourLetterOf(int colour);

// Thrown when a test reaches a tile whose colour was refilled at random.
struct UnknownTile : std::runtime_error {
  explicit UnknownTile(const TileId& t);
};

std::string TileName(const TileId& t);
// "Face Front (1, 2)" back into a tile; false for anything else.
bool ParseTileName(const std::string& text, TileId* out);

enum class Shape { kColumn, kRow, kCorner };

struct Group {
  TileId anchor;
  Shape shape = Shape::kColumn;
  std::vector<TileId> tiles;
  int specials = 0;
};

class CubeBoard {
 public:
  // The fixture text: six grids of colour letters (r b g y c m), a cell
  // optionally followed by its special slot digit; '#' lines and blanks skipped.
  static CubeBoard Parse(const std::string& text);

  int Colour(const TileId& t) const { return colours_[Index(t)]; }
  int Special(const TileId& t) const { return specials_[Index(t)]; }
  void Forget(const TileId& t);
  void ForgetAll();
  void Exchange(const TileId& a, const TileId& b);

  static TileId Neighbour(const TileId& t, int d);
  static int ContinueDirection(int d, int from, int to);

  // The groups the match test finds from the tile: its corner triple, then
  // its column and its row of three or more.
  std::vector<Group> Test(const TileId& anchor) const;
  // Tiles that a line or corner of three holds anywhere on the cube.
  std::vector<TileId> Matched() const;

 private:
  static int Index(const TileId& t) { return (t.face * kGrid + t.row) * kGrid + t.column; }
  int KnownColour(const TileId& t) const;
  void Walk(TileId t, int d, Group* g, int* largest) const;
  Group Line(const TileId& anchor, Shape shape, int d1, int d2) const;

  std::array<int, 6 * kGrid * kGrid> colours_{};
  std::array<int, 6 * kGrid * kGrid> specials_{};
};

// The special kinds by fixture slot, as the colour manager orders them.
extern const int kSlotKinds[9];

// The score table's row of a group's special bits (0 for the rows by size).
int ScoreRow(int specials);
// Points before the cascade level: the table's entry (times the combo for
// the rows by size) plus the bonuses of the tiles a sweep marked.
int GroupPoints(const Group& g, int combo, int bonusTiles);
// Whether the group's row adds the swept tiles' bonuses.
bool RowTakesBonuses(int row);
constexpr int kSweepBonus = 50;

// The tiles the specials of one scoring step sweep with a bonus (rings,
// corners, bands), and the band tiles that join their groups. Recolouring is
// refused: its colours come from the game's random draw.
std::vector<TileId> SweepBonusTiles(std::vector<Group>* groups, const CubeBoard& board);

}  // namespace korvo::runcheck
