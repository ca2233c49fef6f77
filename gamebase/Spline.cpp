#include "gamebase/Spline.h"

#include <cmath>

#include "core/Conversion.h"
#include "core/Debug.h"
#include "core/XML.h"

namespace {

using tVector = CSpline::tVector;

tVector Minus(const tVector& a, const tVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

tVector PlusScaled(const tVector& a, float factor, const tVector& d) {
  return {a.x + factor * d.x, a.y + factor * d.y, a.z + factor * d.z};
}

// The squares are summed in single precision, the root taken in double.
float Length(const tVector& v) {
  const float squares = v.x * v.x + v.y * v.y + v.z * v.z;
  return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

// A unit vector, or the vector unchanged when its length is 0.
tVector Direction(const tVector& v) {
  const float length = Length(v);
  if (!(length > 0.0f)) return v;
  return {v.x / length, v.y / length, v.z / length};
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
  if (!IsNumberText(text) || !std::isfinite(value)) {
    LogToViewer("CSpline::FromXML Point %u: %s \"%s\" is no number, 0 taken", number, name, text.CStr());
    return 0.0f;
  }
  return value;
}

}  // namespace

std::uint32_t CSpline::InsertPoint(const tSplinePoint& point, std::uint32_t position) {
  tSplinePoint p = point;
  if (p.align) {
    const float secondLength = Length(Minus(p.control2, p.position));
    p.control2 = PlusScaled(p.position, secondLength, Direction(Minus(p.position, p.control1)));
  }
  if (p.match) {
    const float firstLength = Length(Minus(p.position, p.control1));
    p.control2 = PlusScaled(p.position, firstLength, Direction(Minus(p.control2, p.position)));
  }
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
    p.align = p.match = true;
    InsertPoint(p, 0xFFFFFFFFu);
    ++number;
  }
  return true;
}
