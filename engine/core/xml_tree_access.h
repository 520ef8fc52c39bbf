#pragma once
// The reader's and the teardown's way into a tree's lists and texts: what
// they do there is part of reading a tree or of taking it apart, so it
// marks no page (xml_reading_page.h). Nothing else uses this.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/xml_list.h"
#include "engine/core/xml_node.h"
#include "engine/core/xml_text.h"

namespace Orvo {

class XMLTreeAccess {
public:
    // The lists of a node in a reading's page mark it when they change.
    static void place(XMLNode& node) noexcept {
        place(node.attributes);
        place(node.values);
        place(node.children);
    }
    static bool isPlaced(const XMLNode& node) noexcept {
        return (node.children.capacity_ & XMLList<XMLNode, 1>::PLACED) != 0;
    }

    template <class T, uint32_t N>
    static bool isPlaced(const XMLList<T, N>& list) noexcept {
        return (list.capacity_ & XMLList<T, N>::PLACED) != 0;
    }
    // The list's heap room, null while its items are inside it or in room
    // of a reading's page.
    template <class T, uint32_t N>
    static void* heapRoom(const XMLList<T, N>& list) noexcept {
        return list.onHeap() && !list.inPageRoom() ? static_cast<void*>(list.storage_.heap) : nullptr;
    }
    // Moves the items to `fresh` room for `count` (more than the list
    // holds), from the heap or (inPage) from a reading's page. Heap room
    // left behind goes back to the heap; room of a page left behind is
    // returned, for the reading to give back to its page.
    template <class T, uint32_t N>
    static void* moveToRoom(XMLList<T, N>& list, void* fresh, std::size_t count, bool inPage) noexcept {
        return list.moveToRoom(static_cast<std::unique_ptr<T>*>(fresh), count, inPage);
    }
    // Appends an item where the list has room for one more.
    template <class T, uint32_t N>
    static T* appendInRoom(XMLList<T, N>& list, std::unique_ptr<T>&& item) noexcept {
        T* added = item.get();
        ::new (static_cast<void*>(list.items() + list.size_)) std::unique_ptr<T>(std::move(item));
        ++list.size_;
        return added;
    }
    template <class T, uint32_t N>
    static std::unique_ptr<T>* items(XMLList<T, N>& list) noexcept {
        return list.items();
    }
    // Deletes the items.
    template <class T, uint32_t N>
    static void clear(XMLList<T, N>& list) noexcept {
        XMLList<T, N>::destroyRange(list.items(), list.size_);
        list.size_ = 0;
    }
    // Lets go of the items without deleting them (they went otherwise) and
    // gives back the heap room; room of a reading's page goes with its page.
    template <class T, uint32_t N>
    static void forget(XMLList<T, N>& list) noexcept {
        std::unique_ptr<T>* items = list.items();
        for (uint32_t i = 0; i < list.size_; ++i) {
            static_cast<void>(items[i].release());
            items[i].~unique_ptr();
        }
        list.size_ = 0;
        if (list.onHeap()) {
            if (!list.inPageRoom()) ::operator delete(list.storage_.heap);
            list.capacity_ = (list.capacity_ & XMLList<T, N>::PLACED) | N;
        }
    }

    // An empty text of an object in a reading's page takes text; it marks
    // the page when it changes from then on.
    // Returns the text's block.
    static XMLTextBlock* placeText(XMLText& field, XMLText&& text) noexcept {
        XMLTextBlock* block = text.block();
        field.bits_ = reinterpret_cast<uintptr_t>(block) | XMLText::PLACED;
        text.bits_ &= XMLText::PLACED;
        return block;
    }
    static std::unique_ptr<XMLReadRecord>& record(XMLNode& node) noexcept { return node.record_; }

private:
    template <class T, uint32_t N>
    static void place(XMLList<T, N>& list) noexcept {
        list.capacity_ |= XMLList<T, N>::PLACED;
    }
};

}  // namespace Orvo
