#pragma once

// A named window state that GUI windows blend towards. A plain value: copies
// are independent of their source.

#include <string>

namespace Orvo {

class GUIAnimationsGoal {
public:
    // A neutral goal: no name, no layout manager, normal speed.
    GUIAnimationsGoal();
    GUIAnimationsGoal(const GUIAnimationsGoal& other);
    GUIAnimationsGoal& operator=(const GUIAnimationsGoal& other);
    ~GUIAnimationsGoal();

    const std::wstring& getName() const { return name; }
    void setName(const std::wstring& newName) { name = newName; }

    // "NULL" stands for a goal without layout manager.
    const std::wstring& getLayoutManagerName() const { return layoutManagerName; }
    void setLayoutManagerName(const std::wstring& newName) { layoutManagerName = newName; }

    // The goal's SPEED: factor on the window's time step while it blends here.
    float getSpeed() const { return speed; }
    void setSpeed(float newSpeed) { speed = newSpeed; }

private:
    std::wstring name;
    std::wstring layoutManagerName;
    float speed;
};

}  // namespace Orvo
