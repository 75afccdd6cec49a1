// Twips (1/1440 inch) as logical pixels of the primary screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vurna {

int twips_to_px(double twips);
QSize twips_size(double width, double height);
QRect twips_rect(double left, double top, double width, double height);

}  // namespace vurna
