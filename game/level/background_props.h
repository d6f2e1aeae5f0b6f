#pragma once
// Props that keep a stage alive without gameplay: blob shadows under characters, a drifting
// boat, scrolling water, and a plain touch area for the UI.
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

#include <string>

namespace eng {
class MeshRenderer;
}

namespace Fistline {

// A shadow disc, drawn by the renderer on its own object, kept under a bone on the ground.
class SimpleBlobShadow : public eng::Component {
public:
    eng::Ref<eng::SceneObject> FollowBone;
    float BlobShadowSize = 1;
    float DistanceScale = 2;
    float Yoffset = 0;
    eng::LayerMask GroundLayerMask;
    bool followTerrainRotation = true;
    float rayDist = 10;

    void update() override;
    static void reflect(eng::Reflect<SimpleBlobShadow>& r);
};

class MoveBoat : public eng::Component {
public:
    float leftBoundry = 0; // world x
    float boatSpeed = 0;
    void update() override;
    static void reflect(eng::Reflect<MoveBoat>& r);
};

class WaterScroll : public eng::Component {
public:
    float scrollSpeed1 = -0.07f;
    float scrollSpeed2 = -0.07f;
    eng::Ref<eng::MeshRenderer> WaterRenderer; // none: the renderer on this object
    std::string name1 = "_MainTex";
    std::string name2 = "_SpecTex";
    void start() override;
    void update() override;
    static void reflect(eng::Reflect<WaterScroll>& r);
};

class WaterScrollDiffuseOnly : public eng::Component {
public:
    float scrollSpeed1 = -0.07f;
    eng::Ref<eng::MeshRenderer> WaterRenderer;
    std::string name1 = "_MainTex";
    float offset1 = 0; // the last offset applied
    void start() override;
    void update() override;
    static void reflect(eng::Reflect<WaterScrollDiffuseOnly>& r);
};

// A touch area: a plain rectangle that takes pointers.
class enableRayCast : public eng::Graphic {
public:
    void start() override;
    static void reflect(eng::Reflect<enableRayCast>& r);
};

} // namespace Fistline
