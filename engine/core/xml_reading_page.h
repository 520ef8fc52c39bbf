#pragma once
// The mark a reading's page carries once something inside it changed. The
// lists and texts of a tree's objects placed in a reading's pages know so
// (a bit of their own) and mark their page at any change; a tree whose
// pages carry no mark is still exactly as it was read, and can be taken
// apart with its pages, without a visit to each object (XMLReadRecord).
namespace Orvo {

// Marks the reading's page that holds the byte at `inside`.
void markXMLReadingPage(const void* inside) noexcept;

// Gives back the room a list of a read node took from a reading's page
// (xml_list.h), when the list moves on to other room or goes.
void releaseXMLPageRoom(void* room) noexcept;

// The reader's and the teardown's way to the lists and texts of a tree
// without marking anything (xml_tree_access.h).
class XMLTreeAccess;

}  // namespace Orvo
