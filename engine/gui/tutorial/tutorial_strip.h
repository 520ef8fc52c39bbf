#pragma once

// A tutorial strip: pages shown one after the other, and the windows and
// blends that go on and off with the strip.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/named_object.h"
#include "engine/core/ref.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_point.h"

namespace Orvo {

class XMLNode;

class TutorialStrip : public NamedObject {
public:
    static constexpr int32_t NO_PAGE = -1;

    // STRIP or STRIP_VORLAGE; a VORLAGE names a strip template of the
    // manager, whose pages come first.
    explicit TutorialStrip(XMLNode& node);
    // The template's settings, and a copy of each of its pages owned by the
    // new strip.
    TutorialStrip(const TutorialStrip& vorlage);
    TutorialStrip& operator=(const TutorialStrip&) = delete;
    ~TutorialStrip() override;

    // Appends the page; the strip takes over the caller's reference.
    void addPage(TutorialPage* page);

    // Shows the first page and switches the strip's windows on.
    void start();
    // Hides the current page and shows the next; past the last page the
    // strip's windows go off.
    void nextPage();
    // Hides the current page and switches the strip's windows off.
    void stop();
    // The current index, as unsigned, is not below the page count (also
    // after stop).
    bool isFinished() const;

    // The page shown, or null.
    TutorialPage* getCurrentPage() const;
    // How many strips of the process show a page now: with none, the
    // tutorials' update has nothing to step.
    static size_t countShowingAPage();
    int32_t getCurrentPageIndex() const { return currentPage; }
    const std::vector<Ref<TutorialPage>>& getPages() const { return pages; }
    const std::vector<std::wstring>& getWindowNames() const { return windowNames; }
    const std::vector<TutorialBlend>& getShowBlends() const { return showBlends; }
    const std::vector<TutorialBlend>& getHideBlends() const { return hideBlends; }
    float getBlendSpeedShow() const { return blendSpeedShow; }
    float getBlendSpeedHide() const { return blendSpeedHide; }
    bool getCanReset() const { return canReset; }

private:
    void readStrip(XMLNode& node);
    void switchOff();
    // Keeps this strip's share of countShowingAPage() in step with its
    // current page (after every change of the index or the pages).
    void noteShowing();

    std::vector<Ref<TutorialPage>> pages;
    int32_t currentPage = NO_PAGE;
    std::vector<std::wstring> windowNames;
    std::vector<TutorialBlend> showBlends;
    std::vector<TutorialBlend> hideBlends;
    float blendSpeedShow = 0.0f;
    float blendSpeedHide = 0.0f;
    bool canReset = true;  // kept and copied; nothing reads it
    bool countedShowing = false;
};

}  // namespace Orvo
