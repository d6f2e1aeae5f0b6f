#pragma once
// Drawing with OpenGL 3.3 core. The render system's frame: the sky (or the camera's colour)
// behind everything, the visible meshes with their materials lit by the directional lights and
// the ambient light, then the particles, then the UI list of the frame. Then, from drawOverlay,
// what the window shows over the game (the advert, the busy indicator). Lists are drawn as they
// stand: how a button looks is decided where the list is built.
//
// Construct and use it with its GL context current (the window does both). No GL or SDL types
// appear here, so headless code may hold one by pointer.
#include "engine/render/render_backend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Resources;

class GlRenderBackend : public RenderBackend {
public:
    // fontFile: the TrueType font for texts; without it texts are left out (traced once).
    explicit GlRenderBackend(std::string fontFile);
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // The drawable's size in pixels (the window tells it on every change).
    void setDrawableSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 screenSize() const override;

    // Where sprite textures are loaded from: the session of the attached world.
    void setResources(Resources* resources);

    void beginFrame(const FrameInfo& frame) override;
    void draw(const DrawList& list) override;
    void drawUi(const UiDrawList& list) override;
    void endFrame() override;

    // Over what was drawn this frame (the frame is cleared first when the world drew nothing).
    // Call once per frame before showing it.
    void drawOverlay(const UiDrawList& overlay);

    // Frees every GL object now, while the context is still current; afterwards the backend
    // draws nothing (a world that outlives its window).
    void releaseGpu();

    // The frame as drawn so far: RGB, top row first.
    std::vector<uint8_t> readPixels(int& width, int& height) const;

    struct Stats {
        size_t meshDraws = 0, particles = 0, uiQuads = 0, texts = 0;
    };
    const Stats& lastStats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
    int width_ = 1280, height_ = 720;
};

} // namespace eng
