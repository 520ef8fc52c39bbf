#include "engine/gui/gui_animations_goal.h"

namespace Orvo {

GUIAnimationsGoal::GUIAnimationsGoal() : layoutManagerName(L"NULL"), speed(1.0f) {}

GUIAnimationsGoal::GUIAnimationsGoal(const GUIAnimationsGoal& other) = default;

GUIAnimationsGoal& GUIAnimationsGoal::operator=(const GUIAnimationsGoal& other) = default;

GUIAnimationsGoal::~GUIAnimationsGoal() = default;

}  // namespace Orvo
