// Reading and copying tutorial pages, and their point pairs.

#include "engine/gui/tutorial/tutorial_page.h"

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/tutorial/tutorial_manager.h"
#include "engine/resources/animations/texture_2d_animation.h"

namespace Orvo {

using namespace tutorialread;

namespace {

// A missing attribute leaves the target alone, which is what lets a value copied from a template
// survive.
void tutReadText(const XMLNode& node, const wchar_t* key, std::wstring& target) {
    if (const XMLAttribute* a = node.findAttribute(key)) target = a->getValue();
}

}  // namespace

// The template is copied first and the node read over it: a page without TEXT_LABEL keeps the
// template's label, one with it replaces the label. A VORLAGE name the manager does not know
// leaves the defaults in place, without a message.
TutorialPage::TutorialPage(XMLNode& node, TutorialStrip* ownerStrip) : NamedObject(node), owner(ownerStrip) {
    if (const XMLAttribute* vorlage = node.findAttribute(L"VORLAGE")) {
        if (TutorialPage* tmpl = TutorialManager::getInstance()->findPageVorlage(vorlage->getValue())) copyFrom(*tmpl);
    }
    readPage(node);
}

TutorialPage::TutorialPage(const TutorialPage& vorlage, TutorialStrip* ownerStrip)
    : NamedObject(vorlage), owner(ownerStrip) {
    copyFrom(vorlage);
}

TutorialPage::~TutorialPage() {
    pairs.clear();
    animation.reset();
    textRequested.disconnect_all();
}

// Settings are replaced as a whole but pairs are appended, so this expects a page without pairs,
// as both constructors provide. Points are copied rather than shared, so moving a point of one
// page leaves the template and its other copies unchanged.
void TutorialPage::copyFrom(const TutorialPage& vorlage) {
    s = vorlage.s;
    for (const TutPointPair& pair : vorlage.pairs) {
        pairs.push_back(
            {Ref<TutPoint>::adopt(new TutPoint(*pair.start)), Ref<TutPoint>::adopt(new TutPoint(*pair.goal))});
    }
    animation.reset();
    if (vorlage.animation) {
        animation = Ref<Texture2DAnimation>::adopt(vorlage.animation->clone());
        if (animation) animation->play();
    }
    textRect = vorlage.textRect;
}

// Single values overwrite what the template gave, while goals and point pairs add to it. If the
// template has goal A and the node names B, the list is A, B, and placement mode 0, which takes
// the first goal, still uses A.
void TutorialPage::readPage(XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"ANIMGOAL"))
        s.placementGoals.push_back({a->getValue(), {TutorialAnimGoal::ALL_CELLS}});
    readDouble(node, L"BLENDSPEED", s.blendSpeed);
    readDouble(node, L"MAX_TIME_SHOWN", s.maxTimeShown);
    tutReadText(node, L"GUIWINDOW", s.guiWindow);
    if (const XMLAttribute* a = node.findAttribute(L"TEXT_ID")) {
        s.textId = a->getValue();
        s.useTextId = true;
    }
    // Read after TEXT_ID so that TEXT wins when a node has both; USE_TEXTID comes last and can
    // overrule either. Both strings stay stored whichever is chosen.
    if (const XMLAttribute* a = node.findAttribute(L"TEXT")) {
        s.text = a->getValue();
        s.useTextId = false;
    }
    readAttributeFlag(node, L"USE_TEXTID", s.useTextId);
    tutReadText(node, L"TEXT_LABEL", s.textLabel);
    // TEXTUR counts only on a node without ANIMATION.
    if (const XMLAttribute* a = node.findAttribute(L"ANIMATION"))
        s.animation = a->getValue();
    else
        tutReadText(node, L"TEXTUR", s.texture);
    tutReadText(node, L"ANIM_WINDOW", s.animWindow);
    tutReadText(node, L"DARKEN_TEX", s.darkenTex);
    readFloat(node, L"DARKEN_VALUE", s.darkenValue);
    readAttributeFlag(node, L"DARKEN", s.darken);
    tutReadText(node, L"PFEIL", s.pfeil);
    readFloat(node, L"PFEIL_SIZE", s.pfeilSize);
    if (const XMLAttribute* a = node.findAttribute(L"CONSTANT_CHECK"))
        s.constantCheck = static_cast<int16_t>(a->getInt());
    if (const XMLAttribute* a = node.findAttribute(L"PFEIL_DRAW_TYPE")) {
        const std::vector<std::wstring> words = splitAtBlanks(a->getValue());
        // One word sets both axes and a second replaces the vertical one; a blank value changes
        // neither.
        if (!words.empty()) s.pfeilDrawTypeX = s.pfeilDrawTypeY = parseSpriteDrawMode(words[0]);
        if (words.size() >= 2) s.pfeilDrawTypeY = parseSpriteDrawMode(words[1]);
    }
    readAttributeFlag(node, L"IN_HG", s.inHg);
    readPointPairs(node);
    if (XMLNode* goals = node.getChild(L"ANIMGOALS")) readAnimGoals(*goals);
    if (XMLNode* move = node.getChild(L"MOVE_PFEIL")) readMovePfeil(*move);
    readBlends(node.getChild(L"BLEND_ON_SHOW"), s.showBlends);
    readBlends(node.getChild(L"BLEND_ON_HIDE"), s.hideBlends);
}

// Only complete pairs are stored. copyFrom, findPoint and the arrow drawing rely on this and
// dereference both ends without a check.
void TutorialPage::readPointPairs(XMLNode& node) {
    for (const auto& child : node.children) {
        if (child->name != L"TUT_POINTS") continue;
        XMLNode* start = child->getChild(L"START");
        XMLNode* goal = child->getChild(L"GOAL");
        // Placement and arrows need both ends; half a pair would only ever
        // be skipped later.
        if (!start || !goal) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Tutorials: TUT_POINTS of page \"" + getName() + L"\" without " + (start ? L"GOAL" : L"START") +
                           L" skipped (" + child->describeSource() + L")\n");
            continue;
        }
        pairs.push_back({Ref<TutPoint>::adopt(new TutPoint(*start)), Ref<TutPoint>::adopt(new TutPoint(*goal))});
    }
}

void TutorialPage::readAnimGoals(XMLNode& node) {
    for (const auto& child : node.children) {
        if (child->name != L"ANIMGOAL") continue;
        TutorialAnimGoal goal;
        if (const XMLAttribute* a = child->findAttribute(L"GOALNAME")) goal.name = a->getValue();
        // Each value is a cell mask written in binary digits: "101" becomes 5. A goal without
        // values gets ALL_CELLS below, so a goal read here has at least one mask.
        for (uint32_t i = 0; i < child->getValueCount(); ++i) goal.masks.push_back(child->getValue(i)->getUIntBase(2));
        if (goal.masks.empty()) goal.masks.push_back(TutorialAnimGoal::ALL_CELLS);
        s.placementGoals.push_back(std::move(goal));
    }
    if (const XMLAttribute* a = node.findAttribute(L"AUSWEICHEN")) s.placementMode = a->getInt();
    // Read second, so MODE wins over AUSWEICHEN: with AUSWEICHEN 1 and MODE 2 the placement mode
    // is 2.
    if (const XMLAttribute* a = node.findAttribute(L"MODE")) s.placementMode = a->getInt();
    readPair(node, L"EXTRA_SIZE_OFF", s.extraSizeOff);
    readPair(node, L"EXTRA_SIZE_REL", s.extraSizeRel);
    tutReadText(node, L"ANIM_GOAL_TO_CHANGE", s.animGoalToChange);
}

void TutorialPage::readMovePfeil(XMLNode& node) {
    readAttributeFlag(node, L"MOVE_PFEIL", s.movePfeil);
    readFloat(node, L"SPEED", s.moveSpeed);
    readFloat(node, L"MAX_MOVE_REL", s.maxMoveRel);
    readFloat(node, L"MAX_MOVE_ABS", s.maxMoveAbs);
    readAttributeFlag(node, L"WOBBLE", s.wobble);
    readFloat(node, L"WOBBLE_SPEED", s.wobbleSpeed);
    // Values in file order: length (peak and rest), length at rest,
    // thickness (peak and rest), thickness at rest.
    const std::vector<float> v = readFloats(node, L"WOBBLE_FAKTOR");
    float* f = s.wobbleFaktor;
    // Each later value refines what an earlier one set, so the order of these lines matters. From
    // factors of 1, "2" gives f = {2, 1, 2, 1}, "2 1.5 3" gives {2, 3, 1.5, 3}, and a fourth value
    // 0.5 changes only f[3].
    if (v.size() >= 1) f[0] = f[2] = v[0];
    if (v.size() >= 2) f[2] = v[1];
    if (v.size() >= 3) f[1] = f[3] = v[2];
    if (v.size() >= 4) f[3] = v[3];
}

void TutorialPage::addPointPair(TutPoint* start, TutPoint* goal) {
    // Keeps the rule that a stored pair has both ends; half a pair is dropped silently here.
    if (!start || !goal) return;
    pairs.push_back({Ref<TutPoint>(start), Ref<TutPoint>(goal)});
}

// Releases the page's references, so a pointer got from findPoint may dangle afterwards unless the
// caller holds its own.
void TutorialPage::clearPointPairs() { pairs.clear(); }

// An earlier pair's goal beats a later pair's start: if pair 0 ends at "a" and pair 1 starts at
// "a", the goal of pair 0 is returned.
TutPoint* TutorialPage::findPoint(const std::wstring& name) const {
    for (const TutPointPair& pair : pairs) {
        if (pair.start->getName() == name) return pair.start.get();
        if (pair.goal->getName() == name) return pair.goal.get();
    }
    return nullptr;
}

}  // namespace Orvo
