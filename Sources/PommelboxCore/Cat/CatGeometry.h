#pragma once
// Points, sizes and rectangles of the cat's world: screen points with y
// growing upward.

namespace pommelbox {

struct CatPoint {
  double x = 0;
  double y = 0;
  bool operator==(const CatPoint&) const = default;
};

struct CatSize {
  double width = 0;
  double height = 0;
  bool operator==(const CatSize&) const = default;
};

struct CatRect {
  double x = 0;  // lower-left corner
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const CatRect&) const = default;
};

}  // namespace pommelbox
