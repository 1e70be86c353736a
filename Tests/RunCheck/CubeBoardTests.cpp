// The run check's own model of the cube: the links across the faces' edges,
// the match test on fixtures and the score table it scores the run by.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "Tools/RunCheck/CubeBoard.h"

namespace korvo::runcheck {
namespace {

// A board of faces that hold no line: each face the clean pattern, face 0
// replaced by the given rows (and face 5's first row, when given).
CubeBoard BoardWithFront(const std::string& front, const std::string& bottomFirstRow = "r g c r") {
  std::string text = front;
  for (int f = 1; f < 6; ++f) text += (f == 5 ? bottomFirstRow : "r g c r") + "\nb y m b\ng c r g\ny m b y\n";
  return CubeBoard::Parse(text);
}

std::tuple<int, int, int> Key(const TileId& t) { return {t.face, t.row, t.column}; }

// A step and the step back along the direction the walk continues in lead
// home, and the walk round the cube closes after 16 distinct tiles, from
// every tile in every direction.
TEST(RunCheckCube, LinksAreTwoWayAndRingsCloseAfterSixteenTiles) {
  for (int f = 0; f < 6; ++f)
    for (int r = 0; r < kGrid; ++r)
      for (int c = 0; c < kGrid; ++c)
        for (int d = 0; d < 4; ++d) {
          const TileId start{f, r, c};
          const TileId next = CubeBoard::Neighbour(start, d);
          const int on = CubeBoard::ContinueDirection(d, f, next.face);
          EXPECT_EQ(CubeBoard::Neighbour(next, (on + 2) % 4), start)
              << TileName(start) << " direction " << d << " reaches " << TileName(next);
          std::set<std::tuple<int, int, int>> seen;
          TileId t = start;
          int dir = d;
          for (int i = 0; i < 16; ++i) {
            const TileId n = CubeBoard::Neighbour(t, dir);
            dir = CubeBoard::ContinueDirection(dir, t.face, n.face);
            t = n;
            seen.insert(Key(t));
          }
          EXPECT_EQ(t, start) << TileName(start) << " direction " << d;
          EXPECT_EQ(seen.size(), 16u) << TileName(start) << " direction " << d;
        }
}

TEST(RunCheckCube, TheMatchTestFindsLinesAcrossEdgesCornersAndTheLargestSpecial) {
  // Row 1 of face 0 runs on into face 4's row 1: (1, 2), (1, 3) and face
  // 4's (1, 0) are blue. Column 0 holds a line of three greens with a line
  // special (slot 1) and a face sweep (slot 2): the larger kind is the line's.
  const CubeBoard board = BoardWithFront("r g c y\ng1 c b b\ng2 m c y\ng r m c\n");
  const std::vector<Group> row = board.Test({0, 1, 2});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].shape, Shape::kRow);
  EXPECT_EQ(row[0].tiles.size(), 3u);
  EXPECT_EQ(row[0].tiles.back(), (TileId{4, 1, 0}));
  const std::vector<Group> column = board.Test({0, 2, 0});
  ASSERT_EQ(column.size(), 1u);
  EXPECT_EQ(column[0].shape, Shape::kColumn);
  EXPECT_EQ(column[0].tiles.size(), 3u);
  EXPECT_EQ(column[0].specials, 4);
  EXPECT_TRUE(board.Test({0, 3, 3}).empty());

  // Face 0's corner (0, 0) meets face 3's (3, 0) and face 5's (0, 3): all
  // yellow there makes a corner of three, and no line.
  const CubeBoard corner = BoardWithFront("y b g r\nb m c b\ng c r g\nc m b y\n", "r g c y");
  const std::vector<Group> found = corner.Test({0, 0, 0});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].shape, Shape::kCorner);
  EXPECT_EQ(GroupPoints(found[0], 2, 0), 3000);
}

TEST(RunCheckCube, AnUnknownTileIsReportedOnlyWhereTheTestReachesIt) {
  CubeBoard board = BoardWithFront("r g c r\nb y m b\ng c r g\ny m b y\n");
  board.Forget({0, 0, 0});
  // (1, 1) is yellow between blue and magenta, below green and above cyan:
  // no walk gets past its neighbours.
  EXPECT_TRUE(board.Test({0, 1, 1}).empty());
  EXPECT_THROW(board.Test({0, 0, 1}), UnknownTile);
  // A short row, a letter that is no colour, a slot past the nine kinds.
  for (const char* bad : {"r g\n", "r g c x\n", "r g c r9\n"})
    EXPECT_THROW(BoardWithFront(std::string(bad) + "b y m b\ng c r g\ny m b y\n"), std::runtime_error) << bad;
}

TEST(RunCheckCube, TheScoreTableByRowComboAndBonus) {
  const TileId a{0, 1, 1};
  struct Case {
    int tiles, specials, combo, bonusTiles, points;
  } cases[] = {
      {3, 0, 1, 0, 300}, {3, 0, 3, 2, 900}, {4, 0, 2, 0, 1200}, {5, 0, 1, 0, 1500}, {6, 0, 2, 0, 6000},
      {7, 0, 1, 0, 0},  // past the table: nothing
      {3, 4, 2, 3, 6150}, {3, 8, 1, 2, 3100}, {3, 2, 1, 0, 3000}, {3, 0x80, 1, 1, 8050},
      {3, 0x100, 1, 3, 18000},  // the all-face sweep takes no bonus
      {3, 0x10, 1, 1, 15050}, {3, 0x20, 1, 0, 12000}, {3, 0x400 | 4, 1, 0, 25000},
  };
  for (const Case& c : cases) {
    Group g{a, Shape::kRow, std::vector<TileId>(c.tiles, a), c.specials};
    EXPECT_EQ(GroupPoints(g, c.combo, c.bonusTiles), c.points)
        << c.tiles << " tiles, specials " << c.specials << ", combo " << c.combo;
  }
}

TEST(RunCheckCube, TheLineSpecialSweepsItsRowRoundTheCubeAndABandWidensItsGroup) {
  const CubeBoard board = BoardWithFront("b b y g\ng c b m\nr y c b\nm r1 r c\n");
  std::vector<Group> groups = {{{0, 3, 0}, Shape::kRow, {{0, 3, 0}, {0, 3, 1}, {0, 3, 2}}, 4}};
  const std::vector<TileId> ring = SweepBonusTiles(&groups, board);
  ASSERT_EQ(ring.size(), 16u);
  EXPECT_EQ(ring.back(), (TileId{0, 3, 0}));
  for (int c = 0; c < kGrid; ++c) EXPECT_NE(std::find(ring.begin(), ring.end(), TileId{0, 3, c}), ring.end());

  std::vector<Group> band = {{{0, 1, 1}, Shape::kRow, {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}}, 8}};
  const std::vector<TileId> sides = SweepBonusTiles(&band, board);
  EXPECT_EQ(sides.size(), 6u);  // rows 0 and 2 beside the three
  EXPECT_EQ(band[0].tiles.size(), 9u);
  std::vector<Group> recolour = {{{0, 1, 1}, Shape::kRow, {{0, 1, 1}}, 0x40}};
  EXPECT_THROW(SweepBonusTiles(&recolour, board), std::runtime_error);
}

}  // namespace
}  // namespace korvo::runcheck
