/*
 * Covers how materials are read, changed and shared. Materials are loaded from test content, and
 * their texture slots are looked up by name. A renderer draws with shared materials until
 * material(i) is called, which swaps a private copy into that entry; the tests then compare two
 * renderers and the asset to see where a change shows. The last test feeds in broken content and
 * looks for the reason in the captured traces.
 */
#include "support/world_fixture.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/template.h"

using namespace eng;

namespace {

using MaterialTest = fltest::WorldTest;

TEST_F(MaterialTest, TextureOffsetsAndScalesByName) {
    auto water = resources().load<Material>("Render/Materials/Water");
    ASSERT_TRUE(water) << traces.dump();
    EXPECT_EQ(water->name, "Water");
    EXPECT_EQ(water->shading, MaterialShading::Transparent);
    EXPECT_EQ(water->textureOffset("_MainTex"), Vec2(0.25f, 0));
    EXPECT_EQ(water->textureScale("_MainTex"), Vec2(4, 1));
    EXPECT_EQ(water->textureOffset("_SpecTex"), Vec2(0, 0));
    EXPECT_EQ(water->textureScale("_SpecTex"), Vec2(1, 1));
    ASSERT_TRUE(water->mainTexture());
    EXPECT_EQ(water->mainTexture()->name, "Ripples");
    EXPECT_EQ(water->texture("_SpecTex")->name, "Checker");

    // A slot the material lacks reads as neutral.
    EXPECT_FALSE(water->hasTexture("_BumpMap"));
    EXPECT_EQ(water->texture("_BumpMap"), nullptr);
    EXPECT_EQ(water->textureOffset("_BumpMap"), Vec2(0, 0));
    EXPECT_EQ(water->textureScale("_BumpMap"), Vec2(1, 1));

    // A copy by value, so the edits below do not reach the loaded asset that other users of the
    // same path share.
    Material m = *water;
    m.setTextureOffset("_SpecTex", {-0.5f, 0});
    EXPECT_EQ(m.textureOffset("_SpecTex"), Vec2(-0.5f, 0));
    EXPECT_EQ(m.textureOffset("_MainTex"), Vec2(0.25f, 0)) << "only the named slot moves";
    // Setting an offset on a slot the material lacks creates the slot.
    m.setTextureOffset("_Detail", {1, 2});
    EXPECT_TRUE(m.hasTexture("_Detail"));
    EXPECT_EQ(m.textureOffset("_Detail"), Vec2(1, 2));
    // _MainTex, _SpecTex and the new _Detail. The earlier reads of _BumpMap added no slot, or the
    // copy would hold four.
    EXPECT_EQ(m.textures.size(), 3u);
    EXPECT_EQ(water->textureOffset("_SpecTex"), Vec2(0, 0)) << "a copy leaves the asset alone";
}

TEST_F(MaterialTest, InstanceMaterialsKeepChangesToOneRenderer) {
    auto tmpl = resources().load<Template>("Render/Fighter");
    ASSERT_TRUE(tmpl) << traces.dump();
    auto* a = w().instantiate(*tmpl)->getComponent<MeshRenderer>();
    auto* b = w().instantiate(*tmpl)->getComponent<MeshRenderer>();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->materialCount(), 3u);
    auto asset = resources().load<Material>("Render/Materials/Water");
    // Before anything changes, both share the asset and the template's inline material.
    EXPECT_EQ(a->sharedMaterial(1), asset.get());
    // The same pointer in both renderers: instantiating the template twice does not duplicate its
    // inline material.
    EXPECT_EQ(a->sharedMaterial(2), b->sharedMaterial(2));
    EXPECT_EQ(a->sharedMaterial(2)->name, "Sash");

    // One fighter's water scrolls; the other and the asset do not.
    Material* mine = a->material(1);
    // The call to material(1) has now put a copy in entry 1 of this renderer. Code that just wants
    // to look should use sharedMaterial, which makes no copy.
    ASSERT_NE(mine, nullptr);
    mine->setTextureOffset("_MainTex", {0.7f, 0});
    EXPECT_TRUE(a->isInstance(1));
    EXPECT_FALSE(a->isInstance(0));
    EXPECT_EQ(a->material(1), mine) << "the copy is made once";
    // Once the copy exists, sharedMaterial returns it too, so this reads the scrolled 0.7 while
    // the other renderer still reads the asset's 0.25.
    EXPECT_EQ(a->sharedMaterial(1)->textureOffset("_MainTex"), Vec2(0.7f, 0));
    EXPECT_EQ(b->sharedMaterial(1)->textureOffset("_MainTex"), Vec2(0.25f, 0));
    EXPECT_EQ(asset->textureOffset("_MainTex"), Vec2(0.25f, 0));
    EXPECT_EQ(mine->name, "Water (Instance)");
    EXPECT_EQ(mine->mainTexture(), asset->mainTexture()) << "textures stay shared";

    // An inline material follows the same rule as a loaded one: the first call copies it, and the
    // other renderer's sash stays red.
    a->material(2)->color = Color::rgba(0, 1, 0);
    EXPECT_EQ(b->sharedMaterial(2)->color, Color::rgba(1, 0, 0));

    // Copying a renderer with an instance material gives the copy an instance of its own.
    auto* c = w().instantiate(a->object())->getComponent<MeshRenderer>();
    EXPECT_TRUE(c->isInstance(1));
    // The new instance starts from the current values of the source, 0.7 and not the asset's 0.25,
    // but is a separate object, so the change to 0.1 below stays with the copy.
    EXPECT_NE(c->sharedMaterial(1), a->sharedMaterial(1));
    EXPECT_EQ(c->sharedMaterial(1)->textureOffset("_MainTex"), Vec2(0.7f, 0));
    c->material(1)->setTextureOffset("_MainTex", {0.1f, 0});
    EXPECT_EQ(a->sharedMaterial(1)->textureOffset("_MainTex"), Vec2(0.7f, 0));
    // ... and the shared entries stay shared.
    EXPECT_EQ(c->sharedMaterial(0), b->sharedMaterial(0));

    // Putting a shared material back drops the instance.
    a->setSharedMaterial(1, asset);
    EXPECT_FALSE(a->isInstance(1));
    EXPECT_EQ(a->sharedMaterial(1), asset.get());
}

TEST_F(MaterialTest, OutOfRangeMaterialsAreNone) {
    auto* r = w().createObject("r")->addComponent<MeshRenderer>();
    EXPECT_EQ(r->material(0), nullptr);
    EXPECT_EQ(r->sharedMaterial(3), nullptr);
    // Setting an entry past the end grows the list to reach it: index 2 gives three entries, with
    // 0 and 1 left empty.
    r->setSharedMaterial(2, std::make_shared<Material>());
    EXPECT_EQ(r->materialCount(), 3u);
    EXPECT_EQ(r->material(0), nullptr) << "an empty entry has nothing to copy";
    EXPECT_NE(r->material(2), nullptr);
    // The whole list keeps its empty entries, so positions match the indices and a caller must
    // expect null among them.
    EXPECT_EQ(r->materials().size(), 3u);
}

TEST_F(MaterialTest, BrokenMaterialsAndTexturesDoNotLoad) {
    struct Case {
        const char* path;
        bool texture;
        const char* reason;
    } cases[] = {
        {"Render/bad/TooLarge", true, "width must be 1 to 2048"},
        {"Render/bad/CheckerOneColour", true, "needs 2 colours"},
        {"Render/bad/TwiceSlot", false, "texture slot \"_MainTex\" given twice"},
        {"Render/bad/UnknownShading", false, "unknown value \"glossy\""},
        {"Render/bad/MissingTexture", false, "missing resource \"Render/Textures/Nowhere\""},
    };
    for (auto& k : cases) {
        // Clearing per case ties the reason found below to this load; otherwise a message from an
        // earlier case could satisfy the check.
        traces.clear();
        bool loaded = k.texture ? resources().load<Texture>(k.path) != nullptr
                                : resources().load<Material>(k.path) != nullptr;
        EXPECT_FALSE(loaded) << k.path;
        EXPECT_TRUE(traces.contains(k.reason)) << k.path << "\n" << traces.dump();
    }
}

} // namespace
