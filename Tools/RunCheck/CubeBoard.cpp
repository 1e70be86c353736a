/*
 * Models the cube board for the run check. Parse fills per-tile colour and special arrays from
 * fixture text, and Neighbour with ContinueDirection steps across face edges. Test walks
 * same-colour runs from a tile to find corner triples and lines. ScoreRow and GroupPoints turn a
 * group's special bits into points, and SweepBonusTiles lists the tiles a group's special sweeps,
 * growing band groups in place. A tile cleared with Forget reads as unknown, and any test that
 * reaches one throws UnknownTile rather than guessing.
 */
#include "Tools/RunCheck/CubeBoard.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace korvo::runcheck {
namespace {

// Indexed by TileId::face, so face must be 0 to 5; ParseTileName matches these as prefixes, and
// none is a prefix of another.
const char* const kFaceNames[6] = {"Face Front", "Face Right", "Face Back", "Face Left", "Face Top", "Face Bottom"};
// A colour is its letter's position here, so 'r' is 0 and 'm' is 5; ColourLetterOf maps back.
const std::string kLetters = "rbgycm";

bool Contains(const std::vector<TileId>& tiles, const TileId& t) {
  return std::find(tiles.begin(), tiles.end(), t) != tiles.end();
}

}  // namespace

// A fixture slot digit indexes this, e.g. 'r3' gives special 0x80.
const int kSlotKinds[9] = {8, 4, 2, 0x80, 0x100, 0x10, 0x20, 0x40, 0x400};

UnknownTile::UnknownTile(const TileId& t)
    : std::runtime_error("the test reaches " + TileName(t) + ", whose colour was refilled at random") {}

std::string TileName(const TileId& t) {
  return std::string(kFaceNames[t.face]) + " (" + std::to_string(t.row) + ", " + std::to_string(t.column) + ")";
}

// Tries each face name as a prefix, then reads the two coordinates after it; a matched prefix with
// bad or out-of-grid coordinates returns false at once.
bool ParseTileName(const std::string& text, TileId* out) {
  for (int f = 0; f < 6; ++f) {
    const std::string name = kFaceNames[f];
    if (text.compare(0, name.size(), name) != 0) continue;
    int r = -1, c = -1;
    if (std::sscanf(text.c_str() + name.size(), " (%d, %d)", &r, &c) != 2) return false;
    if (r < 0 || r >= kGrid || c < 0 || c >= kGrid) return false;
    *out = {f, r, c};
    return true;
  }
  return false;
}

// Each non-blank, non-'#' line is one grid row, and rows fill faces in order, four per face, so
// the sixth counted row (rows = 5) lands on face 1, row 1. Letters are case-insensitive and
// whitespace between cells is ignored.
CubeBoard CubeBoard::Parse(const std::string& text) {
  CubeBoard board;
  std::istringstream in(text);
  std::string line;
  int rows = 0, number = 0;
  while (std::getline(in, line)) {
    ++number;
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (rows >= 6 * kGrid) throw std::runtime_error("line " + std::to_string(number) + ": more than 24 rows");
    int column = 0;
    for (size_t i = start; i < line.size(); ++i) {
      const char ch = line[i];
      if (ch == ' ' || ch == '\t' || ch == '\r') continue;
      const size_t colour = kLetters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
      // The column check catches a fifth cell before it is written past the row.
      if (colour == std::string::npos || column >= kGrid)
        throw std::runtime_error("line " + std::to_string(number) + ": bad cell '" + std::string(1, ch) + "'");
      int special = 0;
      // Only one digit is read, so slots run 0 to 8 and '9' throws.
      if (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
        const int slot = line[++i] - '0';
        if (slot >= static_cast<int>(sizeof kSlotKinds / sizeof kSlotKinds[0]))
          throw std::runtime_error("line " + std::to_string(number) + ": no special slot " + std::to_string(slot));
        special = kSlotKinds[slot];
      }
      const TileId t{rows / kGrid, rows % kGrid, column++};
      board.colours_[Index(t)] = static_cast<int>(colour);
      board.specials_[Index(t)] = special;
    }
    if (column != kGrid) throw std::runtime_error("line " + std::to_string(number) + ": not 4 cells");
    ++rows;
  }
  // Fewer rows throw here, so every tile of a returned board has a parsed colour.
  if (rows != 6 * kGrid) throw std::runtime_error("the board has " + std::to_string(rows) + " rows, not 24");
  return board;
}

// An unknown colour makes KnownColour throw; Special then reads kUnknown (-1).
void CubeBoard::Forget(const TileId& t) {
  colours_[Index(t)] = kUnknown;
  specials_[Index(t)] = kUnknown;
}

void CubeBoard::ForgetAll() {
  colours_.fill(kUnknown);
  specials_.fill(kUnknown);
}

// Colour and special move together, and exchanging twice restores the board.
void CubeBoard::Exchange(const TileId& a, const TileId& b) {
  std::swap(colours_[Index(a)], colours_[Index(b)]);
  std::swap(specials_[Index(a)], specials_[Index(b)]);
}

// Anything outside 0 to 5, kUnknown included, prints '?'.
char ColourLetterOf(int colour) {
  return colour >= 0 && colour < static_cast<int>(kLetters.size()) ? kLetters[static_cast<size_t>(colour)] : '?';
}

int CubeBoard::KnownColour(const TileId& t) const {
  const int c = Colour(t);
  if (c == kUnknown) throw UnknownTile(t);
  return c;
}

// Directions: 0 is column - 1, 1 is row + 1, 2 is column + 1, 3 is row - 1;
// faces 0 to 3 form the belt, 4 and 5 the caps.
TileId CubeBoard::Neighbour(const TileId& t, int d) {
  // Within a face a step moves the row or column; at an edge it lands on the adjoining face with
  // remapped coordinates, e.g. face 0 (3, 2) with d 1 goes to face 1 (0, 2), and face 4 (3, 1)
  // with d 1 goes to face 1 (1, 3).
  const int m = kGrid - 1, f = t.face, r = t.row, c = t.column;
  switch (d) {
    case 1:
      if (r < m) return {f, r + 1, c};
      if (f <= 2) return {f + 1, 0, c};
      if (f == 3) return {0, 0, c};
      if (f == 4) return {1, c, m};
      return {1, m - c, 0};
    case 3:
      if (r > 0) return {f, r - 1, c};
      if (f >= 1 && f <= 3) return {f - 1, m, c};
      if (f == 0) return {3, m, c};
      if (f == 4) return {3, m - c, m};
      return {3, c, 0};
    case 0:
      if (c > 0) return {f, r, c - 1};
      switch (f) {
        case 0: return {5, r, m};
        case 1: return {5, m, m - r};
        case 2: return {5, m - r, 0};
        case 3: return {5, 0, r};
        case 4: return {0, r, m};
        default: return {2, m - r, 0};
      }
    default:
      if (c < m) return {f, r, c + 1};
      switch (f) {
        case 0: return {4, r, 0};
        case 1: return {4, m, r};
        case 2: return {4, m - r, m};
        case 3: return {4, 0, m - r};
        case 4: return {2, m - r, m};
        default: return {0, r, 0};
      }
  }
}

// After a step from face from to face to, gives the direction that keeps moving away from the
// crossed edge on the new face's axes; other crossings keep d. E.g. d 0 from face 1 lands on face
// 5's row 3 and continues as 3 (row - 1).
int CubeBoard::ContinueDirection(int d, int from, int to) {
  switch (d) {
    case 0:
      if (from == 1 && to == 5) return 3;
      if (from == 3 && to == 5) return 1;
      if (from == 2 && to == 5) return 2;
      if (from == 5 && to == 2) return 2;
      break;
    case 1:
      if (from == 5 && to == 1) return 2;
      if (from == 4 && to == 1) return 0;
      break;
    case 2:
      if (from == 1 && to == 4) return 3;
      if (from == 3 && to == 4) return 1;
      if (from == 2 && to == 4) return 0;
      if (from == 5 && to == 0) return 2;
      if (from == 4 && to == 2) return 0;
      break;
    case 3:
      if (from == 5 && to == 3) return 2;
      if (from == 4 && to == 3) return 0;
      break;
  }
  return d;
}

// Follows t's colour in direction d, turning at the faces' edges, until
// another colour or a tile already in the group.
void CubeBoard::Walk(TileId t, int d, Group* g, int* largest) const {
  // Each new tile joins g before the next step, so the Contains check stops a run that circles the
  // cube back into the group. largest takes the highest special of the tiles stepped from, the
  // anchor included.
  for (;;) {
    *largest = std::max(*largest, Special(t));
    const TileId next = Neighbour(t, d);
    if (Contains(g->tiles, next) || KnownColour(next) != KnownColour(t)) return;
    g->tiles.push_back(next);
    d = ContinueDirection(d, t.face, next.face);
    t = next;
  }
}

// The walks go opposite ways from the anchor; specials holds the highest special kind on the line,
// not a bitwise OR.
Group CubeBoard::Line(const TileId& anchor, Shape shape, int d1, int d2) const {
  Group line{anchor, shape, {anchor}, 0};
  int largest = 0;
  Walk(anchor, d1, &line, &largest);
  Walk(anchor, d2, &line, &largest);
  line.specials = largest;
  return line;
}

std::vector<Group> CubeBoard::Test(const TileId& a) const {
  std::vector<Group> found;
  const int m = kGrid - 1;
  // Holds the two directions that leave the face at a corner tile, e.g. (0, 0) steps row - 1 and
  // column - 1; it stays -1 elsewhere, so only face corners can form a corner triple.
  int corner[2] = {-1, -1};
  if (a.row == 0 && a.column == 0) corner[0] = 3, corner[1] = 0;
  if (a.row == m && a.column == 0) corner[0] = 1, corner[1] = 0;
  if (a.row == m && a.column == m) corner[0] = 1, corner[1] = 2;
  if (a.row == 0 && a.column == m) corner[0] = 3, corner[1] = 2;
  if (corner[0] >= 0) {
    const TileId b = Neighbour(a, corner[0]), c = Neighbour(a, corner[1]);
    // The corner's specials OR the two neighbours' kinds, without the anchor's own.
    if (KnownColour(b) == KnownColour(a) && KnownColour(c) == KnownColour(a))
      found.push_back({a, Shape::kCorner, {a, b, c}, Special(b) | Special(c)});
  }
  // Column and row are tested even when a corner was found, so one tile can yield three groups; a
  // line needs three tiles counting the anchor.
  for (const Group& line : {Line(a, Shape::kColumn, 1, 3), Line(a, Shape::kRow, 0, 2)})
    if (line.tiles.size() >= 3) found.push_back(line);
  return found;
}

// Tests all 96 tiles as anchors; a board with forgotten tiles makes this throw UnknownTile.
std::vector<TileId> CubeBoard::Matched() const {
  std::vector<TileId> matched;
  for (int f = 0; f < 6; ++f)
    for (int r = 0; r < kGrid; ++r)
      for (int c = 0; c < kGrid; ++c)
        if (!Test({f, r, c}).empty()) matched.push_back({f, r, c});
  return matched;
}

// Returns the first bit present in this order, e.g. specials 0x30 gives 0x10, since 0x10 comes
// before 0x20.
int ScoreRow(int specials) {
  for (int bit : {0x100, 0x400, 0x10, 0x20, 0x40, 8, 4, 2, 0x80})
    if (specials & bit) return bit;
  return 0;
}

bool RowTakesBonuses(int row) { return row != 0 && row != 0x100 && row != 0x40; }

// Special rows give a fixed entry, plus kSweepBonus per swept tile where RowTakesBonuses allows,
// e.g. row 0x10 with 3 swept tiles gives 15150; combo does not scale them.
int GroupPoints(const Group& g, int combo, int bonusTiles) {
  const int row = ScoreRow(g.specials);
  const int bonus = RowTakesBonuses(row) ? bonusTiles * kSweepBonus : 0;
  switch (row) {
    case 0x100: return 18000;
    case 0x400: return 25000 + bonus;
    case 0x10: return 15000 + bonus;
    case 0x20: return 12000 + bonus;
    case 0x40: return 8000;
    case 8: return 3000 + bonus;
    case 4: return 6000 + bonus;
    case 2: return 3000 + bonus;
    case 0x80: return 8000 + bonus;
    default: break;
  }
  // Size rows scale by combo: a line of 4 at combo 2 gives 1200; groups over 6 tiles score 0.
  const size_t n = g.tiles.size();
  if (n == 3 && g.shape == Shape::kCorner) return 1500 * combo;
  if (n == 3) return 300 * combo;
  if (n == 4) return 600 * combo;
  if (n == 5) return 1500 * combo;
  if (n == 6) return 3000 * combo;
  return 0;
}

namespace {

// Pushes each tile stepped onto, not the start, turning at face edges as Walk does.
void Ring(TileId t, int d, int count, std::vector<TileId>* into) {
  for (int i = 0; i < count; ++i) {
    const TileId next = CubeBoard::Neighbour(t, d);
    into->push_back(next);
    d = CubeBoard::ContinueDirection(d, t.face, next.face);
    t = next;
  }
}

}  // namespace

// Rows 0x100, 0x80 and 2 sweep nothing here, and a group whose only bit is 0x400 falls to row 0.
std::vector<TileId> SweepBonusTiles(std::vector<Group>* groups, const CubeBoard& board) {
  std::vector<TileId> swept;
  for (Group& g : *groups) {
    // The sweeps go by their own order of the bits, not the table's.
    int row = 0;
    for (int bit : {0x100, 0x80, 0x40, 0x20, 0x10, 8, 4, 2})
      if (g.specials & bit) {
        row = bit;
        break;
      }
    // Throws for the whole step, not only this group.
    if (row == 0x40) throw std::runtime_error("a recolour's colours come from the game's draw; the check cannot follow it");
    if (row == 0x20) {
      for (const TileId& t : g.tiles)
        if (board.Special(t) == 0x20) {
          Ring(t, 0, 17, &swept);
          Ring(t, 1, 17, &swept);
          break;
        }
    } else if (row == 0x10) {
      // Sweeps the four corner tiles of every face, 24 tiles, wherever the group lies.
      for (int f = 0; f < 6; ++f)
        for (const TileId& t : {TileId{f, 0, 0}, TileId{f, 0, kGrid - 1}, TileId{f, kGrid - 1, 0},
                                TileId{f, kGrid - 1, kGrid - 1}})
          swept.push_back(t);
    } else if (row == 8) {
      const int anchorFace = g.anchor.face;
      const bool onSide = anchorFace == 1 || anchorFace == 3, onCap = anchorFace == 4 || anchorFace == 5;
      std::vector<TileId> band;
      // Steps to each side across the line, swapping the axis where a tile's face turns against
      // the anchor's; a corner takes all four neighbours, and band skips group tiles and repeats.
      for (const TileId& t : g.tiles) {
        std::vector<int> directions;
        if (g.shape == Shape::kColumn)
          directions = (t.face == 1 || t.face == 3) && onCap ? std::vector<int>{1, 3} : std::vector<int>{0, 2};
        else if (g.shape == Shape::kRow)
          directions = (t.face == 4 || t.face == 5) && onSide ? std::vector<int>{0, 2} : std::vector<int>{3, 1};
        else
          directions = {0, 1, 2, 3};
        for (int d : directions) {
          const TileId side = CubeBoard::Neighbour(t, d);
          if (!Contains(g.tiles, side) && !Contains(band, side)) band.push_back(side);
        }
      }
      // Band tiles join the group, so its tiles.size() counts them.
      g.tiles.insert(g.tiles.end(), band.begin(), band.end());
      swept.insert(swept.end(), band.begin(), band.end());
    } else if (row == 4) {
      // The ring runs round the cube along the line and back to its anchor.
      Ring(g.anchor, g.shape == Shape::kColumn ? 3 : 0, 16, &swept);
    }
  }
  return swept;
}

}  // namespace korvo::runcheck
