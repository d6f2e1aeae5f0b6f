/*
 * Changes the screen's size and density, keeping the old values when the new ones are unusable.
 */
#include "engine/ui/screen.h"

#include "engine/scene/trace.h"

#include <cmath>

namespace eng {

void Screen::setSize(int width, int height) {
    if (width < 1 || height < 1) {
        traceWarning("screen size {}x{} refused", width, height);
        return;
    }
    width_ = width;
    height_ = height;
}

void Screen::setDpi(float dpi) {
    // The negated test also catches NaN, which fails dpi > 0.
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        traceWarning("screen density {} refused", dpi);
        return;
    }
    dpi_ = dpi;
}

} // namespace eng
