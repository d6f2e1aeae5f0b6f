#pragma once
// What the render system hands to a backend each frame, and the backend interface. A backend
// draws one frame as: beginFrame(frame), draw(list), drawUi(ui list), endFrame(). The null
// backend counts and keeps the last UI list.
#include "engine/math/placement.h"
#include "engine/math/types.h"
#include "engine/ui/ui_draw_list.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Material;
class MeshRenderer;
struct PrimitiveMesh;

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    const PrimitiveMesh* mesh = nullptr;
    Mat4 world{1};
    // Entries may be empty (or the list itself): backends draw those with a plain white material.
    const std::vector<std::shared_ptr<Material>>* materials = nullptr;
};

struct ParticleDraw {
    Vec3 position{0};
    float size = 0.1f;
    Color color;
};

struct LightDraw {
    Vec3 direction{0, -1, 0}; // the way the light travels
    Color color;
    float intensity = 1;
};

struct FrameInfo {
    bool hasCamera = false; // without a camera a backend clears to backgroundColor only
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 cameraPosition{0};
    ViewPlanes planes{};
    bool clearToSky = false;
    Color backgroundColor;
    const Material* sky = nullptr;
    Color ambient;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;
    std::vector<LightDraw> lights;
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<ParticleDraw> particles;
    size_t culled = 0; // visible renderers left out because the camera cannot see them
    void clear() {
        items.clear();
        particles.clear();
        culled = 0;
    }
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Drawable size in pixels.
    virtual Vec2 screenSize() const = 0;
    virtual void beginFrame(const FrameInfo& frame) = 0;
    virtual void draw(const DrawList& list) = 0;
    // Over the meshes, as listed: the backend decides nothing about how an element looks.
    virtual void drawUi(const UiDrawList& list) {}
    virtual void endFrame() = 0;
    // Whether draw and drawUi are called: a backend that shows nothing spares the lists' making.
    virtual bool wantsLists() const { return true; }
};

class NullRenderBackend : public RenderBackend {
public:
    Vec2 size{1280, 720};
    int frames = 0;
    size_t items = 0;     // over all frames
    size_t particles = 0; // over all frames
    size_t lastItems = 0, lastParticles = 0, lastCulled = 0;
    FrameInfo lastFrame;
    std::vector<std::string> lastDrawn; // object names drawn in the last frame
    UiDrawList lastUi;                  // the UI of the last frame
    bool recording = false;             // given the lists (someone looks at the figures above)

    Vec2 screenSize() const override { return size; }
    void beginFrame(const FrameInfo& frame) override;
    void draw(const DrawList& list) override;
    void drawUi(const UiDrawList& list) override { lastUi = list; }
    void endFrame() override {}
    bool wantsLists() const override { return recording; }
};

using RenderBackendFactory = std::function<std::shared_ptr<RenderBackend>()>;

} // namespace eng
