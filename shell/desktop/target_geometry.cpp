/*
 * Turns target units into canvas pixels, with one scale for both axes so that the rings stay
 * round.
 */
#include "target_geometry.h"

#include <algorithm>

namespace orv::desktop {

TargetGeometry targetGeometry(double width, double height, Picture::Target const& t) {
  double const across = 2 * t.maxX;
  double const down = 2 * t.maxY + 4 * t.ring;
  // With maxX 10, maxY 10 and ring 1 the field is 20 by 24 units; a 400 by 240 canvas allows 20
  // and 10, so the scale is 10. An empty extent gives 0.
  double const scale = std::min(across > 0 ? width / across : 0.0, down > 0 ? height / down : 0.0);
  return {std::max(scale, 0.0), QPointF(width / 2, height / 2)};
}

double ringRadius(TargetGeometry const& g, Picture::Target const& t, long long k) {
  return g.scale * t.ring * static_cast<double>(k);
}

QColor ringColour(long long k) {
  if (k <= 2) return Qt::yellow;
  if (k <= 4) return Qt::red;
  if (k <= 6) return Qt::blue;
  if (k <= 8) return Qt::black;
  return Qt::white;
}

QPointF aimPoint(TargetGeometry const& g, Picture::Target const& t) {
  return {g.centre.x() + t.x * g.scale, g.centre.y() - t.y * g.scale};
}

bool fitsInRow(std::initializer_list<int> widths, int gap, int available) {
  int total = 0;
  for (int w : widths) total += w;
  if (widths.size() > 1) total += gap * static_cast<int>(widths.size() - 1);
  return total <= available;
}

}  // namespace orv::desktop
