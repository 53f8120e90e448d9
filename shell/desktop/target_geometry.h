#pragma once
// Where the archery target is drawn on a canvas: the scale from target
// units to pixels, the centre, the rings' radii and colours, and the aim
// point (y upwards in target units, downwards on the canvas).

#include <QColor>
#include <QPointF>

#include "picture.h"

namespace orv::desktop {

struct TargetGeometry {
  double scale = 1;
  QPointF centre;
};

// The whole aiming field in width, and its height plus two rings above and
// below, fit the canvas.
TargetGeometry targetGeometry(double width, double height, Picture::Target const& target);

// The outer radius of ring k (from 1 at the centre), in pixels.
double ringRadius(TargetGeometry const& g, Picture::Target const& target, long long k);

// Ring k's colour: 1-2 yellow, 3-4 red, 5-6 blue, 7-8 black, the rest white.
QColor ringColour(long long k);

QPointF aimPoint(TargetGeometry const& g, Picture::Target const& target);

// Whether texts of these widths fit in one row with `gap` between them.
bool fitsInRow(std::initializer_list<int> widths, int gap, int available);

}  // namespace orv::desktop
