#include "engine/gui/controls/gui_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/picture_changes.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/gui/controls/gui_label.h"
#include "engine/gui/gui_window_drawer.h"
#include "engine/resources/sprites/base_sprite.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"

namespace Orvo {

namespace {

// A component of 1 or more gives 255, 0 or less 0, else rounded.
uint32_t progressChannel(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

uint32_t progressArgb(const platform::math::Color& c) {
    return progressChannel(c.a) << 24 | progressChannel(c.r) << 16 | progressChannel(c.g) << 8 | progressChannel(c.b);
}

// Whole pixels of a cut; a value far outside any image (a value set far
// above a lowered maximum) stays a finite, representable number.
int32_t progressPixels(float f, int32_t extent) {
    const double n = static_cast<double>(f) * extent;
    if (!std::isfinite(n)) return n > 0 ? extent : 0;
    return static_cast<int32_t>(std::clamp(n, -1.0e9, 1.0e9));
}

// The source rectangle cut to the fraction along the bar's direction;
// false for a kind that draws no cut.
bool progressCut(platform::gfx::Rect& source, float f, GUIProgressBar::BarType type) {
    switch (type) {
    case GUIProgressBar::LEFT_RIGHT: source.right = source.left + progressPixels(f, source.right - source.left); break;
    case GUIProgressBar::RIGHT_LEFT: source.left = source.right - progressPixels(f, source.right - source.left); break;
    case GUIProgressBar::TOP_BOTTOM: source.bottom = source.top + progressPixels(f, source.bottom - source.top); break;
    case GUIProgressBar::BOTTOM_TOP: source.top = source.bottom - progressPixels(f, source.bottom - source.top); break;
    default: return false;
    }
    return true;
}

GUIProgressBar::BarType parseBarType(const std::wstring& word) {
    struct Entry {
        const wchar_t* word;
        GUIProgressBar::BarType type;
    } const words[] = {{L"LEFT_RIGHT", GUIProgressBar::LEFT_RIGHT}, {L"RIGHT_LEFT", GUIProgressBar::RIGHT_LEFT},
                       {L"TOP_BOTTOM", GUIProgressBar::TOP_BOTTOM}, {L"BOTTOM_TOP", GUIProgressBar::BOTTOM_TOP},
                       {L"MODULATE", GUIProgressBar::MODULATE},     {L"ANIMATION", GUIProgressBar::ANIMATION}};
    for (const Entry& e : words)
        if (word == e.word) return e.type;
    return GUIProgressBar::LEFT_RIGHT;
}

}  // namespace

GUIProgressBar::GUIProgressBar(XMLNode& node) : GUIWindow(node) {
    label = new GUILabel(getName() + L"_LABEL");
    progressWindow = new GUIWindow(getName() + L"_PROGRESS");
    label->copyTooltipParams(*this);
    progressWindow->copyTooltipParams(*this);
    applyVorlage(vorlagePre);

    for (GUIWindow* part : {static_cast<GUIWindow*>(label), progressWindow}) {
        GUIDrawOptions& d = part->getDrawOptions();
        d = drawOptions;
        d.releaseAll();
        part->getOptions().usableForLayoutManager = false;
    }
    GUIRectParams& lr = label->getRectParams();
    lr.position = GUIPosParam();
    lr.size = GUIPosParam();
    lr.size.x_rel = lr.size.y_rel = 1.0f;

    options.drawInClientOnly = true;
    options.drawSubWindows = false;

    if (XMLNode* params = node.getChild(L"PROGRESSBAR_PARAMS")) {
        if (const XMLAttribute* a = params->findAttribute(L"MAX_WERT")) maxValue = a->getFloat();
        if (const XMLAttribute* a = params->findAttribute(L"AKT_WERT")) value = a->getFloat();
        if (const XMLAttribute* a = params->findAttribute(L"CUT_TEXTURE")) cutTexture = a->getInt() != 0;
        if (const XMLAttribute* a = params->findAttribute(L"ONLY_1_FINISH_MSG")) onlyOneFinishMsg = a->getInt() != 0;
        if (const XMLAttribute* a = params->findAttribute(L"DRAW_IN_CLIENT_ONLY"))
            options.drawInClientOnly = a->getInt() != 0;
        if (const XMLAttribute* a = params->findAttribute(L"GRANULARITAET")) granularity = a->getFloat();
        if (const XMLAttribute* a = params->findAttribute(L"TYP")) barType = parseBarType(a->getValue());
        if (const XMLNode* textures = params->getChild(L"TEXTURES_2D_PROGRESS"))
            progressWindow->getDrawOptions().readTextures(*textures);
        if (XMLNode* labelParams = params->getChild(L"LABEL_PARAMS")) label->readLabelParams(*labelParams);
    }
    isFinished = value >= maxValue;
    adoptParts();
    setUserId(userId);
    updateBar();
}

GUIProgressBar::GUIProgressBar(const GUIProgressBar& other)
    : GUIWindow(other),
      maxValue(other.maxValue),
      value(other.value),
      cutTexture(other.cutTexture),
      barType(other.barType),
      granularity(other.granularity) {
    label = static_cast<GUILabel*>(other.label->clone());
    progressWindow = other.progressWindow->clone();
    adoptParts();
    setUserId(userId);
    updateBar();
    isFinished = value >= maxValue;
}

GUIProgressBar::~GUIProgressBar() {
    finished.disconnect_all();
    valueChanged.disconnect_all();
}

void GUIProgressBar::adoptParts() {
    for (GUIWindow* part : {static_cast<GUIWindow*>(label), progressWindow}) {
        GUIWindowOptions& o = part->getOptions();
        o.activateParent = true;
        o.inputIgnore = GUIWindowOptions::INPUT_IGNORE_SELF;
        o.moveParent = true;
        part->resetGoals();
    }
    // The bar keeps the references the parts were made with.
    if (!GUIWindow::addChild(label, true, true)) label->release();
    if (!GUIWindow::addChild(progressWindow, true, false)) progressWindow->release();
}

GUIWindow* GUIProgressBar::clone() const { return new GUIProgressBar(*this); }

void GUIProgressBar::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    if (progressWindow) progressWindow->setUserId(id);
    if (label) label->setUserId(id);
}

bool GUIProgressBar::addChild(GUIWindow*, const bool&, const bool&) { return false; }
bool GUIProgressBar::removeChild(GUIWindow*) { return false; }

void GUIProgressBar::removeAllChildren() {
    GUIWindowList kept;
    GUIWindowList content;
    for (GUIWindow* child : childList) (child == label || child == progressWindow ? kept : content).push_back(child);
    childList.assign(content.rbegin(), content.rend());
    GUIWindow::removeAllChildren();
    childList = kept;
}

void GUIProgressBar::copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) {
    GUIWindow::copyFromVorlage(vorlage, mask);
    auto* bar = dynamic_cast<GUIProgressBar*>(vorlage);
    if (!bar || bar == this) return;
    const unsigned m = bar->getVorlageMask() & mask;
    if (m & GUIVorlage::OPTIONS) {
        maxValue = bar->maxValue;
        value = bar->value;
        cutTexture = bar->cutTexture;
        granularity = bar->granularity;
        barType = bar->barType;
        onlyOneFinishMsg = bar->onlyOneFinishMsg;
    }
    if (progressWindow && bar->progressWindow) progressWindow->copyFromVorlage(bar->progressWindow, m);
    if (label && bar->label) label->copyFromVorlage(bar->label, m);
}

bool GUIProgressBar::shouldDrawChild(unsigned, GUIWindow* child) { return !(cutTexture && child == progressWindow); }

float GUIProgressBar::getFraction() const {
    // A maximum of 0 has no fraction; the bar shows full once it is reached.
    float f = maxValue != 0.0f ? value / maxValue : (value >= maxValue ? 1.0f : 0.0f);
    if (granularity > 0.0f) f = std::trunc(f / granularity + 0.5f) * granularity;
    return f;
}

void GUIProgressBar::applyValue(float v) {
    Ref<GUIWindow> hold(this);
    PictureStamp before;
    addFillToPictureStamp(before);
    value = v;
    const float f = getFraction();
    valueChanged.emit(*this, f);
    if (value >= maxValue && !(onlyOneFinishMsg && isFinished)) finished.emit(*this);
    value = std::max(0.0f, std::min(value, maxValue));
    isFinished = value >= maxValue;
    updateBar();
    wakeWhenFillChanged(before);
}

void GUIProgressBar::wakeWhenFillChanged(const PictureStamp& before) {
    // The GUI stamps resting windows only now and then: a fill drawn
    // otherwise wakes the bar, so the change is seen at the next update. A
    // fill that grows by less than a pixel leaves the GUI at rest.
    PictureStamp after;
    addFillToPictureStamp(after);
    if (after.value() != before.value()) wake();
}

void GUIProgressBar::setValue(float v) { applyValue(v); }
void GUIProgressBar::addValue(float d) { applyValue(value + d); }
void GUIProgressBar::setFraction(float f) { applyValue(maxValue * f); }

void GUIProgressBar::setMaxValue(float m) {
    PictureStamp before;
    addFillToPictureStamp(before);
    maxValue = m;
    updateBar();
    wakeWhenFillChanged(before);
}

void GUIProgressBar::updateBar() {
    if (!progressWindow) return;
    const float raw = getFraction();
    const float f = toWholePixels(std::clamp(std::isfinite(raw) ? raw : 0.0f, 0.0f, 1.0f));
    GUIRectParams& r = progressWindow->getRectParams();
    auto place = [&r](float px, float py, float sx, float sy) {
        r.position = GUIPosParam();
        r.size = GUIPosParam();
        r.position.x_rel = px;
        r.position.y_rel = py;
        r.size.x_rel = sx;
        r.size.y_rel = sy;
    };
    switch (barType) {
    case LEFT_RIGHT: place(0, 0, f, 1); break;
    case RIGHT_LEFT: place(1 - f, 0, f, 1); break;
    case TOP_BOTTOM: place(0, 0, 1, f); break;
    case BOTTOM_TOP: place(0, 1 - f, 1, f); break;
    case MODULATE:
        place(0, 0, 1, 1);
        r.size.x_off = r.size.y_off = 1.0f;
        progressWindow->getDrawOptions().alpha = raw;
        break;
    case ANIMATION:
        for (Texture2DAnimation* ani : {drawOptions.aniNormal.get(), drawOptions.aniMark.get()})
            if (ani) ani->setPosition(raw * static_cast<float>(ani->getFrameCount()));
        break;
    }
    progressWindow->calcScreenRect();
}

void GUIProgressBar::drawShape() {
    drawingShape = true;
    drawSelf();
    drawingShape = false;
}

void GUIProgressBar::drawSelf() {
    GUIWindow::drawSelf();
    if (barType == ANIMATION || drawingShape) return;
    if (!cutTexture) {
        progressWindow->draw(screenRect);
        label->draw(screenRect);
        return;
    }
    drawCut();
    label->draw(screenRect);
}

void GUIProgressBar::drawCut() {
    FRect target = progressWindow->getScreenRect();
    if (!drawOptions.drawUseFRect) {
        target.x_min = std::trunc(target.x_min);
        target.x_max = std::trunc(target.x_max);
        target.y_min = std::trunc(target.y_min);
        target.y_max = std::trunc(target.y_max);
    }
    platform::math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    if (drawer) drawer->getColor(color);
    color.a *= static_cast<float>(progressWindow->getAbsoluteAlpha());

    // Read without waking: drawing the bar starts nothing moving, and a woken
    // window has the GUI step and stamp its whole tree at the next update.
    const GUIWindow& shown = *progressWindow;
    if (barType == MODULATE) {
        if (shown.getDrawOptions().modulateColor != color) progressWindow->getDrawOptions().modulateColor = color;
        progressWindow->draw(screenRect);
        return;
    }
    Texture2D* texture = nullptr;
    platform::gfx::Rect source;
    if (!cutSource(texture, source)) return;
    const uint32_t argb = progressArgb(color);
    if (BaseSprite* sprite = getGUISprite())
        sprite->drawTextureInRect(texture, &source, &target, SDP_SCALE, SDP_SCALE, &argb);
}

bool GUIProgressBar::cutSource(Texture2D*& texture, platform::gfx::Rect& source) const {
    const GUIDrawOptions& d = static_cast<const GUIWindow&>(*progressWindow).getDrawOptions();
    texture = nullptr;
    if (d.aniNormal) {
        const AnimationFrame& frame = d.aniNormal->getCurrentFrame();
        texture = frame.texture.get();
        source = frame.source;
    } else if (d.texNormal) {
        texture = d.texNormal.get();
        source = texture->getRect();
    }
    return texture && progressCut(source, toWholePixels(getFraction()), barType);
}

namespace {

// The rectangle lies inside the other, grown by a pixel.
bool progressWithin(const FRect& inner, const FRect& outer) {
    return inner.x_min >= outer.x_min - 1.0f && inner.y_min >= outer.y_min - 1.0f &&
           inner.x_max <= outer.x_max + 1.0f && inner.y_max <= outer.y_max + 1.0f;
}

}  // namespace

float GUIProgressBar::toWholePixels(float f) const {
    float length = 0.0f;
    switch (barType) {
    case LEFT_RIGHT:
    case RIGHT_LEFT: length = screenRect.x_max - screenRect.x_min; break;
    case TOP_BOTTOM:
    case BOTTOM_TOP: length = screenRect.y_max - screenRect.y_min; break;
    default: return f;
    }
    // A full (or overfull, or empty) bar, and one not laid out yet, stay as
    // they are. The small allowance keeps a fraction meant as a whole pixel
    // count (a quarter of 200 pixels) on that pixel despite rounding.
    if (!(f > 0.0f && f < 1.0f) || !(length >= 1.0f)) return f;
    return std::min(f, std::floor(f * length + 1.0e-3f) / length);
}

void GUIProgressBar::addFillToPictureStamp(PictureStamp& stamp) const {
    stamp.add(barType).add(cutTexture);
    if (barType == ANIMATION) {
        // The bar's own animations show the fill; the parts are not drawn.
        for (const Texture2DAnimation* ani : {drawOptions.aniNormal.get(), drawOptions.aniMark.get()})
            stamp.add(ani ? ani->getCurrentFrameIndex() : -1);
        return;
    }
    // The fill as shown (the cut follows it), and the part it is drawn in
    // or with.
    stamp.add(toWholePixels(getFraction()));
    if (progressWindow) progressWindow->addToPictureStamp(stamp);
}

void GUIProgressBar::addToPictureStamp(PictureStamp& stamp) const {
    GUIWindow::addToPictureStamp(stamp);
    // The parts are stamped here, as the bar draws them: the GUI's walk
    // does not descend into a window that draws its children itself.
    if (barType != ANIMATION && label) label->addToPictureStamp(stamp);
    addFillToPictureStamp(stamp);
}

bool GUIProgressBar::drawsInsideRect() const {
    // The bar's own image as a plain window's.
    if (!GUIWindow::paintsOnlyInsideRect()) return false;
    if (barType == ANIMATION || !progressWindow || !label) return true;
    const GUIWindow& part = *progressWindow;
    if (!label->drawsInsideRect() || !progressWithin(label->getScreenRect(), screenRect)) return false;
    if (!progressWithin(part.getScreenRect(), screenRect)) return false;
    // The cut fill is drawn into the part's rectangle; a part drawn as a
    // window has to stay inside its own, and shows no children of its own.
    if (cutTexture && barType != MODULATE) return true;
    return part.paintsOnlyInsideRect() && part.children().empty();
}

}  // namespace Orvo
