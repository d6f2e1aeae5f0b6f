// The fighter selection: the price table, buying, the lock buttons, stepping through the
// portraits and going into the fight.
#include "support/front_end_fixture.h"

#include "engine/scene/template.h"
#include "game/ui/all_characters.h"
#include "game/ui/char_selection.h"
#include "game/ui/char_selection_portrait.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>

namespace {

using namespace Fistline;

// A key is \"Wolve\" and a number from 2 to 15. The price starts at 500 and rises by 1000 a
// fighter, so Wolve9 costs 500 + 1000 * 7 = 7500. The display entry is one less than the number,
// because entry 0 belongs to a fighter that is not for sale.
TEST(FighterPrices, TheTableAndNothingElse) {
    for (int n = 2; n <= 15; ++n) {
        auto p = fighterPrice("Wolve" + std::to_string(n));
        // Stops here when the key is unknown, before the result is dereferenced below.
        ASSERT_TRUE(p) << n;
        EXPECT_EQ(p->price, 500 + 1000 * (n - 2));
        EXPECT_EQ(p->displayEntry, n - 1);
    }
    EXPECT_EQ(fighterPrice("Wolve15")->price, 13500);
    // Near misses: numbers just outside the range, a leading zero, a small letter, a trailing
    // space, a sign, and the lock button's own name. The key must match exactly, since it is also
    // the name the store and the scene use.
    for (const char* bad :
         {"Wolve1", "Wolve16", "Wolve02", "wolve2", "Wolve", "Wolve2 ", "Wolve+3", "", "ButtonWolve2"})
        EXPECT_FALSE(fighterPrice(bad)) << bad;
}

// Builds a small selection screen by hand: a stand of 15 models, three portraits that can be
// picked at once, and a hidden card with a visible lock for each fighter from 2 to 15. The parts
// are tied together by object names, and purchases and coins go through the store. A test may
// write the store first and then call open(), which shows the screen and runs a frame.
class CharSelectionTest : public fltest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        auto* uiRoot = canvas("UIRoot");
        ui = uiRoot->addComponent<UIManager>();
        auto* cover = rect("Fader", uiRoot)->object().addComponent<eng::Image>();
        ui->UI_fader = cover->object().addComponent<UIFader>();
        ui->UI_fader->img = cover;

        auto* stand = w().createObject("Stand");
        all = stand->addComponent<AllCharacters>();
        // The order matters: a model's place in the list is the display entry of its fighter.
        for (int i = 0; i < 15; ++i)
            all->characters.push_back(w().createObject("Model" + std::to_string(i), stand));

        screen = canvas("CharacterSelection");
        // Hidden until open(), so that a test can prepare saved purchases before the screen reads
        // them.
        screen->setActive(false);
        cs = screen->addComponent<CharSelection>();
        auto* cont = w().createObject("Continue", screen);
        auto* buy = w().createObject("Buy", screen);
        // price() finds this text by its name under the Buy button.
        w().createObject("Price", buy)->addComponent<eng::Text>();
        auto* err = w().createObject("CoinError", screen);
        err->setActive(false);
        cs->ContinueButton = cont;
        cs->BuyButton = buy;
        cs->CoinError = err;
        // Three portraits side by side at x = 100, 250 and 400, with ids 0 to 2. Each has a
        // template of its own, so the chosen prefab tells which one was picked.
        for (int i = 0; i < 3; ++i) {
            auto* o = rect("Portrait", screen, {100.f + 150 * i, 300});
            auto* p = o->object().addComponent<UICharSelectionPortrait>();
            p->PlayerPrefab = std::make_shared<eng::Template>();
            p->id = i;
            p->fighterName = "Fighter" + std::to_string(i);
            p->Border = o->object().addComponent<eng::Image>();
            // Three different colours, so the frame alone shows whether a portrait is idle, under
            // the cursor or selected.
            p->BorderColorDefault = eng::Color::rgba(0, 0, 0);
            p->BorderColorOver = eng::Color::rgba(0, 0, 1);
            p->BorderColorHighlight = eng::Color::rgba(1, 1, 0);
            portraits.push_back(p);
        }
        // For fighter 3, \"Wolve3\" is the card, hidden until bought, and \"ButtonWolve3\" is its
        // lock, visible until then.
        for (int n = 2; n <= 15; ++n) {
            w().createObject("Wolve" + std::to_string(n), screen)->setActive(false);
            w().createObject("ButtonWolve" + std::to_string(n), screen);
        }
    }
    void open() {
        screen->setActive(true);
        frames(1);
    }
    // Reads the object's own flag, not its parents', so it also answers while the screen is
    // closed. The name must exist under the screen, as the result of find() is not checked.
    bool shown(const std::string& child) { return screen->find(child)->activeSelf(); }
    int wallet() { return store().getInt("totalCoins", 0); }
    std::string price() { return cs->BuyButton->find("Price")->getComponent<eng::Text>()->text; }
    // Gives -1 when no model is shown. If several were, the highest index would win, so this does
    // not prove that the others are hidden.
    int modelShown() {
        int n = -1;
        for (int i = 0; i < 15; ++i)
            if (all->characters[i]->activeSelf()) n = i;
        return n;
    }

    UIManager* ui = nullptr;
    AllCharacters* all = nullptr;
    eng::SceneObject* screen = nullptr;
    CharSelection* cs = nullptr;
    std::vector<UICharSelectionPortrait*> portraits;
};

// Offering and buying are two calls: onUnlockCharacter() shows the price and the model,
// UnlockButton() pays. Having exactly the price is enough, one coin less is not: 500 - 500 leaves
// 0, 499 stays 499, and 20000 - 13500 leaves 6500.
TEST_F(CharSelectionTest, BuyingAtThePriceOneCoinShortAndTwice) {
    struct Case {
        const char* key;
        int wallet;
        bool bought;
        int left;
    } cases[] = {{"Wolve2", 500, true, 0},
                 {"Wolve2", 499, false, 499},
                 {"Wolve15", 20000, true, 6500},
                 {"Wolve9", 7500, true, 0}};
    open();
    for (auto& k : cases) {
        // The rows share one screen, and Wolve2 is bought in the first and refused in the second,
        // so each row puts the lock, the card and the error back first.
        store().setString(k.key, "not");
        screen->find(std::string(k.key))->setActive(false);
        screen->find("Button" + std::string(k.key))->setActive(true);
        cs->CoinError->setActive(false);
        store().setInt("totalCoins", k.wallet);
        cs->onUnlockCharacter(k.key);
        EXPECT_EQ(price(), std::to_string(fighterPrice(k.key)->price));
        EXPECT_EQ(modelShown(), fighterPrice(k.key)->displayEntry);
        // While a locked fighter is on offer, Buy takes the place of Continue.
        EXPECT_TRUE(cs->BuyButton->activeSelf());
        EXPECT_FALSE(cs->ContinueButton->activeSelf());
        cs->UnlockButton();
        std::string what = std::string(k.key) + " with " + std::to_string(k.wallet);
        EXPECT_EQ(wallet(), k.left) << what;
        // A purchase is saved as the key stored under itself: \"Wolve2\" holds \"Wolve2\". Any
        // other text means not bought.
        EXPECT_EQ(store().getString(k.key, "not") == k.key, k.bought) << what;
        EXPECT_EQ(shown(k.key), k.bought) << what;
        EXPECT_EQ(shown("Button" + std::string(k.key)), !k.bought) << what;
        EXPECT_EQ(cs->CoinError->activeSelf(), !k.bought) << what;
        EXPECT_EQ(cs->BuyButton->activeSelf(), !k.bought) << what;
    }
    // Wolve15 is still bought from the third row. Offering it again and pressing Buy must leave
    // the refilled wallet alone.
    store().setInt("totalCoins", 20000);
    cs->onUnlockCharacter("Wolve15");
    cs->UnlockButton();
    EXPECT_EQ(wallet(), 20000) << "a fighter already bought is not charged again";
}

// Buy without an offer does nothing, and an unknown key does not replace the offer before it. The
// purchase at the end therefore still charges 1500 for Wolve3: 100000 - 1500 = 98500.
TEST_F(CharSelectionTest, UnknownKeyAndNoOfferBuyNothing) {
    open();
    store().setInt("totalCoins", 100000);
    cs->UnlockButton();
    EXPECT_EQ(wallet(), 100000) << "nothing offered yet";
    cs->onUnlockCharacter("Wolve3");
    cs->onUnlockCharacter("Wolve99");
    EXPECT_EQ(cs->offered(), "Wolve3") << "the earlier offer stays";
    EXPECT_EQ(price(), "1500");
    EXPECT_EQ(modelShown(), 2);
    cs->UnlockButton();
    EXPECT_EQ(wallet(), 98500);
}

// Written before open(), because the saved purchases are applied when the screen is shown. The
// value must equal the key to the letter, so \"wolve5\" under \"Wolve5\" leaves that fighter
// locked, as does a key never written.
TEST_F(CharSelectionTest, BoughtFightersShowOnEveryVisitAndUnlockAllOpensAll) {
    store().setString("Wolve4", "Wolve4");
    store().setString("Wolve5", "wolve5");
    store().setString("Wolve6", "");
    open();
    EXPECT_TRUE(shown("Wolve4"));
    EXPECT_FALSE(shown("ButtonWolve4"));
    for (const char* locked : {"Wolve5", "Wolve6", "Wolve7"}) {
        EXPECT_FALSE(shown(locked)) << locked;
        EXPECT_TRUE(shown("Button" + std::string(locked))) << locked;
    }
    // A small sum that pays for nothing in the table, so any charge made by unlocking all would
    // show.
    store().setInt("totalCoins", 42);
    cs->UnlockAllLevels();
    for (int n = 2; n <= 15; ++n) {
        std::string key = "Wolve" + std::to_string(n);
        EXPECT_TRUE(shown(key)) << key;
        EXPECT_FALSE(shown("Button" + key)) << key;
    }
    EXPECT_EQ(wallet(), 42);
}

// Follows one portrait through cursor and click. Selection outranks the cursor: leaving a selected
// portrait keeps its frame lit. The click also hands the prefab and the name to the game data,
// puts the model on the stand and offers Continue.
TEST_F(CharSelectionTest, PortraitClickSelectsTheFighter) {
    open();
    portraits[1]->Select();
    EXPECT_EQ(portraits[1]->Border->color, portraits[1]->BorderColorOver);
    portraits[1]->OnClick();
    EXPECT_TRUE(portraits[1]->Selected);
    EXPECT_EQ(portraits[1]->Border->color, portraits[1]->BorderColorHighlight);
    portraits[1]->Deselect();
    EXPECT_EQ(portraits[1]->Border->color, portraits[1]->BorderColorHighlight) << "selected stays lit";
    EXPECT_EQ(GlobalGameData::of(w()).Player1Prefab, portraits[1]->PlayerPrefab.loaded());
    EXPECT_EQ(GlobalGameData::of(w()).playerName, "Fighter1");
    EXPECT_EQ(modelShown(), 1);
    EXPECT_TRUE(cs->ContinueButton->activeSelf());
    EXPECT_FALSE(cs->BuyButton->activeSelf());
    // Choosing another portrait releases the first, so at most one of the two is selected.
    portraits[2]->OnClick();
    EXPECT_FALSE(portraits[1]->Selected);
    EXPECT_EQ(portraits[1]->Border->color, portraits[1]->BorderColorDefault);
}

// A push counts once, however many events report it, and the stick must return to the middle
// before the next one counts. Stepping does not wrap around: it stops at the first and the last
// portrait.
TEST_F(CharSelectionTest, StickStepsOncePerPushAndStopsAtTheEnds) {
    open();
    portraits[0]->OnClick();
    // A push too, even though it leads nowhere, so the neutral event after it is needed before the
    // stick can step right.
    cs->InputEvent({-1, 0});
    EXPECT_TRUE(portraits[0]->Selected) << "nothing before the first";
    cs->InputEvent({0, 0});
    for (int i = 0; i < 5; ++i)
        cs->InputEvent({1, 0});
    EXPECT_TRUE(portraits[1]->Selected) << "held: one step";
    cs->InputEvent({0, 0});
    cs->InputEvent({1, 0});
    EXPECT_TRUE(portraits[2]->Selected);
    cs->InputEvent({0, 0});
    cs->InputEvent({1, 0});
    EXPECT_TRUE(portraits[2]->Selected) << "nothing after the last";
}

// Any of the three actions works like Continue. The load follows after a delay, and the further
// presses during that delay must not start a second one.
TEST_F(CharSelectionTest, AnyCombatActionGoesIntoTheFightOnce) {
    open();
    auto prefab = std::make_shared<eng::Template>();
    // Set straight into the game data, with no portrait clicked, to see that the way into the
    // fight keeps the choice it finds.
    GlobalGameData::of(w()).Player1Prefab = prefab;
    cs->CoinError->setActive(true);
    for (auto a : {INPUTACTION::JUMP, INPUTACTION::PUNCH, INPUTACTION::DEFEND})
        InputManager::CombatInputEvent(w(), a);
    EXPECT_FALSE(cs->CoinError->activeSelf());
    EXPECT_TRUE(GlobalGameData::of(w()).gamestarted);
    auto& scenes = eng::SceneManager::of(w());
    // Read before the wait, while the load is still pending, so the difference counts this load
    // alone.
    uint64_t before = scenes.activations();
    seconds(0.6);
    frames(1);
    EXPECT_EQ(activeScene(), "1");
    EXPECT_EQ(scenes.activations(), before + 1) << "one load for three presses";
    EXPECT_EQ(GlobalGameData::of(w()).Player1Prefab, prefab);
}

// With no level named, Continue leaves a trace and no scene is loaded. The wait is the same 0.6 s
// after which the scene has changed in the test above, so a load would have shown by then.
TEST_F(CharSelectionTest, NoLevelToLoadStaysAndSaysSo) {
    open();
    CharSelection::loadLevelOnExit(w()).clear();
    cs->OnContinueButtonClick();
    seconds(0.6);
    frames(1);
    EXPECT_TRUE(traces.contains("please define a level to load on character selection screen exit"));
    EXPECT_EQ(activeScene(), "");
}

} // namespace

namespace {

// A locked fighter's card as the screen builds it: its portrait (hidden until bought) with a frame,
// and its lock button with a frame of its own.
class ShopTest : public CharSelectionTest {
protected:
    // Turns the bare card and lock of fighter n, from 2 to 15, into full ones. The id is n - 1,
    // the same as the fighter's display entry. The card and the lock each get a child named
    // \"Border\", since only one of them is visible at a time.
    UICharSelectionPortrait* card(int n) {
        eng::SceneObject* o = screen->find("Wolve" + std::to_string(n));
        auto* p = o->addComponent<UICharSelectionPortrait>();
        p->PlayerPrefab = std::make_shared<eng::Template>();
        p->id = n - 1;
        p->fighterName = "Wolve" + std::to_string(n);
        p->Border = w().createObject("Border", o)->addComponent<eng::Image>();
        p->BorderColorDefault = eng::Color::rgba(0, 0, 0);
        p->BorderColorHighlight = eng::Color::rgba(1, 1, 0);
        w().createObject("Border", screen->find("ButtonWolve" + std::to_string(n)))
            ->addComponent<eng::Image>();
        return p;
    }
    // Needs card(n) first, as the lock's \"Border\" child is made there.
    eng::Color lockFrame(int n) {
        return screen->find("ButtonWolve" + std::to_string(n))
            ->find("Border")
            ->getComponent<eng::Image>()
            ->color;
    }
};

// One frame marks the fighter on show, wherever it is: on a portrait, on a lock during a preview,
// or on the card once bought. A preview also ends the earlier selection, so a fighter is either
// chosen or on offer, not both.
TEST_F(ShopTest, TheFrameFollowsTheFighterOnShowAndABoughtOneIsChosen) {
    UICharSelectionPortrait* three = card(3);
    // A second locked card, to see the frame leave one lock for another.
    card(4);
    open();
    portraits[1]->OnClick();
    store().setInt("totalCoins", 5000);

    // Previewing a locked fighter moves the frame onto its lock, off every other card and lock.
    cs->onUnlockCharacter("Wolve3");
    EXPECT_EQ(lockFrame(3), three->BorderColorHighlight);
    EXPECT_EQ(lockFrame(4), three->BorderColorDefault);
    EXPECT_EQ(portraits[1]->Border->color, portraits[1]->BorderColorDefault);
    EXPECT_FALSE(portraits[1]->Selected);
    // Changing the offer costs nothing. The frame simply moves, and buying applies to the last
    // fighter offered.
    cs->onUnlockCharacter("Wolve4");
    EXPECT_EQ(lockFrame(3), three->BorderColorDefault);
    EXPECT_EQ(lockFrame(4), three->BorderColorHighlight);

    // Bought: chosen at once, framed, on the stand, and FIGHT! is there without another tap.
    cs->onUnlockCharacter("Wolve3");
    // Pays 1500 of the 5000 coins. The frame goes from the lock, now hidden, to the card.
    cs->UnlockButton();
    EXPECT_EQ(store().getString("Wolve3", "not"), "Wolve3");
    EXPECT_TRUE(three->Selected);
    EXPECT_EQ(three->Border->color, three->BorderColorHighlight);
    EXPECT_EQ(lockFrame(3), three->BorderColorDefault);
    EXPECT_EQ(GlobalGameData::of(w()).Player1Prefab, three->PlayerPrefab.loaded());
    EXPECT_EQ(modelShown(), 2);
    EXPECT_TRUE(cs->ContinueButton->activeSelf());
    EXPECT_FALSE(cs->BuyButton->activeSelf());

    // Short of coins nothing is chosen: the offer stays.
    store().setInt("totalCoins", 0);
    cs->onUnlockCharacter("Wolve4");
    cs->UnlockButton();
    EXPECT_FALSE(three->Selected);
    EXPECT_EQ(lockFrame(4), three->BorderColorHighlight);
    EXPECT_TRUE(cs->BuyButton->activeSelf());
    EXPECT_FALSE(cs->ContinueButton->activeSelf());
}

} // namespace

namespace {

// Each locked fighter's card shows a silhouette of its own build and hair, not one for all.
TEST(ShopContent, EveryLockedFighterHasASilhouetteOfItsOwn) {
    std::ifstream in(std::string(FISTLINE_CONTENT_DIR) + "/Resources/UIDead.json");
    // Stops when the file cannot be opened, so a wrong content path is reported as such and not as
    // a parse error.
    ASSERT_TRUE(in);
    const nlohmann::json doc = nlohmann::json::parse(in);
    // Keyed by the lock's name, so two locks of the same name would count as one and fail the size
    // check.
    std::map<std::string, std::string> shapes; // fighter key -> its silhouette's parts, as written
    // A std::function, because the lambda calls itself for the children, and a plain auto variable
    // cannot be used inside its own initializer.
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& o) {
        const std::string name = o.value("name", "");
        // rfind with position 0 tests the beginning of the name and nothing else. The silhouette
        // is looked for among the lock's direct children, and its parts are kept as text; the
        // library sorts object keys, so their order in the file makes no difference.
        if (name.rfind("ButtonWolve", 0) == 0)
            for (const auto& c : o.value("children", nlohmann::json::array()))
                if (c.value("name", "") == "Silhouette")
                    shapes[name] = c.value("children", nlohmann::json()).dump();
        // Goes down through each object, locks included, so the locks are found at any depth.
        for (const auto& c : o.value("children", nlohmann::json::array()))
            visit(c);
    };
    visit(doc);
    // Without this count the comparison below would pass on an empty map. A lock with no
    // silhouette is missing from the map and fails here.
    ASSERT_EQ(shapes.size(), 14u) << "the locks of fighters 2 to 15";
    // Compares each pair once, 14 * 13 / 2 = 91 in all. The text must differ somewhere, so
    // silhouettes that differ in a single number already pass.
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " show the same silhouette";
}

} // namespace
