#pragma once
// The fight's side view: follows the object tagged "Player" with damping per axis, at a fixed
// height offset and depth, inside the stage's ends or, while a wave is fought, short of that
// wave's area. The camera is turned half a turn about the vertical, so the screen's right is
// world -x: MaxRight is the smallest x it may take and MinLeft the largest.
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {
class BoxCollider;
}

namespace Fistline {

class CameraFollow : public eng::Component {
public:
    eng::Ref<eng::SceneObject> target;
    float distanceToTarget = 5; // z offset with FollowZAxis, else the camera's world z
    float heightOffset = 5;     // subtracted from the target's y
    float viewAngle = 10;       // z component of the rotation quaternion, not degrees
    eng::Vec3 AdditionalOffset{0, 0, 0};
    bool FollowZAxis = false;
    float DampX = 3;
    float DampY = 3;
    float DampZ = 3;
    float MinLeft = 0;
    float MaxRight = 0;
    bool UseWaveAreaCollider = false;
    eng::Ref<eng::BoxCollider> CurrentAreaCollider;
    float AreaColliderViewOffset = 0;

    void start() override;
    void update() override;
    void SetPlayerAsTarget();

    // Lower bound tested first: with lo > hi, x below lo gives lo and anything else hi.
    static float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
    // The camera's rotation for a view angle.
    static eng::Quat viewRotation(float viewAngle);

    static void reflect(eng::Reflect<CameraFollow>& r);
};

} // namespace Fistline
