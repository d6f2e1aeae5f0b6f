// Class-wide state that the game keeps on purpose starts clean with every session.
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/core/health_system.h"
#include "game/input/input_manager.h"
#include "game/level/audio_player.h"
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Fistline;

TEST(SessionReset, ClassWideGameStateStartsCleanInANewSession) {
    auto first = std::make_unique<eng::World>();
    eng::SceneObject* ui = first->createObject("UI");
    ui->addComponent<UIManager>();
    first->createObject("Audio")->addComponent<AudioPlayer>();
    int healthCalls = 0, moves = 0, actions = 0;
    eng::Subscription health =
        HealthSystem::onHealthChange.subscribe([&](float, eng::SceneObject*) { ++healthCalls; });
    eng::Subscription move = InputManager::onInputEvent.subscribe([&](eng::Vec2) { ++moves; });
    eng::Subscription act = InputManager::onCombatInputEvent.subscribe([&](INPUTACTION) { ++actions; });
    InputManager::OnDefendButtonPress(true);
    ASSERT_TRUE(UIManager::instance);
    ASSERT_TRUE(GlobalAudioPlayer::audioPlayer);

    // A second session starts while the first still runs: it sees none of the first's state.
    eng::World second;
    EXPECT_FALSE(UIManager::instance);
    EXPECT_FALSE(GlobalAudioPlayer::audioPlayer);
    EXPECT_FALSE(InputManager::isDefendKeyDown());
    EXPECT_FALSE(health.active());
    EXPECT_FALSE(move.active());
    EXPECT_FALSE(act.active());
    HealthSystem::onHealthChange.raise(0.5f, nullptr);
    InputManager::InputEvent({1, 0});
    InputManager::CombatInputEvent(INPUTACTION::PUNCH);
    EXPECT_EQ(healthCalls + moves + actions, 0);

    // What the new session sets up is its own.
    second.createObject("UI")->addComponent<UIManager>();
    EXPECT_EQ(&UIManager::instance->object().world()->context(), &second.context());
}

} // namespace
