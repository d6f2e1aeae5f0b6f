// The world's index of components by type and objects by tag: searches see exactly the active,
// enabled, undestroyed ones, in creation order, however flags change and whatever the searched-for
// class covers.
#include "support/world_fixture.h"

#include <vector>

namespace {

// Left and Right share Base, while Other meets them only at eng::Component, so a search for Base
// must take in the first two and pass over the last.
struct Base : eng::Component {};
struct Left : Base {};
struct Right : Base {};
struct Other : eng::Component {};

using Found = std::vector<Base*>;

class WorldIndex : public fltest::WorldTest {
protected:
    // Without a parent, each component sits on a root object of its own, so switching that object
    // off or destroying it touches no other component made here.
    template <class T> T* make(const char* name, eng::SceneObject* parent = nullptr) {
        return w().createObject(name, parent)->addComponent<T>();
    }
    // Both searches agree: the first one found is the list's first.
    Found found() {
        Found all = w().findObjectsOfType<Base>();
        // An empty result is checked as null, because calling front() on an empty vector is
        // undefined.
        EXPECT_EQ(w().findObjectOfType<Base>(), all.empty() ? nullptr : all.front());
        return all;
    }
};

TEST_F(WorldIndex, ABaseClassFindsEveryDerivedTypeInCreationOrderAsFlagsChange) {
    auto* holder = w().createObject("holder");
    Base* a = make<Left>("a");
    // b hangs under holder, so a later step can hide it without touching its own flags or its
    // object's. holder is also older than a, so a walk down from the roots would meet b first;
    // creation order of the components still puts a ahead.
    Base* b = make<Right>("b", holder);
    Base* c = make<Left>("c");
    make<Other>("other");
    Base* d = make<Base>("d");
    ASSERT_EQ(found(), (Found{a, b, c, d}));
    EXPECT_EQ(w().findObjectsOfType<Left>(),
              (std::vector<Left*>{static_cast<Left*>(a), static_cast<Left*>(c)}));
    // Four components under Base and the one Other make five; holder was given none.
    EXPECT_EQ(w().findObjectsOfType<eng::Component>().size(), 5u);

    struct Step {
        const char* what;
        std::function<void()> change;
        Found after;
    };
    // The steps build on one another: with holder off, {c, d} also lacks a, which the step before
    // disabled. d is still listed after destroy(), which waits for the frame's end, and goes with
    // step(), while destroyImmediate() drops b at once.
    for (auto& s : std::vector<Step>{
             {"the first disabled", [&] { a->setEnabled(false); }, {b, c, d}},
             {"the holder deactivated", [&] { holder->setActive(false); }, {c, d}},
             {"the first enabled again", [&] { a->setEnabled(true); }, {a, c, d}},
             {"the holder back", [&] { holder->setActive(true); }, {a, b, c, d}},
             {"one object inactive", [&] { c->object().setActive(false); }, {a, b, d}},
             {"a destroy pending", [&] { w().destroy(&d->object()); }, {a, b, d}},
             {"the frame ended", [&] { w().step(); }, {a, b}},
             {"one component gone", [&] { w().destroyImmediate(b); }, {a}},
             {"the inactive one back", [&] { c->object().setActive(true); }, {a, c}},
         }) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(found(), s.after);
    }
}

TEST_F(WorldIndex, ASearchMadeBeforeItsTypesExistSeesThemComeAndGo) {
    // Searching first makes the index answer for Base before any component of it exists; that
    // empty answer must not stick.
    EXPECT_TRUE(found().empty());
    Base* r = make<Right>("r");
    EXPECT_EQ(found(), (Found{r}));
    w().destroyImmediate(&r->object());
    EXPECT_TRUE(found().empty());
    Base* again = make<Right>("again");
    EXPECT_EQ(found(), (Found{again}));
}

TEST_F(WorldIndex, ATypeWhoseComponentsAreAllGoneIsRecognisedWhenOneComesBack) {
    // The index meets Left first, loses every one, and is only then asked for Base.
    w().destroyImmediate(&make<Left>("gone")->object());
    // A live component outside Base means the empty result below comes from telling types apart,
    // not from an empty world.
    make<Other>("other");
    EXPECT_TRUE(found().empty());
    Base* back = make<Left>("back");
    EXPECT_EQ(found(), (Found{back}));
}

TEST_F(WorldIndex, AnObjectFindsItsComponentsByClassInsideAWorldAndOut) {
    // The first Left the index met goes, and the other is disabled: none the index can test.
    Base* first = make<Left>("first");
    auto* o = w().createObject("o");
    o->addComponent<Other>();
    Left* left = o->addComponent<Left>();
    left->setEnabled(false);
    Right* right = o->addComponent<Right>();
    w().destroyImmediate(&first->object());
    // Unlike the world's searches, an object's own lookup ignores the enabled flag and returns the
    // first match in the order of adding, here left before right.
    EXPECT_EQ(o->getComponent<Base>(), left) << "disabled, of a type the index could not test before";
    EXPECT_EQ(o->getComponents<Base>(), (Found{left, right}));
    EXPECT_EQ(o->getComponent<Right>(), right);
    EXPECT_EQ(o->getComponents<eng::Component>().size(), 3u);
    w().destroyImmediate(left);
    EXPECT_EQ(o->getComponent<Base>(), right);
    EXPECT_EQ(o->getComponent<Left>(), nullptr);

    // Outside a world (a tree being built) the same answers.
    eng::SceneObject loose("loose");
    loose.addComponent<Other>();
    Right* r = loose.addComponent<Right>();
    EXPECT_EQ(loose.getComponent<Base>(), r);
    EXPECT_EQ(loose.getComponents<Base>(), (Found{r}));
    EXPECT_EQ(loose.getComponent<Left>(), nullptr);
}

TEST_F(WorldIndex, ManyComponentsLeavingAndComingBackKeepTheirOrder) {
    std::vector<Base*> all;
    for (int i = 0; i < 64; ++i)
        all.push_back(i % 3 ? static_cast<Base*>(make<Left>("l")) : make<Right>("r"));
    // Every other one off, then three in four, then all back from the end.
    for (size_t i = 0; i < all.size(); i += 2)
        all[i]->setEnabled(false);
    // The even ones are already off, so this takes 1, 5, 9 and so on, leaving 3, 7, up to 63:
    // sixteen of the 64.
    for (size_t i = 1; i < all.size(); i += 4)
        all[i]->setEnabled(false);
    Found expect;
    for (size_t i = 3; i < all.size(); i += 4)
        expect.push_back(all[i]);
    EXPECT_EQ(found(), expect);
    // The test runs before the decrement, so the body sees 63 down to 0 and the unsigned index is
    // never used after wrapping. Enabling from the back would give a reversed list if the index
    // simply appended whatever returned.
    for (size_t i = all.size(); i-- > 0;)
        all[i]->setEnabled(true);
    EXPECT_EQ(found(), Found(all.begin(), all.end()));
}

TEST_F(WorldIndex, TagsFollowRenamingAndActivationInCreationOrder) {
    auto* p = w().createObject("p");
    auto* q = w().createObject("q");
    auto* r = w().createObject("r");
    p->tag = "Enemy";
    q->tag = "Enemy";
    using Objects = std::vector<eng::SceneObject*>;
    EXPECT_EQ(w().findAllWithTag("Enemy"), (Objects{p, q}));
    // r was never given a tag, so it answers to the default one.
    EXPECT_EQ(w().findWithTag("Untagged"), r);

    p->setActive(false);
    EXPECT_EQ(w().findWithTag("Enemy"), q);
    p->tag = "Player"; // renamed while inactive
    p->setActive(true);
    EXPECT_EQ(w().findAllWithTag("Enemy"), (Objects{q}));
    EXPECT_EQ(w().findWithTag("Player"), p);

    // r takes the tag before p does, yet p comes first below: the order follows the objects'
    // creation, not the moment of tagging.
    r->tag = "Enemy";
    p->tag = "Enemy";
    EXPECT_EQ(w().findAllWithTag("Enemy"), (Objects{p, q, r}));
    EXPECT_EQ(w().findWithTag("Player"), nullptr);
    EXPECT_TRUE(w().findAllWithTag("Untagged").empty());
}

} // namespace
