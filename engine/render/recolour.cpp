/*
 * Compares each material slot's shared colour with the swap list when the component awakes, and
 * writes the first match's colour into the renderer's own material.
 */
#include "engine/render/recolour.h"

#include "engine/content/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

#include <cmath>

namespace eng {

namespace {
// Colours read from "#rrggbb" round-trip exactly, but allow for hand-typed fractions.
bool near(const Color& a, const Color& b) {
    // The tolerance is below one 8-bit step (1/255, about 0.0039), so neighbouring hex colours
    // stay distinct.
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}
} // namespace

void Recolour::awake() {
    for (MeshRenderer* r : object().getComponentsInChildren<MeshRenderer>(true))
        for (size_t i = 0; i < r->materialCount(); ++i) {
            // Compared through the shared material, so a slot without a match never asks for an
            // instance.
            const Material* shared = r->sharedMaterial(i);
            if (!shared) continue;
            // The first match wins: order counts when two swaps share a "from" colour.
            for (const ColourSwap& s : swaps)
                if (near(shared->color, s.from)) {
                    r->material(i)->color = s.to;
                    break;
                }
        }
}

void ColourSwap::reflect(Reflect<ColourSwap>& r) {
    r.field("from", &ColourSwap::from).field("to", &ColourSwap::to);
}

void Recolour::reflect(Reflect<Recolour>& r) { r.field("swaps", &Recolour::swaps); }

static Registration<Recolour> regRecolour("Recolour");

} // namespace eng
