#pragma once
// The text form of configuration trees: tags with attributes, free values
// written as "|value|", comments and XML declarations cut out before reading.
// The reader is lenient: it never reports a syntax error and skips what it
// does not understand. Saved files are UTF-16LE with a byte-order mark.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/core/xml_node.h"

namespace Orvo {

// Source kinds of loadConfig.
constexpr int CONFIG_SOURCE_FILE = 0;         // a file found through "DEFAULT"
constexpr int CONFIG_SOURCE_TEXT = 1;         // the text itself
constexpr int CONFIG_SOURCE_MEMORY_FILE = 2;  // a file of the in-memory list

// Deepest nesting of tags the reader takes, the root counting as one. A
// deeper file is refused whole, with a log line, rather than read in part:
// no data the game ships nests more than a handful of levels.
constexpr uint32_t CONFIG_MAX_DEPTH = 1000;

// Reads source into node. The node is not cleared first: the root tag's name
// replaces its name and everything read is appended. True when a root tag was
// found; on false the node is left as it was. Every node read carries the
// line of its tag and, for the file kinds, the file's name (source).
bool loadConfig(XMLNode& node, const std::wstring& source, int kind);

// Kind 1 of loadConfig: parses the text itself.
bool loadConfigText(XMLNode& node, const std::wstring& text);

// The same from UTF-8 bytes: the tree of the text decoded into UTF-16 units
// (an invalid sequence reads as U+FFFD). The bytes are read where they lie,
// each name and value decoded as it is taken.
bool loadConfigUtf8Text(XMLNode& node, std::string_view utf8);

// Reads a file's bytes as loadConfig reads the file (the text
// decodeConfigBytes makes of them), with no file name.
bool loadConfigBytes(XMLNode& node, std::string_view bytes);

// Text from a file's bytes as the file reader makes it: UTF-16LE units when
// they start with FF FE (the mark stays as the first character), otherwise
// one character per byte with the byte's code.
std::wstring decodeConfigBytes(std::string_view bytes);

// Reads text as loadConfigText does, but only a whole tree: the root's
// closing tag (or the root's own tag when it closes itself) must end the
// text, apart from comments and blanks. The lenient reader takes a file cut
// off in the middle as the part before the cut; files the program writes
// itself (settings, profiles) use this to tell such damage. fileName names
// the source in the nodes. On false the node is left as it was.
bool loadWholeConfigText(XMLNode& node, const std::wstring& text, const std::wstring& fileName = {});

// Removes every "<?xml" .. "?>" and then every "<!--" .. "-->"; an
// unterminated one removes the rest of the text.
std::wstring cutConfigText(const std::wstring& text);

// Splits (already cut) text into tag, value and attribute tokens.
XMLTokenList tokenizeConfigText(const std::wstring& text);

// Builds node from tokens[index] onward; index is left at the last token the
// node consumed. False when tokens[index] is not a tag, when some part of
// the subtree did not parse or when it nests deeper than CONFIG_MAX_DEPTH.
bool buildConfigTree(XMLNode& node, const XMLTokenList& tokens, uint32_t& index);

// Writes node and its subtree as UTF-16LE code units (no byte-order mark),
// tab-indented by depth. Always true.
bool writeConfigUTF16(const XMLNode& node, std::ostream& out, uint32_t depth);

// The same, appended to a byte buffer.
void appendConfigUTF16(const XMLNode& node, std::string& bytes, uint32_t depth);

// Whether a character can stand in a saved file: the files are UTF-16 read
// unit by unit, so a character above U+FFFF cannot. Code that takes text
// from the player for a saved file checks with this.
bool isStorableConfigChar(wchar_t c);

// Empty when the tree reads back equal after saving; otherwise a description
// of the first name or value that the format cannot carry.
std::wstring findConfigSaveProblem(const XMLNode& node);

// Writes the tree to path (an engine path) through a temporary file that
// replaces the target only when everything was written. False, with a log
// line, when the tree holds text the format cannot carry or when writing
// failed; the old file is then left as it was. The flag is kept for callers:
// files are always saved as UTF-16.
bool saveConfig(const XMLNode& node, const std::wstring& path, bool utf16 = true);

}  // namespace Orvo
