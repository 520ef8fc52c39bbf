// The table's per-frame upkeep besides the clock: hover marks and tooltips
// (with the acceptance texts while a run is dragged), the camera's allowed
// area and the piles kept at a place of the view.
#include <algorithm>

#include "engine/resources/sprites/frect.h"
#include "game/table/cards/card_look.h"
#include "game/table/cards/karte.h"
#include "game/table/kartenmanager.h"
#include "game/table/piles/kartenstapel.h"
#include "game/table/render/render_list.h"
#include "game/table/render/solitaire_camera.h"
#include "game/table/style/kartenset.h"
#include "game/table/style/style.h"
#include "game/table/style/style_manager.h"
#include "platform/os/clock.h"

namespace Solitaire {

namespace {

// Hover marks and tooltips refresh at most this often, and not this soon
// after a press or release.
constexpr uint32_t HOVER_IDLE_MS = 100;

PickRecord hoverProbe(SolitaireCamera* camera, const platform::math::Vector2& point) {
    PickRecord probe;
    probe.camera = camera;
    probe.rect = Orvo::FRect(point.x, point.y, point.x + 1.0f, point.y + 1.0f);
    probe.pointPick = true;
    return probe;
}

// The card's pile lays out again; a card without a pile brings the cards
// linked above it back to their places on it.
void hoverRelayoutOwnPile(Karte& card) {
    const Style* style = StyleManager::getInstance().getStyle();
    const float speed = style ? style->arrangeSpeed : 1.0f;
    if (Kartenstapel* pile = card.getPile())
        pile->relayout(&speed, nullptr);
    else
        card.relayoutLinked(speed);
}

// The card that carried the hover lift comes down.
void hoverDropLift(Kartenmanager& table) {
    Karte* lifted = table.hoverLiftedCard;
    if (!lifted) return;
    table.hoverLiftedCard = nullptr;
    lifted->setMouseState(SELECT_NONE, MOUSE_STATE_FOREVER);
    hoverRelayoutOwnPile(*lifted);
}

void hoverShowTooltip(Kartenmanager& table, KartenObjekt& object, const std::wstring& text) {
    table.tooltipObject = &object;
    table.tooltipText = text;
    table.tooltipChanged.emit(text, true);
}

void hoverHideTooltip(Kartenmanager& table) {
    if (!table.tooltipObject && table.tooltipText.empty()) return;
    table.tooltipObject = nullptr;
    table.tooltipText.clear();
    table.tooltipChanged.emit(std::wstring(), false);
}

// The pointer without a dragged run: the mark of the card under it, the
// hover lift and the tooltip.
void hoverWithoutDrag(Kartenmanager& table, const platform::math::Vector2& pointer) {
    table.clearHover();
    Karte* card = nullptr;
    Kartenstapel* pile = nullptr;
    table.pickDropTarget(hoverProbe(table.camera, pointer), card, pile, {});

    // The lift follows the pointer: a card it leaves for empty table or a
    // face-down card comes down again.
    if (card != table.hoverLiftedCard) {
        if (card && card->isFaceUp()) {
            Kartenstapel* own = card->getPile();
            const int32_t mark = own && own->canPickUp(card) ? table.getHintMark(card) : SELECT_NOT_MOVEABLE;
            card->setMouseState(mark, MOUSE_STATE_FOREVER);
            hoverDropLift(table);
            hoverRelayoutOwnPile(*card);
            table.hoverLiftedCard = card;
        } else {
            hoverDropLift(table);
        }
    }

    KartenObjekt* object = card ? static_cast<KartenObjekt*>(card) : static_cast<KartenObjekt*>(pile);
    if (!object) {
        hoverHideTooltip(table);
        return;
    }
    if (object == table.tooltipObject && !object->isTooltipDirty()) return;
    std::wstring text;
    object->getTooltipText(text, true, true, true);
    hoverShowTooltip(table, *object, text);
}

// The tooltip of the object a run is dragged over, with the text that says
// whether it takes the run.
void hoverDragTooltip(Kartenmanager& table, KartenObjekt& object, bool accepted) {
    if (&object == table.tooltipObject && !object.isTooltipDirty()) return;
    std::wstring text;
    object.getTooltipText(text, true, true, true);
    const bool severalCards = table.dragRun.size() > 1;
    const wchar_t* key = accepted ? (severalCards ? L"WIRD_AKZEPTIERT_STAPEL" : L"WIRD_AKZEPTIERT_KARTE")
                                  : (severalCards ? L"WIRD_NICHTAKZEPTIERT_STAPEL" : L"WIRD_NICHTAKZEPTIERT_KARTE");
    text += card_look::text(key);
    hoverShowTooltip(table, object, text);
}

// The pointer with a dragged run: the tooltip and the accept or refuse mark
// of the pile aimed at.
void hoverWithDrag(Kartenmanager& table, const platform::math::Vector2& pointer) {
    Karte* card = nullptr;
    Kartenstapel* pile = nullptr;
    table.pickDropTarget(hoverProbe(table.camera, pointer), card, pile, table.dragRun);
    if (!pile) {
        hoverHideTooltip(table);
        table.clearHover();
        return;
    }

    const bool accepted = pile->accepts(table.dragRun, card);
    if (card) {
        if (pile == table.dragCard->getPile())
            hoverHideTooltip(table);
        else
            hoverDragTooltip(table, *card, accepted);
    } else {
        hoverDragTooltip(table, *pile, accepted);
    }

    if (pile == table.hoverPile && card == table.hoverCard) return;
    table.clearHover();
    table.hoverPile = pile;
    Karte* marked = card;
    if (!marked) {
        const std::vector<Karte*> free = pile->getFreeCards();
        if (!free.empty()) marked = free.front();
    }
    table.hoverCard = marked;
    const int32_t mark = pile == table.dragSource || accepted ? SELECT_ACCEPT : SELECT_NACCEPT;
    if (marked)
        marked->setMouseState(mark, MOUSE_STATE_FOREVER);
    else
        pile->setMouseState(mark, MOUSE_STATE_FOREVER);
}

// Left, top, right, bottom of the table bounds, each side moved out by its
// EXTRA_SPACE share of the table's width or height.
std::array<float, 4> hoverWidenedBounds(const Kartenmanager& table) {
    std::array<float, 4> b{};
    table.getTableBounds(b);  // min x, max x, min y, max y
    const float w = b[1] - b[0], h = b[3] - b[2];
    const std::array<float, 4>& extra = table.extraSpace;
    return {b[0] - extra[0] * w, b[2] - extra[1] * h, b[1] + extra[2] * w, b[3] + extra[3] * h};
}

}  // namespace

void Kartenmanager::updateHover(const Vec2& pointer) {
    const uint32_t now = platform::os::tickCount();
    if (now - lastInputTick <= HOVER_IDLE_MS) return;
    if (dragCard)
        hoverWithDrag(*this, pointer);
    else
        hoverWithoutDrag(*this, pointer);
    lastInputTick = platform::os::tickCount();
}

bool Kartenmanager::fitCardsToView(bool deal) {
    StyleManager& styles = StyleManager::getInstance();
    const Kartenset* set = styles.getKartenset();
    if (!camera || !set || (!deal && status != GAME_RUNNING)) return false;
    const float width = set->getCardWidth();
    const float largest = set->getMaxSize().x * styles.getScreenScale() * styles.getTableFitScale();
    std::array<float, 4> b{};
    getTableBounds(b);
    const float w = (b[1] - b[0]) * (1.0f + extraSpace[0] + extraSpace[2]);
    const float h = (b[3] - b[2]) * (1.0f + extraSpace[1] + extraSpace[3]);
    const platform::gfx::Rect& view = camera->getViewRect();
    const auto viewWidth = float(view.width()), viewHeight = float(view.height());
    if (!(width > 0.0f && largest > 0.0f && w > 0.0f && h > 0.0f && viewWidth > 0.0f && viewHeight > 0.0f))
        return false;
    // Everything on the table scales with the card size: the places are in
    // card sizes, and so are the fans.
    float wanted = width * std::min(viewWidth / w, viewHeight / h) * std::min(width / largest, 1.0f);
    if (!std::isfinite(wanted)) return false;
    if (deal) {
        dealtCardWidth = wanted;
        styles.chooseKartensetForWidth(wanted);
    } else {
        if (dealtCardWidth > 0.0f) wanted = std::min(wanted, dealtCardWidth);
    }
    const Kartenset* chosen = styles.getKartenset();
    const float now = chosen ? chosen->getCardWidth() : 0.0f;
    if (!(now > 0.0f) || std::fabs(wanted - now) <= now * 0.01f) return false;
    styles.setTableFitScale(styles.getTableFitScale() * wanted / now);
    return true;
}

void Kartenmanager::updateCameraLayout() {
    if (!camera) return;
    if (refitCamera) {
        // A new deal: the cards are sized to the view, which shows the whole
        // table.
        if (fitCardsToView(true)) tableRect = hoverWidenedBounds(*this);
        camera->setArea(tableRect[0], tableRect[1], tableRect[2], tableRect[3]);
        camera->setBounded(true);
        camera->fitArea(Vec2(tableRect[0], tableRect[1]), Vec2(tableRect[2], tableRect[3]), 0.0f, true);
        refitCamera = false;
    }
    if (layoutChanged) {
        // Not while a run is held: the cards would change size in the hand.
        const bool resized = !dragCard && fitCardsToView(false);
        tableRect = hoverWidenedBounds(*this);
        camera->setArea(tableRect[0], tableRect[1], tableRect[2], tableRect[3]);
        updateCameraArea();
        if (resized) camera->fitArea(Vec2(tableRect[0], tableRect[1]), Vec2(tableRect[2], tableRect[3]), 1.0f, true);
        layoutChanged = false;
    }
}

void Kartenmanager::updateCameraArea() {
    if (!camera) return;
    std::array<float, 4> area = newBorderCalc ? hoverWidenedBounds(*this) : tableRect;
    area[0] = std::min(area[0], tableRect[0]);
    area[1] = std::min(area[1], tableRect[1]);
    area[2] = std::max(area[2], tableRect[2]);
    area[3] = std::max(area[3], tableRect[3]);
    if (area != camera->getArea()) camera->setArea(area[0], area[1], area[2], area[3]);
}

void Kartenmanager::placeViewFixedPiles() {
    if (!camera) return;
    const StyleManager& styles = StyleManager::getInstance();
    const Kartenset* set = styles.getKartenset();
    const float screenFactor = styles.getViewScreenScale();
    for (const StapelPos& entry : dynamicPiles) {
        Kartenstapel* pile = findPile(entry.name);
        if (!pile) continue;
        float scale = entry.scale;
        if (entry.isEndSize && set) {
            const float minimum = set->getMinSize().x, maximum = set->getMaxSize().x;
            const float current = set->getCardWidth();
            // A card set without a size keeps the plain SCALE.
            if (current > 0.0f) scale = ((maximum - minimum) * entry.scale + minimum) / current * screenFactor;
        }
        pile->setScale(scale);
        Orvo::FRect rect;
        pile->getScreenRect(rect, nullptr);
        Vec2 place = camera->relativeToView(entry.positionRel, false);
        place.y -= rect.getHeight() * 0.5f;
        pile->setPosition(place);
        pile->renderIndex = entry.renderIndex;
    }
}

}  // namespace Solitaire
