#pragma once

// On/off switches. A checkbox button holds a checked state that a press
// toggles (or only sets, or only clears), cross-fades between its unchecked
// and checked images and unchecks the buttons of its group when checked, so
// groups act as radio buttons. A check box holds one such button (the box)
// and a caption beside it and passes presses on itself to the box.

#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/gui/gui_window.h"

namespace Orvo {

class GUILabel;

class GUICheckboxButton : public GUIWindow {
public:
    sigslot::signal1<GUICheckboxButton&> checkedChanged;

    explicit GUICheckboxButton(XMLNode& node);
    explicit GUICheckboxButton(const std::wstring& name);
    GUICheckboxButton(const GUICheckboxButton& other);
    // Leaves every group that lists it.
    ~GUICheckboxButton() override;

    GUIWindow* clone() const override;
    void addToPictureStamp(PictureStamp& stamp) const override;
    void leftButtonDown(MouseState& state) override;
    void update(double dt) override;
    void drawShape() override;
    void drawSelf() override;
    // Paints its parts (or its own layers) beyond what the drawer knows of.
    bool paintsOnlyInsideRect() const override { return false; }
    bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true) override;
    bool removeChild(GUIWindow* child) override;
    // Resolves the group names to peers.
    void applyVorlagePost() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;

    // Emits checkedChanged on a change; checking unchecks the group's peers.
    void setChecked(bool on);
    bool isChecked() const { return checked; }
    // Resolved by the next applyVorlagePost only.
    void addGroupName(const std::wstring& name) { groupNames.push_back(name); }
    // Null and peers already listed are skipped.
    void addGroupPeer(GUICheckboxButton* peer);

    const std::vector<std::wstring>& getGroupNames() const { return groupNames; }
    const std::vector<GUICheckboxButton*>& getGroupPeers() const { return groupPeers; }
    double getCheckTime() const { return checkTime; }
    double getEnableTimer() const { return enableTimer; }
    void setEnableTimer(double seconds) {
        wake();
        enableTimer = seconds;
    }
    int32_t getOneWayClick() const { return oneWayClick; }
    void setOneWayClick(int32_t mode) { oneWayClick = mode; }
    bool getDrawEnabledFull() const { return drawEnabledFull; }
    void setDrawEnabledFull(bool full) { drawEnabledFull = full; }

    void onMouseLeft(GUIWindow& window);
    void onPeerDestroyed(NamedObject* object);

private:
    friend class GUICheckbox;
    void readButtonParams(XMLNode& params);
    void playCheckedAnimation(bool forward);
    bool isStill() const override;
    void removePeer(GUICheckboxButton* peer);

    int32_t oneWayClick = 0;
    bool drawEnabledFull = true;
    bool checked = false;
    double checkTime = 1.0;
    double enableTimer = 1.0;
    std::vector<std::wstring> groupNames;
    std::vector<GUICheckboxButton*> groupPeers;  // no references
};

class GUICheckbox : public GUIWindow {
public:
    explicit GUICheckbox(XMLNode& node);
    GUICheckbox(const GUICheckbox& other);

    GUIWindow* clone() const override;
    void setUserId(const std::wstring& id) override;
    void leftButtonDown(MouseState& state) override;
    bool addChild(GUIWindow* child, const bool& adoptReference = false, const bool& append = true) override;
    bool removeChild(GUIWindow* child) override;
    void removeAllChildren() override;
    void copyFromVorlage(GUIWindow* vorlage, const unsigned& mask) override;

    GUICheckboxButton* getButton() const { return button; }
    GUILabel* getLabel() const { return label; }
    bool getSendToBox() const { return sendToBox; }

private:
    void readCheckboxParams(XMLNode& params);

    GUILabel* label = nullptr;            // a child
    GUICheckboxButton* button = nullptr;  // a child
    bool sendToBox = true;
};

}  // namespace Orvo
