#pragma once
// The story campaign: the sequences of "data\Story\Story.str" in file order
// and the part-part templates they copy. The game asks for the next
// sequence the active profile has not seen and may see, and follows the
// music signals.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/sigslot.h"
#include "game/progress/story/story_part.h"
#include "game/progress/story/story_part_part.h"

namespace Orvo {
class XMLNode;
}

namespace Solitaire {

inline const wchar_t* const STORY_FILE = L"data\\Story\\Story.str";

class StoryManager {
public:
    static StoryManager& getInstance();
    static void resetForTests();

    StoryManager() = default;
    StoryManager(const StoryManager&) = delete;
    StoryManager& operator=(const StoryManager&) = delete;
    ~StoryManager();

    // Reads the story file; false (with a log line) when it cannot be read.
    bool loadStoryFile(const std::wstring& path = STORY_FILE);
    void loadStory(Orvo::XMLNode& root);
    // The first sequence in file order that the profile has not unlocked and
    // whose needed unlocks it has, started at its first switch; null when
    // there is none (or no profile).
    StoryPart* startNextPart(StoryUnlocks* profile);
    StoryPartPart* findVorlage(const std::wstring& name) const;

    const std::vector<Orvo::Ref<StoryPart>>& getParts() const { return parts_; }
    const std::vector<Orvo::Ref<StoryPartPart>>& getTemplates() const { return templates_; }

    sigslot::signal1<const std::wstring&> playMusik;
    sigslot::signal0<> stopMusik;
    sigslot::signal0<> resumeStdMusik;
    sigslot::signal0<> pauseStdMusik;

private:
    std::vector<Orvo::Ref<StoryPart>> parts_;
    std::vector<Orvo::Ref<StoryPartPart>> templates_;
};

}  // namespace Solitaire
