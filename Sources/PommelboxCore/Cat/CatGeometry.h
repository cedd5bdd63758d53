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
  double x = 0;  // origin; may be the right or top edge when a size is negative
  double y = 0;
  double width = 0;
  double height = 0;

  // The same rectangle with a non-negative size.
  CatRect standardized() const {
    CatRect r = *this;
    if (r.width < 0) {
      r.x += r.width;
      r.width = -r.width;
    }
    if (r.height < 0) {
      r.y += r.height;
      r.height = -r.height;
    }
    return r;
  }
  bool operator==(const CatRect&) const = default;
};

}  // namespace pommelbox
