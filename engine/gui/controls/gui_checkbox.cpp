/*
 * Implements two switches: a button that keeps a checked state and fades between two looks, and a
 * box that pairs such a button with a caption. A press ends in setChecked, which stores the state,
 * starts the animation, emits checkedChanged and then unchecks the listed peers. From then on
 * update moves checkTime towards the end that fits the state, and drawSelf turns checkTime into
 * the opacity of each image. Peers are raw pointers, so each link also follows the peer's
 * destroyed signal. Group names become peers only in applyVorlagePost, when the named windows can
 * be looked up.
 */
#include "engine/gui/controls/gui_checkbox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_button.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/runtime/input/mouse_state.h"

namespace Orvo {

namespace {

// The side of the check box on which the button sits; the caption gets the remaining space.
enum class BoxSide { LEFT, RIGHT, TOP, BOTTOM };

// The match is exact and case-sensitive. LEFT, a misspelt word and an empty value all give LEFT.
BoxSide parseBoxSide(const std::wstring& word) {
    if (word == L"RIGHT") return BoxSide::RIGHT;
    if (word == L"TOP") return BoxSide::TOP;
    if (word == L"BOTTOM") return BoxSide::BOTTOM;
    return BoxSide::LEFT;
}

// The box takes a strip of s (plus p pixels) along its side over the whole
// other extent; the caption fills the rest.
void placeBox(GUIRectParams& r, BoxSide side, float s, float p) {
    // True when the box is a strip at the left or right, so that s and p measure width; otherwise
    // they measure height.
    const bool across = side == BoxSide::LEFT || side == BoxSide::RIGHT;
    r.position.x_rel = side == BoxSide::RIGHT ? 1.0f - s : 0.0f;
    r.position.y_rel = side == BoxSide::BOTTOM ? 1.0f - s : 0.0f;
    r.position.x_off = side == BoxSide::RIGHT ? -p : 0.0f;
    r.position.y_off = side == BoxSide::BOTTOM ? -p : 0.0f;
    r.size.x_rel = across ? s : 1.0f;
    r.size.y_rel = across ? 1.0f : s;
    r.size.x_off = across ? p : 0.0f;
    r.size.y_off = across ? 0.0f : p;
}

// Complement of placeBox: both need the same side, s and p, or the parts overlap or leave a gap.
// With LEFT, s = 0.25, p = 4 and a width of 200, the box is 54 wide, and the caption starts at 54
// and is 146 wide.
void placeCaption(GUIRectParams& r, BoxSide side, float s, float p) {
    const bool across = side == BoxSide::LEFT || side == BoxSide::RIGHT;
    r.position.x_rel = side == BoxSide::LEFT ? s : 0.0f;
    r.position.y_rel = side == BoxSide::TOP ? s : 0.0f;
    r.position.x_off = side == BoxSide::LEFT ? p : 0.0f;
    r.position.y_off = side == BoxSide::TOP ? p : 0.0f;
    r.size.x_rel = across ? 1.0f - s : 1.0f;
    r.size.y_rel = across ? 1.0f : 1.0f - s;
    r.size.x_off = across ? -p : 0.0f;
    r.size.y_off = across ? 0.0f : -p;
}

// A missing attribute leaves target as it was, so defaults and values taken from a vorlage
// survive. Any value other than 0 counts as true.
void readBoxFlag(const XMLNode& node, const wchar_t* key, bool& target) {
    int32_t value = 0;
    if (readAttribute(node, key, value)) target = value != 0;
}

// Reads through a float, so the double carries float precision only. On failure target keeps its
// value and the result is false.
bool readBoxDouble(const XMLNode& node, const wchar_t* key, double& target) {
    float value = 0.0f;
    if (!readAttribute(node, key, value)) return false;
    target = value;
    return true;
}

// Appends without clearing, so names already in the list stay. A missing GROUP_NAMES node adds
// nothing.
void readBoxGroupNames(const XMLNode& params, std::vector<std::wstring>& out) {
    if (const XMLNode* names = params.getChild(L"GROUP_NAMES"))
        for (const auto& value : names->values) out.push_back(value->getValue());
}

}  // namespace

// ---- checkbox button ----

GUICheckboxButton::GUICheckboxButton(XMLNode& node) : GUIWindow(node) {
    // Runs before the node's own attributes are read, so that those written in the node win.
    reapplyVorlagePre(*this);
    if (XMLNode* params = node.getChild(L"CHECKBOX_BUTTON_PARAMS")) {
        readBoxFlag(*params, L"ENABLED", checked);
        readBoxDouble(*params, L"ENABLE_TIMER", enableTimer);
        readAttribute(*params, L"ONE_WAY_CLICK", oneWayClick);
        readBoxFlag(*params, L"DRAW_ENABLED_FULL", drawEnabledFull);
        readBoxGroupNames(*params, groupNames);
    }
    // A new button fades from the opposite look into its own state.
    checkTime = checked ? 0.0 : enableTimer;
}

// The member defaults apply: unchecked, with checkTime and enableTimer both 1.0, so the button
// starts by fading out of the checked look.
GUICheckboxButton::GUICheckboxButton(const std::wstring& name) : GUIWindow(name) {}

// Copies the state and the fade position, so a clone taken in mid-fade goes on from there. Group
// names, peers and checkedChanged listeners are not copied; the clone starts outside any group.
GUICheckboxButton::GUICheckboxButton(const GUICheckboxButton& other)
    : GUIWindow(other),
      oneWayClick(other.oneWayClick),
      drawEnabledFull(other.drawEnabledFull),
      checked(other.checked),
      checkTime(other.checkTime),
      enableTimer(other.enableTimer) {}

// Peers keep raw pointers, so this button must leave their lists before it is gone. The first loop
// covers peers that both sides list; a button that lists this one without being listed back relies
// on its connection to destroyed. The second loop stops this button from following its peers.
GUICheckboxButton::~GUICheckboxButton() {
    for (GUICheckboxButton* peer : groupPeers) {
        peer->removePeer(this);
        destroyed.disconnect(peer);
    }
    for (GUICheckboxButton* peer : groupPeers) peer->destroyed.disconnect(this);
    groupPeers.clear();
}

GUIWindow* GUICheckboxButton::clone() const { return new GUICheckboxButton(*this); }

// Removes one entry, the last that matches. The base of a reverse iterator points one element past
// it, hence the extra step: in a list A, B, C the iterator found for B has its base at C, and the
// next one has its base at B, which is what erase needs.
void GUICheckboxButton::removePeer(GUICheckboxButton* peer) {
    const auto last = std::find(groupPeers.rbegin(), groupPeers.rend(), peer);
    if (last == groupPeers.rend()) return;
    groupPeers.erase(std::next(last).base());
    // Still listed (a name given twice): keep following its end.
    if (std::find(groupPeers.begin(), groupPeers.end(), peer) == groupPeers.end()) peer->destroyed.disconnect(this);
}

// The link is one-way: checking this button unchecks the peer, but the reverse needs a second call
// on the peer. Skipping duplicates also keeps it to one destroyed connection per peer.
void GUICheckboxButton::addGroupPeer(GUICheckboxButton* peer) {
    if (!peer || std::find(groupPeers.begin(), groupPeers.end(), peer) != groupPeers.end()) return;
    peer->destroyed.connect(this, &GUICheckboxButton::onPeerDestroyed);
    groupPeers.push_back(peer);
}

// Finds the peer by address alone and does not cast object down, since its derived part may
// already be gone.
void GUICheckboxButton::onPeerDestroyed(NamedObject* object) {
    for (GUICheckboxButton* peer : groupPeers)
        if (peer == object) {
            // The erase invalidates the iterators of this loop, so the function must leave right
            // after it.
            removePeer(peer);
            return;
        }
}

// The sign of the speed gives the direction. Taking the absolute value first makes repeated calls
// harmless: a speed of -2 becomes 2 going forward and -2 going back, whatever the last direction
// was.
void GUICheckboxButton::playCheckedAnimation(bool forward) {
    Texture2DAnimation* ani = drawOptions.aniNormal.get();
    if (!ani || !drawOptions.playAniOnFocus) return;
    const float speed = std::fabs(ani->getSpeed());
    ani->setSpeed(forward ? speed : -speed);
    ani->play();
}

// The animation restarts even when the state stays the same, but the signal and the group are
// touched only on a real change. Listeners run before the peers are unchecked, so they may still
// see another button of the group checked. The recursion is one level deep, because a peer set to
// false returns before its own peer loop.
void GUICheckboxButton::setChecked(bool on) {
    wake();
    const bool was = checked;
    checked = on;
    playCheckedAnimation(on);
    if (was == on) return;
    // A listener may drop the last outside reference; this one keeps the object alive for the peer
    // loop below.
    Ref<GUIWindow> hold(this);
    checkedChanged.emit(*this);
    if (!on) return;
    // A listener may change the group; walk a copy.
    const std::vector<GUICheckboxButton*> peers = groupPeers;
    // Each copied pointer is looked up in the live list before use, because a listener may have
    // removed or destroyed that peer in the meantime.
    for (GUICheckboxButton* peer : peers)
        if (std::find(groupPeers.begin(), groupPeers.end(), peer) != groupPeers.end()) peer->setChecked(false);
}

// The state changes on the press itself, not on release. An ignoring button does nothing more, and
// one that hands input to its parent leaves its own state alone.
void GUICheckboxButton::leftButtonDown(MouseState& state) {
    wake();
    if (options.inputIgnore != 0) return;
    if (options.inputToParent && parent) {
        parent->leftButtonDown(state);
        return;
    }
    // Zero toggles, a positive value can only check and a negative one can only clear. With 1, a
    // press on a checked button leaves it checked, as a radio button needs.
    if (oneWayClick == 0)
        setChecked(!checked);
    else
        setChecked(oneWayClick > 0);
    inputState.pressCounting = true;
    inputState.pressTime = 0.0;
}

// The fade moves by dt in either direction, so a change in mid-fade turns back from the current
// point without a jump. Checked at 0.9 with a timer of 1.0 and dt 0.25, it reaches 1.15 and is cut
// to 1.0. The negated test also turns a NaN into 0, and a negative timer ends at 0.
void GUICheckboxButton::update(double dt) {
    GUIWindow::update(dt);
    checkTime += checked ? dt : -dt;
    if (checkTime > enableTimer) checkTime = enableTimer;
    if (!(checkTime > 0.0)) checkTime = 0.0;
}

void GUICheckboxButton::drawSelf() {
    BaseSprite* sprite = getGUISprite();
    if (!sprite) return;
    const GUIDrawOptions& d = drawOptions;
    const double a = getAbsoluteAlpha();
    const double h = inputState.hoverBlend;
    // A zero timer shows the state at once.
    const double r = enableTimer > 0.0 ? checkTime / enableTimer : (checked ? 1.0 : 0.0);
    // c is the opacity of the checked images and u that of the unchecked ones. With a = 1,
    // checkTime 0.5 and a timer of 2, r is 0.25 and u is 0.75; c is 0.25, or 1 when
    // drawEnabledFull keeps the checked image solid throughout.
    const double c = drawEnabledFull ? a : a * r;
    const double u = a * (1.0 - r);
    const auto white = [](double alpha) {
        return colorToArgb(platform::math::Color(1.0f, 1.0f, 1.0f, static_cast<float>(alpha)));
    };
    const FRect rect = screenRect;
    const SpriteDrawParams params(rect, 0.0f, platform::math::Vector2(0.0f, 0.0f), 1);
    // An animation takes precedence over the texture, and the source rectangle applies to the
    // texture only.
    const auto layer = [&](Texture2DAnimation* ani, Texture2D* tex, const GUISourceRect& src, uint32_t mx,
                           uint32_t my) {
        const uint32_t argb = white(a);
        if (ani)
            ani->draw(*sprite, params, mx, my, argb);
        else if (tex)
            sprite->drawTexture(tex, src.inUse ? &src.rect : nullptr, &params, mx, my, &argb);
    };
    const auto whole = [&](Texture2D* tex, double alpha) {
        if (!tex) return;
        const uint32_t argb = white(alpha);
        sprite->drawTexture(tex, nullptr, &params, d.drawTypeX, d.drawTypeY, &argb);
    };

    layer(d.aniForeground.get(), d.texForeground.get(), d.foreRect, d.foreDrawTypeX, d.foreDrawTypeY);
    // An animation replaces the cross-fade altogether; the check state then shows through the
    // direction set in playCheckedAnimation.
    if (d.aniNormal) {
        if (a != 0.0) d.aniNormal->draw(*sprite, params, d.drawTypeX, d.drawTypeY, white(a));
    } else {
        whole(d.texPress.get(), c);
        whole(d.texNormal.get(), u);
        // The hover images follow the same fade, scaled by the hover blend: h = 0.5 and c = 1 give
        // 0.5.
        whole(d.texPressMark.get(), h * c);
        whole(d.texMark.get(), h * u);
    }
    layer(d.aniBackground.get(), d.texBackground.get(), d.backRect, d.backDrawTypeX, d.backDrawTypeY);
}

bool GUICheckboxButton::isStill() const {
    // The check blends towards its end: the timer when checked, else zero.
    const double end = checked ? std::max(enableTimer, 0.0) : 0.0;
    // The exact comparison works because update assigns the limits themselves when it clamps.
    return GUIWindow::isStill() && checkTime == end;
}

void GUICheckboxButton::drawShape() { drawSelf(); }

// Children are refused without touching their reference, so it stays with the caller even when
// adoptReference is set.
bool GUICheckboxButton::addChild(GUIWindow*, const bool&, const bool&) { return false; }

bool GUICheckboxButton::removeChild(GUIWindow*) { return false; }

// A name that finds no window, or a window of another type, gives null, which addGroupPeer skips.
// A repeated call adds no peer twice.
void GUICheckboxButton::applyVorlagePost() {
    GUIWindow::applyVorlagePost();
    if (GUISystem* gui = GUISystem::peekInstance())
        for (const std::wstring& name : groupNames)
            addGroupPeer(dynamic_cast<GUICheckboxButton*>(gui->findWindow(name)));
    // Disconnecting first keeps a repeated call from stacking a second onMouseLeft slot.
    mouseEntered.disconnect(this);
    mouseLeft.disconnect(this);
    mouseLeft.connect(this, &GUICheckboxButton::onMouseLeft);
}

// Leaving a checked button plays its animation forward again, towards the checked look.
void GUICheckboxButton::onMouseLeft(GUIWindow&) {
    if (checked) playCheckedAnimation(true);
}

// A field group is copied only if both the vorlage's own mask and the given mask allow it. The
// state is assigned directly, not through setChecked, so no signal is emitted and no peer is
// unchecked.
void GUICheckboxButton::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* other = dynamic_cast<GUICheckboxButton*>(vorlage);
    if (!other) return;
    const uint32_t m = other->getVorlageMask() & mask;
    if (m & GUIVorlage::TIMES) {
        checkTime = other->checkTime;
        enableTimer = other->enableTimer;
    }
    if (m & GUIVorlage::OPTIONS) {
        checked = other->checked;
        oneWayClick = other->oneWayClick;
        drawEnabledFull = other->drawEnabledFull;
    }
}

void GUICheckboxButton::readButtonParams(XMLNode& params) {
    bool on = false;
    int32_t value = 0;
    if (readAttribute(params, L"ENABLED", value)) {
        on = value != 0;
        // Unlike the XML constructor, this goes through setChecked, so the animation and the
        // signal take part.
        setChecked(on);
    }
    readBoxDouble(params, L"ENABLE_TIMER", enableTimer);
    readAttribute(params, L"ONE_WAY_CLICK", oneWayClick);
    readBoxFlag(params, L"DRAW_ENABLED_FULL", drawEnabledFull);
}

// ---- check box ----

GUICheckbox::GUICheckbox(XMLNode& node) : GUIWindow(node) {
    // Both parts must exist before reapplyVorlagePre, as copyFromVorlage passes values on only to
    // parts that are there.
    label = new GUILabel(getName() + L"_LABEL");
    button = new GUICheckboxButton(getName() + L"_BUTTON");
    label->copyTooltipParams(*this);
    button->copyTooltipParams(*this);
    reapplyVorlagePre(*this);
    for (GUIWindow* part : {static_cast<GUIWindow*>(button), static_cast<GUIWindow*>(label)}) {
        part->getDrawOptions() = drawOptions;
        part->getDrawOptions().releaseAll();
    }
    // The caption lets presses through to the check box, which can pass them to the button.
    label->getOptions().inputIgnore = 1;
    button->getOptions().moveParent = true;
    if (XMLNode* params = node.getChild(L"CHECKBOX_PARAMS")) readCheckboxParams(*params);
    label->resetGoals();
    button->resetGoals();
    // The base version is called by name because this class's addChild refuses everything. The
    // child list takes over the reference from new.
    GUIWindow::addChild(label, true);
    GUIWindow::addChild(button, true);
    // The id was set in the base before the parts existed; setting it again hands it on to them.
    setUserId(userId);
}

// The part pointers must lead to this object's own clones, never to the children of other.
GUICheckbox::GUICheckbox(const GUICheckbox& other) : GUIWindow(other), sendToBox(other.sendToBox) {
    label = static_cast<GUILabel*>(other.label->clone());
    button = static_cast<GUICheckboxButton*>(other.button->clone());
    GUIWindow::addChild(label, true);
    GUIWindow::addChild(button, true);
    setUserId(userId);
}

// The order matters: CHECKBOX_SIZE gives s first, then REL in the button's node may replace it and
// OFF sets p, and only then is the caption placed with the final values. Each part is placed only
// if its own node is present.
void GUICheckbox::readCheckboxParams(XMLNode& params) {
    BoxSide side = BoxSide::LEFT;
    if (const XMLAttribute* a = params.findAttribute(L"CHECKBOX_LOC")) side = parseBoxSide(a->getValue());
    float s = 0.25f;
    float p = 0.0f;
    readAttribute(params, L"CHECKBOX_SIZE", s);
    readBoxFlag(params, L"SEND_TO_BOX", sendToBox);
    if (XMLNode* boxParams = params.getChild(L"CHECKBOX_BUTTON_PARAMS")) {
        button->readButtonParams(*boxParams);
        if (const XMLNode* size = boxParams->getChild(L"CHECKBOX_SIZE")) {
            if (const XMLAttribute* off = size->findAttribute(L"OFF")) parseRatio(off->getValue(), p);
            if (const XMLAttribute* rel = size->findAttribute(L"REL")) parseRatio(rel->getValue(), s);
        }
        readBoxGroupNames(*boxParams, button->groupNames);
        if (const XMLNode* n = boxParams->getChild(L"MIN_SIZE")) button->getMinSize().readConfig(*n);
        if (const XMLNode* n = boxParams->getChild(L"MAX_SIZE")) button->getMaxSize().readConfig(*n);
        placeBox(button->getRectParams(), side, s, p);
        if (const XMLNode* n = boxParams->getChild(L"TEXTURES_2D")) button->getDrawOptions().readTextures(*n);
    }
    if (XMLNode* labelParams = params.getChild(L"LABEL_PARAMS")) {
        label->readLabelParams(*labelParams);
        placeCaption(label->getRectParams(), side, s, p);
        if (const XMLNode* n = labelParams->getChild(L"TEXTURES_2D")) label->getDrawOptions().readTextures(*n);
    }
}

GUIWindow* GUICheckbox::clone() const { return new GUICheckbox(*this); }

void GUICheckbox::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    if (label) label->setUserId(id);
    if (button) button->setUserId(id);
}

// The button's handler is called directly, so its own input options and click mode still decide
// what happens.
void GUICheckbox::leftButtonDown(MouseState& state) {
    if (button && sendToBox)
        button->leftButtonDown(state);
    else
        GUIWindow::leftButtonDown(state);
}

bool GUICheckbox::addChild(GUIWindow*, const bool&, const bool&) { return false; }

bool GUICheckbox::removeChild(GUIWindow*) { return false; }

void GUICheckbox::removeAllChildren() { removeChildrenExcept(*this, childList, {label, button}); }

void GUICheckbox::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* other = dynamic_cast<GUICheckbox*>(vorlage);
    if (!other) return;
    const uint32_t m = other->getVorlageMask() & mask;
    // Position and size are always added to the mask passed on, because the split between box and
    // caption lives in the parts' rectangles.
    if (label && other->label) label->copyFromVorlage(other->label, m | GUIVorlage::POSITION | GUIVorlage::SIZE);
    if (button && other->button) button->copyFromVorlage(other->button, m | GUIVorlage::POSITION | GUIVorlage::SIZE);
    if (m & GUIVorlage::OPTIONS) sendToBox = other->sendToBox;
}

// The check state alters the picture, so it must alter the stamp as well.
void GUICheckboxButton::addToPictureStamp(PictureStamp& stamp) const {
    GUIWindow::addToPictureStamp(stamp);
    stamp.add(checked);
}

}  // namespace Orvo
