#pragma once
// The keyboard layouts of the program and the active one, loaded from
// "tastaturlayout.lay".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"

namespace Orvo {

class TastaturLayout;
class XMLNode;

class TastaturLayoutManager : public sigslot::has_slots<sigslot::single_threaded> {
public:
    static TastaturLayoutManager& getInstance();
    // Destroys the instance (and its layouts); the next getInstance makes a
    // new one. For tests.
    static void resetInstance();

    TastaturLayoutManager() = default;
    TastaturLayoutManager(const TastaturLayoutManager&) = delete;
    TastaturLayoutManager& operator=(const TastaturLayoutManager&) = delete;
    ~TastaturLayoutManager() override;

    // Appends a layout per TASTATUR_LAYOUT child; the list's first layout
    // becomes active, then the one ACTIVE_LAYOUT names. Returns that one, or
    // null when the root names none or no layout has that name.
    TastaturLayout* loadLayouts(XMLNode* root);
    // Reads the file through the default search order and loads its
    // layouts; null, with a log line, when the file cannot be read.
    TastaturLayout* loadLayoutFile(const std::wstring& path = L"tastaturlayout.lay");
    // The last layout in the list with exactly this name.
    TastaturLayout* findLayout(const std::wstring& name) const;
    TastaturLayout* getActiveLayout() const { return activeLayout; }
    // Makes the layout active and emits onActiveLayoutChanged.
    void setActiveLayout(TastaturLayout* layout);
    const std::vector<TastaturLayout*>& getLayouts() const { return layouts; }

    // (previous, new)
    sigslot::signal2<TastaturLayout*, TastaturLayout*> onActiveLayoutChanged;

private:
    std::vector<TastaturLayout*> layouts;
    TastaturLayout* activeLayout = nullptr;
};

}  // namespace Orvo
