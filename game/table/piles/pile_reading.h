#pragma once
// Small readers of the pile and arrangement keys: lists split at blanks,
// numbers read locale-independently through the configuration values.
#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {
class XMLNode;
class XMLText;
}  // namespace Orvo

namespace Solitaire::pile_reading {

// The pieces of text between blanks, empty pieces dropped.
std::vector<std::wstring> splitWords(const std::wstring& text);
// The attribute's text, or null when the node has no such attribute.
const Orvo::XMLText* attributeText(const Orvo::XMLNode& node, const std::wstring& key);
// Up to max floats of the attribute's list; returns how many were read.
uint32_t readFloats(const Orvo::XMLNode& node, const std::wstring& key, float* out, uint32_t max);
// The value as the configuration values read it.
float toFloat(const std::wstring& text);
bool toBool(const std::wstring& text);
uint32_t toUInt(const std::wstring& text);
int32_t toInt(const std::wstring& text);
// Appends the free values of the child node named key (its first only).
void appendValues(const Orvo::XMLNode& node, const std::wstring& key, std::vector<std::wstring>& out);

}  // namespace Solitaire::pile_reading
