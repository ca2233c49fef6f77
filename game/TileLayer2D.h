// A grid of values with optional wrapping and clamping of coordinates. Reads
// outside the grid answer the default value; writes there change nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Vek::Gamebase {

template <typename T>
class TileLayer2D {
 public:
  TileLayer2D() = default;
  TileLayer2D(const TileLayer2D&) = default;
  TileLayer2D& operator=(const TileLayer2D&) = default;
  virtual ~TileLayer2D() = default;

  // Takes the new size and fills every cell with the default value. A cell
  // count of 2^30 or more cannot be had: the grid is then empty.
  virtual void Init(int width, int height) {
    cells_.clear();
    cells_.shrink_to_fit();
    width_ = width;
    height_ = height;
    const int64_t count = width > 0 && height > 0 ? int64_t{width} * height : 0;
    if (count <= 0 || count >= (int64_t{1} << 30)) {
      width_ = height_ = 0;
      return;
    }
    cells_.resize(static_cast<size_t>(count));
    Fill(default_);
  }

  virtual void Fill(T value) { std::fill(cells_.begin(), cells_.end(), value); }

  virtual void SetField(int x, int y, T value) {
    AdjustCoords(x, y);
    if (Inside(x, y)) cells_[Index(x, y)] = value;
  }

  virtual T& Field(int x, int y) {
    if (!cells_.empty() && width_ != 0 && height_ != 0) {
      AdjustCoords(x, y);
      if (Inside(x, y)) return cells_[Index(x, y)];
    }
    scratch_ = default_;
    return scratch_;
  }

  virtual const T& Field(int x, int y) const {
    if (!cells_.empty() && width_ != 0 && height_ != 0) {
      AdjustCoords(x, y);
      if (Inside(x, y)) return cells_[Index(x, y)];
    }
    scratch_ = default_;
    return scratch_;
  }

  // New cells of the default value; the overlapping block keeps its values.
  virtual void Resize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    if (int64_t{width} * height >= (int64_t{1} << 30)) return;
    std::vector<T> cells(static_cast<size_t>(width) * static_cast<size_t>(height), default_);
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        cells[static_cast<size_t>(x) + static_cast<size_t>(width) * static_cast<size_t>(y)] = cells_[Index(x, y)];
    cells_ = std::move(cells);
    width_ = width;
    height_ = height;
  }

  virtual void SetDefault(T value) {
    default_ = value;
    scratch_ = value;
  }

  // Clamps first (left, right, top, bottom), then wraps (x, then y).
  void AdjustCoords(int& x, int& y) const {
    if (clampLeft_ && x < 0) x = 0;
    if (clampRight_ && x >= width_) x = width_ - 1;
    if (clampTop_ && y < 0) y = 0;
    if (clampBottom_ && y >= height_) y = height_ - 1;
    if (wrapX_ && width_ > 0) {
      while (x < 0) x += width_;
      while (x >= width_) x -= width_;
    }
    if (wrapY_ && height_ > 0) {
      while (y < 0) y += height_;
      while (y >= height_) y -= height_;
    }
  }

  void SetWrap(bool x, bool y) {
    wrapX_ = x;
    wrapY_ = y;
  }
  void SetClamp(bool top, bool left, bool right, bool bottom) {
    clampTop_ = top;
    clampLeft_ = left;
    clampRight_ = right;
    clampBottom_ = bottom;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  T Default() const { return default_; }
  // The cells row by row from the top: (x, y) is element x + width * y.
  T* Cells() { return cells_.data(); }
  const T* Cells() const { return cells_.data(); }
  size_t CellCount() const { return cells_.size(); }

 protected:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t Index(int x, int y) const {
    return static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y);
  }

  T default_{};
  mutable T scratch_{};
  int width_ = 0;
  int height_ = 0;
  bool wrapX_ = false;
  bool wrapY_ = false;
  bool clampTop_ = false;
  bool clampLeft_ = false;
  bool clampRight_ = false;
  bool clampBottom_ = false;

 private:
  std::vector<T> cells_;
};

}  // namespace Vek::Gamebase
