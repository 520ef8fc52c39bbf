#pragma once
// All achievements, in the order of the definition file, found by name or
// by alias. The active profile's values and unlocked flags are read into
// them and written back from them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "game/table/stats/achivement.h"

namespace Solitaire {

class AchivementManager {
public:
    // Spelled as the shipped data spells it.
    static constexpr wchar_t ACHIVEMENT_FILE[] = L"data\\achivement.acv";

    // Empty on first use.
    static AchivementManager& getInstance();
    // Drops the manager; the next getInstance builds an empty one.
    static void resetForTests();

    AchivementManager();
    ~AchivementManager();
    AchivementManager(const AchivementManager&) = delete;
    AchivementManager& operator=(const AchivementManager&) = delete;

    // Appends one achievement per ACHIVEMENT child of the definition root,
    // in order; the list is not emptied first.
    void load(Orvo::XMLNode& root);
    // Reads the definition file and loads it. An unreadable file is logged
    // and leaves no achievements from it; false then.
    bool loadFile(const std::wstring& path = ACHIVEMENT_FILE);

    // The first achievement, in list order, whose name or else one of whose
    // aliases equals name; each achievement's name is compared before its
    // aliases. This is how events are counted, so an event reaches only the
    // first achievement that answers to it. Null when none does.
    Achivement* find(const std::wstring& name) const;
    // Counts an event: the achievement found for the name gets its value
    // plus amount. False when none answers to the name.
    bool count(const std::wstring& name, double amount);
    std::vector<Achivement*> getAchivements() const;

    // Every achievement back to value 0 and its definition's unlocked flag,
    // without signals; the stored entries kept for the last profile go too.
    void reset();
    // The profile's ACHIVEMENT_DATA node: each ACHIVEMENT child is read by
    // the achievement stored under that name. Its own name wins over an
    // earlier achievement's alias, since the entry was written under it.
    // Entries that match no achievement (one the definitions dropped or do
    // not have yet) are kept as they are and written back with the rest.
    void readProfileData(Orvo::XMLNode& node);
    // Appends an ACHIVEMENT child (NAME, VALUE, UNLOCKED) per achievement in
    // list order, then the kept entries unchanged.
    void writeProfileData(Orvo::XMLNode& node);

private:
    Achivement* findByOwnName(const std::wstring& name) const;

    std::vector<Orvo::Ref<Achivement>> achivements_;
    std::vector<Orvo::XMLNode> keptEntries_;
};

}  // namespace Solitaire
