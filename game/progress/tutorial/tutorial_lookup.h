#pragma once
// Name look-ups over the lists of the game tutorials.
#include <string>

namespace Solitaire {

// The first entry, in list order, whose name equals name exactly; null when
// none does. The list holds Refs or raw pointers.
template <class List>
auto findTutorialEntry(const List& list, const std::wstring& name) -> decltype(&*list.front()) {
    for (const auto& entry : list) {
        if (entry && entry->getName() == name) return &*entry;
    }
    return nullptr;
}

}  // namespace Solitaire
