/*
 * Decodes a version resource, a tree of nodes that share one header layout, into version numbers,
 * strings and translations. ReadNode reads one node and works out where its value and children
 * lie; Children steps through the nodes below it, and ParseVersionInfo descends from the root this
 * way. Each node must fit inside its parent, so a bad length throws before the walk can leave the
 * data.
 */
#include "version_info.h"

#include <stdexcept>

#include "pe_image.h"

namespace windows_test {

namespace {

// One node of the version tree: length, value length, type (0 binary, 1
// text), a UTF-16 key, then the value and the children, each aligned to 4.
struct Node {
  std::string key;
  // The positions in a node count from the start of the whole resource, not from the node.
  std::size_t valueAt = 0;
  std::size_t valueLength = 0;  // in bytes for binary values, in characters for text
  bool text = false;
  std::size_t childrenAt = 0;
  std::size_t end = 0;
};

// Rounds up to a multiple of 4: 41 becomes 44, and 44 stays.
std::size_t Align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// Takes values up to 0xFFFF, so three bytes suffice: 0x7248 becomes E7 89 88.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A NUL-terminated UTF-16 string at `at` (characters of the basic plane);
// `next` receives the position after its terminator.
std::string ReadText(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t limit, std::size_t& next) {
  std::string text;
  for (;; at += 2) {
    if (at + 2 > limit) throw std::runtime_error("version text without an end");
    const std::uint16_t c = ReadU16(data, at);
    if (c == 0) break;
    AppendUtf8(text, c);
  }
  next = at + 2;
  return text;
}

Node ReadNode(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t limit) {
  Node node;
  const std::size_t length = ReadU16(data, at);
  // The length includes the 6-byte header, so a smaller one is malformed; the minimum also makes
  // Children advance with every node.
  if (length < 6 || at + length > limit) throw std::runtime_error("version node does not fit");
  node.end = at + length;
  node.valueLength = ReadU16(data, at + 2);
  node.text = ReadU16(data, at + 4) == 1;
  std::size_t afterKey = 0;
  node.key = ReadText(data, at + 6, node.end, afterKey);
  node.valueAt = Align4(afterKey);
  // Text lengths count UTF-16 units: "1.00" with its terminator is 5 units, or 10 bytes.
  const std::size_t valueBytes = node.text ? 2 * node.valueLength : node.valueLength;
  // Padding can put this past the node's end; Children then finds no children.
  node.childrenAt = Align4(node.valueAt + valueBytes);
  if (node.valueAt + valueBytes > node.end) throw std::runtime_error("version value does not fit");
  return node;
}

std::vector<Node> Children(const std::vector<std::uint8_t>& data, const Node& parent) {
  std::vector<Node> children;
  for (std::size_t at = parent.childrenAt; at < parent.end;) {
    children.push_back(ReadNode(data, at, parent.end));
    at = Align4(children.back().end);
  }
  return children;
}

std::string VersionText(std::uint32_t high, std::uint32_t low) {
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16) + "." +
         std::to_string(low & 0xFFFF);
}

}  // namespace

VersionInfo ParseVersionInfo(const std::vector<std::uint8_t>& data) {
  const Node root = ReadNode(data, 0, data.size());
  // 52 is the size of VS_FIXEDFILEINFO, which covers the fixed reads below, the last ending at
  // byte 24.
  if (root.key != "VS_VERSION_INFO" || root.valueLength != 52) throw std::runtime_error("not a VS_VERSIONINFO");
  if (ReadU32(data, root.valueAt) != 0xFEEF04BD) throw std::runtime_error("no VS_FIXEDFILEINFO signature");
  VersionInfo info;
  info.fileVersion = VersionText(ReadU32(data, root.valueAt + 8), ReadU32(data, root.valueAt + 12));
  info.productVersion = VersionText(ReadU32(data, root.valueAt + 16), ReadU32(data, root.valueAt + 20));

  for (const Node& group : Children(data, root)) {
    if (group.key == "StringFileInfo") {
      for (const Node& table : Children(data, group)) {
        auto& strings = info.strings[table.key];
        for (const Node& entry : Children(data, table)) {
          std::size_t ignored = 0;
          // An empty value may have no terminator, so ReadText is not called for it.
          strings[entry.key] = entry.valueLength == 0 ? "" : ReadText(data, entry.valueAt, entry.end, ignored);
        }
      }
    } else if (group.key == "VarFileInfo") {
      for (const Node& var : Children(data, group)) {
        if (var.key != "Translation") continue;
        // The value is a row of 4-byte pairs, language then code page; a shorter remainder is
        // ignored.
        for (std::size_t at = var.valueAt; at + 4 <= var.valueAt + var.valueLength; at += 4) {
          info.translations.emplace_back(ReadU16(data, at), ReadU16(data, at + 2));
        }
      }
    }
  }
  return info;
}

}  // namespace windows_test
