/*
 * Fills the spline's point list and settles each inserted point's second control point from its
 * flags. InsertPoint runs Adjusted, which calculates with SecondControl in float and, if needed,
 * again in double. FromXML empties the list, turns the attributes of each Point child into numbers
 * through Coordinate, and hands the points to InsertPoint in document order with both flags set.
 */
#include "gamebase/Spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Conversion.h"
#include "core/Debug.h"
#include "core/XML.h"

namespace {

using tVector = CSpline::tVector;

// A three-component vector of the precision the adjustment is worked in.
template <class Real>
struct Vector {
  Real x, y, z;
};

template <class Real>
Vector<Real> Of(const tVector& v) {
  return {static_cast<Real>(v.x), static_cast<Real>(v.y), static_cast<Real>(v.z)};
}

template <class Real>
Vector<Real> Minus(const Vector<Real>& a, const Vector<Real>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <class Real>
Vector<Real> PlusScaled(const Vector<Real>& a, Real factor, const Vector<Real>& d) {
  return {a.x + factor * d.x, a.y + factor * d.y, a.z + factor * d.z};
}

// The squares are summed in the working precision, the root taken in double.
template <class Real>
Real Length(const Vector<Real>& v) {
  // Squares leave the float range long before the coordinates do: 1e20 squares to 1e40, while the
  // largest float is about 3.4e38.
  const Real squares = v.x * v.x + v.y * v.y + v.z * v.z;
  return static_cast<Real>(std::sqrt(static_cast<double>(squares)));
}

// A unit vector, or the vector unchanged when its length is 0.
template <class Real>
Vector<Real> Direction(const Vector<Real>& v) {
  const Real length = Length(v);
  // Avoids dividing by zero; the negated test also catches a NaN length.
  if (!(length > Real(0))) return v;
  return {v.x / length, v.y / length, v.z / length};
}

// The second control point as the point's flags make it.
template <class Real>
Vector<Real> SecondControl(const CSpline::tSplinePoint& point) {
  const Vector<Real> position = Of<Real>(point.position);
  const Vector<Real> control1 = Of<Real>(point.control1);
  Vector<Real> control2 = Of<Real>(point.control2);
  // Match works on the control2 that align leaves. With position (0,0), control1 (-3,0) and
  // control2 (0,5), align keeps the distance 5 and gives (5,0), then match shortens it to 3,
  // giving (3,0); match alone gives (0,3). A control1 on the position leaves align no direction,
  // so control2 lands on the position.
  if (point.align) {
    const Real secondLength = Length(Minus(control2, position));
    control2 = PlusScaled(position, secondLength, Direction(Minus(position, control1)));
  }
  if (point.match) {
    const Real firstLength = Length(Minus(position, control1));
    control2 = PlusScaled(position, firstLength, Direction(Minus(control2, position)));
  }
  return control2;
}

bool Finite(const tVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Narrowed(double value) {
  // Converting a double outside the float range is undefined, so the value is held to that range
  // first.
  constexpr double most = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -most, most));
}

// Worked in single precision; where that leaves the float range although
// the point's coordinates are finite (lengths and sums near the largest
// float), in double precision, each coordinate then held to the float range.
tVector Adjusted(const CSpline::tSplinePoint& point) {
  const Vector<float> narrow = SecondControl<float>(point);
  const tVector result{narrow.x, narrow.y, narrow.z};
  // Coordinates that are not finite to begin with gain nothing from double, so the float result
  // stands.
  if (Finite(result) || !Finite(point.position) || !Finite(point.control1) || !Finite(point.control2)) return result;
  const Vector<double> wide = SecondControl<double>(point);
  return {Narrowed(wide.x), Narrowed(wide.y), Narrowed(wide.z)};
}

// The plain decimal form the float reader takes whole: "-1.5", "2e-3".
bool IsNumberText(const Vek::string& text) {
  unsigned i = 0;
  const unsigned n = text.Length();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && text[i] == '-') ++i;
  unsigned digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits before and after the point count together, so "5." and ".5" pass and "." does not.
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && text[i] == '-') ++i;
    unsigned exponent = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  return i == n;
}

float Coordinate(const Vek::Strings::XMLElement& point, const char* name, unsigned number) {
  if (!point.HasAttribute(name)) {
    LogToViewer("CSpline::FromXML Point %u has no %s, 0 taken", number, name);
    return 0.0f;
  }
  const Vek::string text = point.Attribute(name);
  const float value = Vek::Conversion::ToFloat(text);
  // One test judges the spelling, the other rejects a well-spelled number that converts to
  // infinity.
  if (!IsNumberText(text) || !std::isfinite(value)) {
    LogToViewer("CSpline::FromXML Point %u: %s \"%s\" is no number, 0 taken", number, name, text.CStr());
    return 0.0f;
  }
  return value;
}

}  // namespace

std::uint32_t CSpline::InsertPoint(const tSplinePoint& point, std::uint32_t position) {
  // The copy is made before the list changes, so point may refer to an element of points.
  tSplinePoint p = point;
  p.control2 = Adjusted(point);
  if (position < points.size()) {
    points.insert(points.begin() + position, p);
    return position;
  }
  points.push_back(p);
  return static_cast<std::uint32_t>(points.size() - 1);
}

bool CSpline::FromXML(const Vek::Strings::XMLElement* element) {
  points.clear();
  if (element == nullptr || element->Type() != "Spline") return false;
  unsigned number = 0;
  for (const Vek::Strings::XMLElement* child = element->FirstChild(); child; child = element->NextSibling(child)) {
    if (child->Type() != "Point") continue;
    tSplinePoint p;
    p.position = {Coordinate(*child, "X", number), Coordinate(*child, "Y", number), 0.0f};
    p.control1 = {Coordinate(*child, "ControlX1", number), Coordinate(*child, "ControlY1", number), 0.0f};
    p.control2 = {Coordinate(*child, "ControlX2", number), Coordinate(*child, "ControlY2", number), 0.0f};
    // With both flags set, control2 becomes control1 mirrored through the position: position
    // (10,0) and control1 (7,4) give (13,-4). The control2 read above matters only when it
    // coincides with the position, where it then stays.
    p.align = p.match = true;
    InsertPoint(p, 0xFFFFFFFFu);
    ++number;
  }
  return true;
}
