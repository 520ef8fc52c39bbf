#pragma once

// The owner of the engine tutorials: reads the tutorials file (strips and
// the templates of strips, pages and points), starts and stops strips by
// name and updates their pages every step.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/gui/tutorial/tutorial_page.h"
#include "engine/gui/tutorial/tutorial_point.h"
#include "engine/gui/tutorial/tutorial_strip.h"

namespace Orvo {

class XMLNode;

class TutorialManager {
public:
    // Constructed on the first call.
    static TutorialManager* getInstance();
    // Destroys the instance; the next getInstance builds a fresh one. Tests.
    static void resetForTests();

    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;
    ~TutorialManager();

    // Appends what the node holds: animations, then strip, page and point
    // templates, then strips.
    void load(XMLNode& root);

    // The list takes a reference of its own.
    void addStrip(TutorialStrip* strip);
    // Starts the first strip of that name and makes it the active strip;
    // null (and no change) when there is none. A strip already running
    // keeps running.
    TutorialStrip* startStrip(const std::wstring& name);
    // Stops the active strip, if any.
    void stopStrip();
    TutorialStrip* getActiveStrip() const { return activeStrip; }
    // Updates the current page of every strip that has one.
    void update(double dt);

    TutPoint* findPointVorlage(const std::wstring& name) const;
    TutorialPage* findPageVorlage(const std::wstring& name) const;
    TutorialStrip* findStripVorlage(const std::wstring& name) const;

    const std::vector<Ref<TutorialStrip>>& getStrips() const { return strips; }
    const std::vector<Ref<TutorialPage>>& getPageVorlagen() const { return pageVorlagen; }
    const std::vector<Ref<TutorialStrip>>& getStripVorlagen() const { return stripVorlagen; }
    const std::vector<Ref<TutPoint>>& getPointVorlagen() const { return pointVorlagen; }

private:
    TutorialManager() = default;

    std::vector<Ref<TutorialStrip>> strips;
    std::vector<Ref<TutorialPage>> pageVorlagen;
    std::vector<Ref<TutorialStrip>> stripVorlagen;
    std::vector<Ref<TutPoint>> pointVorlagen;
    TutorialStrip* activeStrip = nullptr;  // one of strips; no reference of its own
};

}  // namespace Orvo
