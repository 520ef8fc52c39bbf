#pragma once
// The small played table of the move tests, listening to what the god
// powers, the shuffle bonus and the hints tell the rest of the game: cues,
// emitters, statistics counters and the god-power signal, each as one line
// of text in the order they happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/table/tests/table_moves_support.h"

namespace table_powers_test {

using namespace table_moves_test;

class PowersFixture : public TableMovesFixture, public sigslot::has_slots<> {
protected:
    PowersFixture() {
        Kartenmanager& m = manager();
        m.status = GAME_RUNNING;
        m.finished = false;
        m.scorePlus = 1000.0f;
        m.money = 1000.0f;
        TableReactionHooks& hooks = m.styleReactions.hooks;
        hooks.playCue = [this](const std::wstring& cue) { events.push_back(L"cue " + cue); };
        hooks.spawnEmitterAttached = [this](const std::wstring& emitter, KartenObjekt& object) {
            events.push_back(L"emitter " + emitter + L" on " + object.getUserName());
        };
        hooks.spawnEmitterOnPath = [this](const std::wstring& emitter, const platform::math::Vector2& from,
                                          const platform::math::Vector2&, float, int32_t) {
            events.push_back(L"emitter " + emitter + L" at " + std::to_wstring(int(from.x)));
        };
        hooks.addStatistic = [this](const std::wstring& counter, uint32_t n) {
            events.push_back(L"count " + counter + L" " + std::to_wstring(n));
        };
        m.autoCheckEnd = false;  // the small tables here are not meant to end
        m.clickModeUsed.connect(this, &PowersFixture::onClickModeUsed);
    }
    ~PowersFixture() override {
        Kartenmanager& m = manager();
        m.clickModeUsed.disconnect(this);
        m.styleReactions.hooks = TableReactionHooks{};
    }

    void onClickModeUsed(const ClickMode& mode) { events.push_back(L"used " + std::to_wstring(int(mode))); }

    // A card of the manager, named for the emitter lines.
    Karte* put(Kartenstapel* pile, int32_t rank, int32_t suit, bool faceUp, const std::wstring& name) {
        Karte* c = lay(pile, rank, suit, faceUp);
        c->setUserName(name);
        return c;
    }

    // Steps in the table's undo history.
    static size_t undoSteps() { return manager().getStepCount(); }
    // What a game start does once the cards lie: the table settles and is
    // recorded as the first undo step. Forgets what was heard so far.
    void startRecording() {
        manager().saveUndoStep();
        ASSERT_EQ(undoSteps(), 1u);
        events.clear();
    }

    // Every card of the manager lies in exactly one arrangement of one
    // pile, and its pile and pile name are that pile's.
    static void expectEveryCardInOnePlace() {
        for (Karte* c : manager().getCards()) {
            int places = 0;
            for (Kartenstapel* pile : manager().getPiles()) {
                for (Kartenstapel::Anordnung* a : pile->getAnordnungen()) {
                    const auto& list = a->getCards();
                    const auto n = std::count(list.begin(), list.end(), c);
                    places += static_cast<int>(n);
                    if (n == 0) continue;
                    EXPECT_EQ(c->getPile(), pile) << c->getUserName();
                    EXPECT_EQ(c->getLastPileName(), pile->getName()) << c->getUserName();
                }
            }
            EXPECT_EQ(places, 1) << c->getUserName();
        }
    }

    std::vector<std::wstring> events;
};

}  // namespace table_powers_test
