// Reads arbitrary bytes as XML and the first "Spline" element in it as a
// spline; its points are inserted again at every position.
#include <cstddef>
#include <cstdint>

#include "core/XML.h"
#include "gamebase/Spline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  XML document;
  if (!document.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned>(size))) return 0;
  CSpline spline;
  spline.FromXML(document.FindElement("Spline"));
  spline.FromXML(document.FirstElement());
  CSpline copy(spline);
  for (std::uint32_t i = 0; i < spline.points.size() && i < 64; ++i) {
    CSpline::tSplinePoint point = spline.points[i];
    point.align = (i & 1) != 0;
    point.match = (i & 2) != 0;
    copy.InsertPoint(point, i * 3);
  }
  return 0;
}
