// GUI description files: the root's textures, animations, templates and
// top-level windows; a window built from its WINDOW node; the window factory
// by TYPE; and the templates (VORLAGE_PRE, VORLAGE_POST) with their copy
// masks.

#include <map>

#include "engine/core/config_format.h"
#include "engine/core/xml_node.h"
#include "engine/gui/gui_description.h"
#include "engine/gui/gui_stencil_bits.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_tooltip_param.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"

namespace Orvo {

namespace {

// The map is built on the first call, so a type may be registered before anything else has touched
// the factory. Returning a reference lets registration and lookup work on the same map.
std::map<std::wstring, GUIWindowFactory>& windowTypes() {
    // The controls of the engine; tests and games may add their own.
    static std::map<std::wstring, GUIWindowFactory> types = engineControlTypes();
    return types;
}

GUIWindow* makePlainWindow(XMLNode& node) { return new GUIWindow(node); }

TextureSizeLimits guiTextureLimits() { return TextureSizeLimits(0, 0xFFFFFFFFu, true, true); }

}  // namespace

// The last registration of a word wins, so a game can replace one of the engine's own controls.
// Once a word is removed, createWindow builds a plain window for it, even if the word was a
// built-in one.
void registerGUIWindowType(const std::wstring& type, GUIWindowFactory factory) {
    if (factory)
        windowTypes()[type] = factory;
    else
        windowTypes().erase(type);
}

// ---- the window from its node ----

GUIWindow::GUIWindow(XMLNode& node) : NamedObject(node) {
    // Without a template or a MAX_SIZE node the limit is the full parent extent. This has to come
    // before the template copy below, which may replace it. A MAX_SIZE node replaces the whole
    // value, since reading one zeroes all six terms first.
    maxSize.x_rel = 1.0f;
    maxSize.y_rel = 1.0f;

    // The parts this window hands out when it serves as a template; copyFromVorlage combines them
    // with the mask of the window that asks.
    if (const XMLAttribute* a = node.findAttribute(L"IS_VORLAGE_FOR"))
        vorlageMask = parseVorlageMask(splitAtBlanks(a->getValue()));
    // Runs before WINDOW_PARAMS is read, so values in the window's own node override what the
    // template gave.
    if (const XMLAttribute* a = node.findAttribute(L"VORLAGE_PRE")) {
        vorlagePre.readFrom(a->getValue());
        // The plain window's copy: a control's own part does not exist yet.
        if (GUISystem* gui = GUISystem::peekInstance())
            if (GUIWindow* vorlage = gui->findVorlage(vorlagePre.name))
                GUIWindow::copyFromVorlage(vorlage, static_cast<unsigned>(vorlagePre.mask));
    }
    // Only stored here. applyVorlagePost applies it once the tree is built, so its parts override
    // the window's own values.
    if (const XMLAttribute* a = node.findAttribute(L"VORLAGE_POST")) vorlagePost.readFrom(a->getValue());
    const XMLAttribute* userIdAttribute = node.findAttribute(L"USER_ID");
    userId = userIdAttribute ? userIdAttribute->getValue().str() : getName();

    if (const XMLNode* drawerNode = node.getChild(L"DRAWER"))
        setDrawer(createWindowDrawer(*drawerNode));
    else
        makePlainDrawer();

    if (XMLNode* params = node.getChild(L"WINDOW_PARAMS")) {
        if (const XMLNode* n = params->getChild(L"MIN_SIZE")) minSize.readConfig(*n);
        if (const XMLNode* n = params->getChild(L"MAX_SIZE")) maxSize.readConfig(*n);
        GUIAnimationsGoal read;
        // The read starts from the live rectangle, draw options and options, which may already
        // hold template values. Keys the node leaves out therefore keep them instead of falling
        // back to defaults.
        read.readConfig(*params, &rectParams, &drawOptions, &options);
        setStartAndCurrentGoal(read);
        applyGoal(currentGoal);
        for (const auto& child : params->children) {
            if (child->name == L"ANIMATION_GOAL") {
                auto* goal = new GUIAnimationsGoal();
                // No live parts are passed, so a named goal starts from default values and not
                // from the window's current ones.
                goal->readConfig(*child);
                goals.push_back(goal);
                // A goal named DEFAULT takes effect at once and replaces the start goal just read
                // from WINDOW_PARAMS. With several of them the last one counts.
                if (goal->name == L"DEFAULT") {
                    setStartAndCurrentGoal(*goal);
                    applyGoal(currentGoal);
                }
            } else if (child->name == L"TOOLTIP") {
                auto* set = new GUITooltipParam(*child);
                set->setOwner(this);
                tooltipParams.push_back(set);
            } else if (child->name == L"GUI_MOVER") {
                movers.push_back(createWindowMover(*child));
            }
        }
        // Must follow the loop, because the goal it names is found among those the loop has just
        // collected.
        if (const XMLAttribute* a = params->findAttribute(L"ANIMATION_GOAL")) setGoal(a->getValue());
    }

    for (const auto& child : node.children) {
        if (child->name != L"WINDOW") continue;
        // createWindow may run this constructor again for the child, so the whole subtree is built
        // depth first, in the order of the nodes.
        GUIWindow* window = GUISystem::getInstance()->createWindow(*child);
        // A child that addChild refuses has no parent to hold it, so the reference from its
        // creation is given up here.
        if (window && !addChild(window, true, true)) window->release();
    }
}

// ---- templates ----

void GUIWindow::applyVorlagePost() {
    wake();
    // The window takes its own template first, then its children take theirs, so the tree is
    // worked from the top down.
    if (vorlagePost.isSet()) applyVorlage(vorlagePost);
    // The loop runs over a copy, so a change to childList during the recursion cannot invalidate
    // the iteration.
    const GUIWindowList children = childList;
    for (GUIWindow* child : children) child->applyVorlagePost();
}

void GUIWindow::applyVorlage(const GUIVorlageRef& ref) {
    wake();
    GUISystem* gui = GUISystem::peekInstance();
    // If there is no GUI system or no template of that name, the window stays as it is.
    if (GUIWindow* vorlage = gui ? gui->findVorlage(ref.name) : nullptr)
        copyFromVorlage(vorlage, static_cast<unsigned>(ref.mask));
}

void GUIWindow::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    wake();
    // A window must not copy from itself: the ANIMATION_GOALS branch deletes the goal list before
    // it reads the template's.
    if (!vorlage || vorlage == this) return;
    // A part is copied only if the template offers it and the caller asks for it. An offer of
    // POSITION and SIZE (1 | 2 = 3) and a request for SIZE and COLORS (2 | 16 = 18) leave 3 & 18 =
    // 2, so just the size is taken.
    const uint32_t bits = vorlage->vorlageMask & mask;
    const GUIDrawOptions& from = vorlage->drawOptions;
    GUIDrawOptions& to = drawOptions;

    if (bits & GUIVorlage::POSITION) rectParams.position = vorlage->rectParams.position;
    // The limits travel with the size, so a size from the template is not clamped by limits meant
    // for another one.
    if (bits & GUIVorlage::SIZE) {
        rectParams.size = vorlage->rectParams.size;
        minSize = vorlage->minSize;
        maxSize = vorlage->maxSize;
    }
    // The front and shape textures are replaced even when the template's slot is empty, which
    // clears the window's own texture there.
    if (bits & GUIVorlage::TEXTURES) {
        to.texNormal = from.texNormal;
        to.texPress = from.texPress;
        to.texMark = from.texMark;
        to.texPressMark = from.texPressMark;
        to.texDisable = from.texDisable;
        to.texShape = from.texShape;
        to.frontRect = from.frontRect;
        to.drawTypeX = from.drawTypeX;
        to.drawTypeY = from.drawTypeY;
        to.shapeDrawTypeX = from.shapeDrawTypeX;
        to.shapeDrawTypeY = from.shapeDrawTypeY;
        to.crossblend = from.crossblend;
        to.playAniOnFocus = from.playAniOnFocus;
        // Each window runs its own frames.
        to.aniNormal = from.aniNormal ? Ref<Texture2DAnimation>::adopt(from.aniNormal->clone()) : nullptr;
        to.aniMark = from.aniMark ? Ref<Texture2DAnimation>::adopt(from.aniMark->clone()) : nullptr;
        // Background and foreground are taken only where the template has one. Otherwise the
        // window keeps its own texture together with the source rectangle and draw types that
        // belong to it.
        if (from.texBackground) {
            to.texBackground = from.texBackground;
            to.backRect = from.backRect;
            to.backDrawTypeX = from.backDrawTypeX;
            to.backDrawTypeY = from.backDrawTypeY;
        }
        if (from.texForeground) {
            to.texForeground = from.texForeground;
            to.foreRect = from.foreRect;
            to.foreDrawTypeX = from.foreDrawTypeX;
            to.foreDrawTypeY = from.foreDrawTypeY;
        }
    }
    // The blend times go into the goals as well as the live options, because
    // interpolateDrawOptions mixes them from the goals and would otherwise bring the old times
    // back.
    if (bits & GUIVorlage::TIMES) {
        auto copyTimes = [&from](GUIDrawOptions& d) {
            d.activeBlend = from.activeBlend;
            d.inactiveBlend = from.inactiveBlend;
        };
        copyTimes(to);
        copyTimes(keepStartGoal().drawOptions);
        for (GUIAnimationsGoal* goal : goals) copyTimes(goal->drawOptions);
    }
    // Takes draw types without their textures. Unlike the TEXTURES branch, it copies the
    // background types even if the template has no background.
    if (bits & GUIVorlage::DRAWTYPES) {
        to.drawTypeX = from.drawTypeX;
        to.drawTypeY = from.drawTypeY;
        to.shapeDrawTypeX = from.shapeDrawTypeX;
        to.shapeDrawTypeY = from.shapeDrawTypeY;
        to.backDrawTypeX = from.backDrawTypeX;
        to.backDrawTypeY = from.backDrawTypeY;
    }
    if (bits & GUIVorlage::COLORS) {
        to.alpha = from.alpha;
        to.modulateColor = from.modulateColor;
    }
    // The assignment gives this window a new layout manager of the template's kind, so the two
    // windows never own the same one.
    if (bits & GUIVorlage::OPTIONS) {
        options = vorlage->options;
        copyTooltipSetsFrom(*vorlage);
    }
    // The window owns its goals through plain pointers, so the old ones are deleted before the
    // list is refilled with copies. Nothing is applied here: the live rectangle and options stay
    // as the branches above left them.
    if (bits & GUIVorlage::ANIMATION_GOALS) {
        for (GUIAnimationsGoal* goal : goals) delete goal;
        goals.clear();
        for (const GUIAnimationsGoal* goal : vorlage->goals) goals.push_back(new GUIAnimationsGoal(*goal));
        startGoal = vorlage->startGoal ? std::make_unique<GUIAnimationsGoal>(*vorlage->startGoal) : nullptr;
        currentGoal = vorlage->currentGoal;
    }
}

// ---- the GUI system's side ----

GUIWindow* GUISystem::createWindow(XMLNode& node) {
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    // The lookup is exact, including upper and lower case, and a word that is not found gives a
    // plain window instead of an error.
    const auto found = windowTypes().find(type ? type->getValue().str() : L"");
    return found != windowTypes().end() ? found->second(node) : makePlainWindow(node);
}

// The order of the steps matters: textures, then the animations that use them, then templates,
// then windows, whose constructors look templates up by name.
void GUISystem::load(XMLNode& root) {
    TextureManager* textures = D3DInterface::getInstance().getTextureManager();
    if (XMLNode* files = root.getChild(L"TEXTURE_2DFILES")) {
        for (const auto& child : files->children) {
            if (child->name != L"TEXTURE_2D_FILE") continue;
            const XMLAttribute* name = child->findAttribute(L"FILENAME");
            XMLNode description;
            // A file that cannot be loaded is skipped and the remaining ones are still read.
            if (loadConfig(description, name ? name->getValue().str() : L"", CONFIG_SOURCE_FILE) && textures)
                textures->loadTextures(description, guiTextureLimits());
        }
    }
    // Textures before animations: an animation finds the textures of its
    // frames when it is read.
    for (const auto& child : root.children) {
        const XMLAttribute* file = child->findAttribute(L"FILE");
        if (child->name != L"TEXTURES" || !file) continue;
        XMLNode description;
        loadConfig(description, file->getValue(), CONFIG_SOURCE_FILE);
        if (textures) textures->loadTextures(description, guiTextureLimits());
    }
    for (const auto& child : root.children) {
        const XMLAttribute* file = child->findAttribute(L"FILE");
        if (child->name != L"ANIMATION" || !file) continue;
        XMLNode description;
        loadConfig(description, file->getValue(), CONFIG_SOURCE_FILE);
        // Animations go to the global texture manager, not the device's, so they are loaded even
        // when the device has none.
        TextureManager::getInstance()->loadAnimations(description);
    }
    if (XMLNode* vorlagenNode = root.getChild(L"VORLAGEN")) {
        for (const auto& child : vorlagenNode->children) {
            if (child->name != L"WINDOW") continue;
            // The Ref gives up the creation reference at the end of each pass, so the template
            // lives on only through a reference held by the template list.
            Ref<GUIWindow> window = Ref<GUIWindow>::adopt(createWindow(*child));
            if (!window) continue;
            // The post template is applied before the window joins the list. A template can
            // therefore build only on templates that stand earlier in VORLAGEN.
            window->applyVorlagePost();
            addVorlage(window.get());
        }
    }
    for (const auto& child : root.children) {
        if (child->name != L"WINDOW") continue;
        Ref<GUIWindow> window = Ref<GUIWindow>::adopt(createWindow(*child));
        if (!window) continue;
        addTopLevelWindow(window.get());
        // Comes before calcScreenRect, since the post template may still change the position and
        // size that the screen rectangle is worked out from.
        window->applyVorlagePost();
        window->calcScreenRect();
    }
    // Without the attribute the setting stays as it was before this load.
    if (const XMLAttribute* quality = root.findAttribute(L"USE_QUALITY_STENCIL"))
        setGuiQualityStencil(quality->getInt() != 0);
    // Has to wait until every window is built and its templates are applied, because the OPTIONS
    // part of a template also brings tooltip sets.
    rebuildTooltips();
    // addTopLevelWindow keeps the list stably sorted by EBENE.
}

}  // namespace Orvo
