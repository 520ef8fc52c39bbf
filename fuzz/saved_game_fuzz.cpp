// A saved running game (the QUICK_SAVE node of a profile) read onto a table
// dealt from a small variant.
#include "engine/core/config_format.h"
#include "game/table/kartenmanager.h"
#include "game_support.h"

namespace {

// Deals a game from this fixed variant and reads the input onto it as a saved game, so only the
// saved state differs between inputs. The piles ask for 2 + 3 and 4 cards, 9 of the 12. The order
// matters: the variant is read first, the game started next, and the save read last.
constexpr const wchar_t* VARIANT =
    LR"(<V ANZAHL_KARTEN="12" AUTO_CHECK_END="0">
    <STAPEL NAME="A" INIT_KARTEN_VERDECKT="2" INIT_KARTEN_SICHTBAR="3"><ANORDNUNG/></STAPEL>
    <STAPEL NAME="B" INIT_KARTEN_SICHTBAR="4">
        <ANORDNUNG NAME="MAIN" MAX_CARDS="2"> <NEXT> "|MORE|" </NEXT> </ANORDNUNG>
        <ANORDNUNG NAME="MORE" DELTA_VISIBLE="0.3 0"/> </STAPEL>
    <STAPEL NAME="G" IS_ZIELSTAPEL="1"><ANORDNUNG/></STAPEL> </V>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::readTree(data, size, [](Orvo::XMLNode& root) {
        Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();
        Orvo::XMLNode variant;
        Orvo::loadConfigText(variant, VARIANT);
        table.readVariant(variant);
        table.startGame(nullptr, L"7", true, {}, {}, 0.0f);
        // A refused save skips the update, but the table is reset either way.
        if (table.readQuickSave(root)) table.update(0.0, 0.05, {-1.0e6f, -1.0e6f});
        table.reset();
    });
}
