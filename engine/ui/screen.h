#pragma once
// The world's screen: its size in pixels and its pixel density. Headless runs keep the default
// size; the window backend sets the real one.
#include "engine/math/types.h"
#include "engine/scene/world.h"

namespace eng {

class Screen : public System {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr float kDefaultDpi = 160;

    explicit Screen(World& world) : System(world) {}
    // No per-frame work; last, so creating it in the middle of a frame shifts no other system.
    int priority() const override { return 1000; }

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    float dpi() const { return dpi_; }

    // Sizes below one pixel are refused (traced): layouts divide by them.
    void setSize(int width, int height);
    void setDpi(float dpi);

private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    float dpi_ = kDefaultDpi;
};

} // namespace eng
