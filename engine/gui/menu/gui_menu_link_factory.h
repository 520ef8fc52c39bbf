#pragma once
// Links are made by the TYPE attribute of their GUIMENULINK node. Each kind
// registers a creator under its type word; a TYPE that no kind registered
// (compared exactly, case-sensitive), or none, makes a plain GUIMenuLinkN.
#include <string>

namespace Orvo {

class GUIMenuLinkN;
class XMLNode;

// Returns a new link with all defaults (one reference, the caller's).
using GUIMenuLinkCreator = GUIMenuLinkN* (*)();

// Registers (or replaces) the creator of a type word.
void registerGUIMenuLinkType(const std::wstring& type, GUIMenuLinkCreator creator);
// Removes a type word again; tests that register their own kinds use it.
void unregisterGUIMenuLinkType(const std::wstring& type);
bool isGUIMenuLinkTypeRegistered(const std::wstring& type);

// Registers the link kinds the engine ships (UNDO, CREATE_CLICK, BLENDGOAL,
// COMBINATION, SOUND, EDIT_LABEL). The factory calls it once before its
// first link, so a program needs no set-up of its own; it is defined beside
// the kinds.
void registerStandardGUIMenuLinkTypes();

// A new link of the kind the node's TYPE names; the node is not read yet:
// the caller calls readConfig with it.
GUIMenuLinkN* createGUIMenuLink(XMLNode& node);

}  // namespace Orvo
