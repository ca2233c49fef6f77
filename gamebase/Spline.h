// CSpline: the curve of a spline asset, an ordered list of points, each with
// a position and two control points. Points read from the asset project come
// from a "Spline" element with "Point" children.
#pragma once

#include <cstdint>
#include <vector>

namespace Vek::Strings {
class XMLElement;
}

class CSpline {
 public:
  struct tVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Zero() { x = y = z = 0.0f; }
    bool operator==(const tVector&) const = default;
  };

  struct tSplinePoint {
    tVector position;
    tVector control1;
    tVector control2;
    // Turn the second control point to lie opposite the first one.
    bool align = false;
    // Give the second control point the first one's distance from the position.
    bool match = false;

    bool operator==(const tSplinePoint&) const = default;
  };

  CSpline() = default;
  CSpline(const CSpline&) = default;
  CSpline& operator=(const CSpline&) = default;
  ~CSpline() = default;

  // Inserts a copy of the point, its second control point adjusted by the
  // point's flags, before position (appends when position is not below the
  // point count); answers the position the point now has.
  std::uint32_t InsertPoint(const tSplinePoint& point, std::uint32_t position);

  // Replaces the points by the "Point" children of a "Spline" element
  // (attributes X, Y, ControlX1, ControlY1, ControlX2, ControlY2; both flags
  // set). False, with no points, for a null element or another name.
  // Missing or unreadable numbers count as 0 and are logged.
  bool FromXML(const Vek::Strings::XMLElement* element);

  std::vector<tSplinePoint> points;
  // Carried and copied with the spline; no operation fills it.
  std::vector<tVector> extra;
  // Set for a spline the framework built; nothing reads it.
  std::int32_t built = 0;
};
