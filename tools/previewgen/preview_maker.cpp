/*
 * Turns each variant of the catalogue into a small opaque PNG: the variant is selected, its rules
 * are loaded and a game is dealt, then the table is drawn, read back, shrunk and written. The
 * catalogue manager and the table are process-wide singletons, so variants are handled strictly
 * one after another and the table is reset at the end. A variant that fails adds a line to the
 * problems and the loop goes on. One picture of the bare background follows when the catalogue had
 * any variant.
 */
#include "tools/previewgen/preview_maker.h"

#include <algorithm>
#include <cwctype>
#include <memory>

#include "engine/core/xml_node.h"
#include "engine/resources/textures/render_to_texture.h"
#include "game/progress/catalogue/sol_catalogue.h"
#include "game/progress/catalogue/solitaire_manager.h"
#include "game/table/kartenmanager.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/table_renderer.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

namespace previewgen {

namespace {

// The table is drawn at the size its layouts are made for.
constexpr uint32_t PREVIEW_TABLE_WIDTH = 1024;
constexpr uint32_t PREVIEW_TABLE_HEIGHT = 768;

// The table drawn with the flags into the renderer's target, read back;
// empty when the device cannot give it.
std::vector<uint32_t> previewDrawTable(Solitaire::SolitaireRenderer& renderer, platform::gfx::Device& device,
                                       int32_t flags) {
    std::vector<uint32_t> pixels;
    renderer.setRenderFlags(flags);
    Orvo::RenderToTexture* target = renderer.getRenderTarget();
    if (!target || !*target->getSurface()) return pixels;
    if (device.readPixels(**target->getSurface(), pixels) != 0) pixels.clear();
    // shrinkPixels and previewWrite count on a full table, so a buffer of any other size is
    // treated like a failed read.
    if (pixels.size() != size_t(PREVIEW_TABLE_WIDTH) * PREVIEW_TABLE_HEIGHT) pixels.clear();
    return pixels;
}

// Scaled down and written; a problem line when it fails.
bool previewWrite(const std::vector<uint32_t>& table, const std::filesystem::path& path,
                  const PreviewSettings& settings, std::string& problem) {
    const std::vector<uint32_t> small =
        shrinkPixels(table, PREVIEW_TABLE_WIDTH, PREVIEW_TABLE_HEIGHT, settings.width, settings.height);
    // Previews are opaque pictures: the table's own alpha is no cut-out.
    std::vector<uint32_t> opaque(small.size());
    // Sets the top byte and keeps the colour: 0x40102030 becomes 0xFF102030.
    std::transform(small.begin(), small.end(), opaque.begin(), [](uint32_t p) { return p | 0xFF000000u; });
    std::error_code error;
    // The error is not looked at here: if the folder could not be made, writePng fails and reports
    // the path.
    std::filesystem::create_directories(path.parent_path(), error);
    if (!platform::gfx::writePng(path.string(), settings.width, settings.height, opaque)) {
        problem = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

// Rebuilds the catalogue's path below folder, component by component and in lower case:
// "Data\Level\A.PNG" becomes data/level/a.png there. An empty result means the name is refused.
std::filesystem::path previewOutputPath(const std::filesystem::path& folder, const std::wstring& previewFile) {
    if (previewFile.empty()) return {};
    // Absolute paths and drives point outside the folder.
    if (previewFile.front() == L'\\' || previewFile.front() == L'/') return {};
    if (previewFile.size() > 1 && previewFile[1] == L':') return {};
    std::filesystem::path out = folder;
    std::wstring part;
    bool any = false;
    // Closes the component gathered so far. Empty ones, from doubled separators, and "." are
    // skipped; ".." refuses the whole path, even where it would not leave the folder.
    const auto take = [&]() -> bool {
        if (part.empty() || part == L".") {
            part.clear();
            return true;
        }
        if (part == L"..") return false;
        out /= std::filesystem::path(part);
        any = true;
        part.clear();
        return true;
    };
    for (wchar_t c : previewFile) {
        if (c == L'\\' || c == L'/') {
            if (!take()) return {};
        } else {
            part += wchar_t(std::towlower(wint_t(c)));
        }
    }
    if (part.empty()) return {};  // a folder, not a file
    // The last component has no separator after it, so it is taken here; a name made only of "."
    // leaves any false and is refused.
    if (!take() || !any) return {};
    return out;
}

// Averages blocks of source pixels, each channel on its own. Block edges come from integer
// division, so neighbouring blocks meet without gap or overlap when shrinking: 5 columns to 2
// gives columns 0-1 and 2-4.
std::vector<uint32_t> shrinkPixels(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                   uint32_t outWidth, uint32_t outHeight) {
    std::vector<uint32_t> out(size_t(outWidth) * outHeight, 0u);
    // Unusable input still gives a picture of the requested size, all zero, so callers must rule
    // out an empty table beforehand.
    if (width == 0 || height == 0 || argb.size() < size_t(width) * height) return out;
    for (uint32_t oy = 0; oy < outHeight; ++oy) {
        const uint32_t y0 = uint32_t(uint64_t(oy) * height / outHeight);
        // Keeps at least one row per block when the output is taller than the source: from 2 rows
        // to 4, the first block would otherwise run from 0 to 0.
        const uint32_t y1 = std::max(y0 + 1, uint32_t(uint64_t(oy + 1) * height / outHeight));
        for (uint32_t ox = 0; ox < outWidth; ++ox) {
            const uint32_t x0 = uint32_t(uint64_t(ox) * width / outWidth);
            const uint32_t x1 = std::max(x0 + 1, uint32_t(uint64_t(ox + 1) * width / outWidth));
            uint64_t sum[4] = {0, 0, 0, 0};
            uint64_t count = 0;
            for (uint32_t y = y0; y < std::min(y1, height); ++y) {
                for (uint32_t x = x0; x < std::min(x1, width); ++x) {
                    const uint32_t p = argb[size_t(y) * width + x];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    ++count;
                }
            }
            uint32_t pixel = 0;
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4
            // = 2.
            for (int c = 0; c < 4; ++c)
                pixel |= uint32_t((sum[c] + count / 2) / std::max<uint64_t>(count, 1)) << (8 * c);
            out[size_t(oy) * outWidth + ox] = pixel;
        }
    }
    return out;
}

PreviewResult makeVariantPreviews(Orvo::XMLNode& catalogue, Orvo::BaseSprite& sprite, platform::gfx::Device& device,
                                  const std::filesystem::path& folder, const PreviewSettings& settings) {
    PreviewResult result;
    Solitaire::SolitaireManager& catalogueManager = Solitaire::SolitaireManager::getInstance();
    catalogueManager.loadCatalogue(catalogue);

    Solitaire::SolitaireCamera camera(0.0f, 1.0f);
    camera.setView(platform::math::Vector2(0.0f, 0.0f), 1.0f);
    Solitaire::SolitaireRenderer renderer(&sprite, &camera);
    renderer.setRect(platform::gfx::Rect{0, 0, int32_t(PREVIEW_TABLE_WIDTH), int32_t(PREVIEW_TABLE_HEIGHT)}, true);
    if (!renderer.getRenderTarget()) {
        result.problems.push_back("no render target for the table");
        return result;
    }
    const int32_t flags = Solitaire::RENDER_BACKGROUND | Solitaire::RENDER_PILES | Solitaire::RENDER_CARDS;
    Solitaire::Kartenmanager& table = *Solitaire::Kartenmanager::getInstance();

    bool anyVariant = false;
    for (const auto& categorie : catalogueManager.getCategories()) {
        for (const auto& game : categorie->games) {
            for (const auto& variant : game->variants) {
                anyVariant = true;
                const std::string label =
                    Orvo::toNarrow(categorie->getName() + L"/" + game->getName() + L"/" + variant->getName());
                const std::filesystem::path path = previewOutputPath(folder, variant->previewFile);
                if (path.empty()) {
                    result.problems.push_back(label + ": preview path \"" + Orvo::toNarrow(variant->previewFile) +
                                              "\" is no file below the data folder");
                    continue;
                }
                // Selection goes by names, so the result is compared with this very variant;
                // without that, a duplicate would get the picture of another entry under its own
                // path.
                if (!catalogueManager.selectVariant(categorie->getName(), game->getName(), variant->getName()) ||
                    catalogueManager.getCurrentVariant() != variant.get()) {
                    result.problems.push_back(label + ": an earlier entry of the same names hides it");
                    continue;
                }
                if (!catalogueManager.loadVariant()) {
                    result.problems.push_back(label + ": cannot read its rules file \"" +
                                              Orvo::toNarrow(variant->file) + "\"");
                    continue;
                }
                table.startGame(&camera, settings.gameNumber, true, {}, {}, 0.0f);
                // The camera was handed to startGame, so the view is set again to take every
                // picture from the same position and zoom.
                camera.setView(platform::math::Vector2(0.0f, 0.0f), 1.0f);
                const std::vector<uint32_t> pixels = previewDrawTable(renderer, device, flags);
                std::string problem;
                if (pixels.empty()) {
                    result.problems.push_back(label + ": the table could not be read back");
                } else if (previewWrite(pixels, path, settings, problem)) {
                    result.written.push_back(path);
                } else {
                    result.problems.push_back(label + ": " + problem);
                }
                // Reached whether or not the picture was written, so each started game is ended
                // before the next one; the skips above leave before a game starts.
                catalogueManager.endGame(false);
            }
        }
    }
    // The camera is local to this function while the table lives on, so the table must not keep a
    // pointer to it.
    table.camera = nullptr;
    table.reset();

    if (anyVariant) {
        const std::vector<uint32_t> empty = previewDrawTable(renderer, device, Solitaire::RENDER_BACKGROUND);
        const std::filesystem::path path = folder / "preview.png";
        std::string problem;
        if (!empty.empty() && previewWrite(empty, path, settings, problem)) {
            result.written.push_back(path);
        } else {
            // previewWrite fills problem whenever it fails, so an empty one means the table was
            // never read back.
            result.problems.push_back("preview.png: " +
                                      (problem.empty() ? "the table could not be read back" : problem));
        }
    }
    return result;
}

}  // namespace previewgen
