#pragma once
// How profiles reach the catalogue without depending on it: the catalogue
// manager fills these when it starts. An unset function means there is no
// catalogue; the profile code then keeps the stored nodes as they were read,
// so nothing of the player's is dropped.
#include <functional>

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

struct ProfilCatalogueLink {
    // A PROFILE_DATA node: its VARIANT_DATA children into the variants.
    std::function<void(Orvo::XMLNode& node)> readVariantData;
    // An empty PROFILE_DATA node to fill from the variants.
    std::function<void(Orvo::XMLNode& node)> writeVariantData;
    // The HIGHSCORES node of the profile file.
    std::function<void(Orvo::XMLNode& node)> readHighscores;
    // An empty HIGHSCORES node to fill.
    std::function<void(Orvo::XMLNode& node)> writeHighscores;
};

// The process-wide link; tests start with an empty one.
ProfilCatalogueLink& profilCatalogueLink();

}  // namespace Solitaire
