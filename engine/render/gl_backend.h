#pragma once
// Drawing with OpenGL 3.3 core. The render system's frame: the sky (or the camera's colour)
// behind everything, the visible meshes with their materials lit by the directional lights and
// the ambient light, then the particles. Then, from drawOverlay, the world's UI canvases in
// their draw order and the advert showing on top of all.
//
// Construct and use it with its GL context current (the window does both). No GL or SDL types
// appear here, so headless code may hold one by pointer.
#include "engine/render/render_backend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class World;
class Image;
struct AdScreenView;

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

    void beginFrame(const FrameInfo& frame) override;
    void draw(const DrawList& list) override;
    void endFrame() override;

    // The UI of the world and the advert, over what was drawn this frame (the frame is cleared
    // first when the world drew nothing). Call once per frame before showing it.
    void drawOverlay(World& world, const AdScreenView& ads);

    // The colour an image is drawn with: its own times its sprite's, and the state of a button
    // on its object (dimmed while not interactable, darker while a pointer holds it).
    static Color imageColor(World& world, const Image& image);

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
