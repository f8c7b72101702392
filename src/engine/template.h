#pragma once
// Templates: prefabricated pieces of interface written as a JSON node tree (docs/assets.md) and
// instantiated into nodes with their images, texts, groups, widgets, particle bursts and
// per-layout records. The template holds the layout; code finds nodes by name and fills values.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

// Resolves a sprite reference ("<archive>/<sprite>", "<atlas>/<cell>" or "<sprite>").
using SpriteLookup = std::function<SpritePtr(std::string_view ref)>;

// A parsed template, immutable once parsed; shared by the archive that loaded it and its users.
class Template {
 public:
  // Parses a template file. A file that is not JSON, whose top level is not a node object, or
  // that breaks the limits (nodes nested more than 64 deep, more than 4096 nodes, a text longer
  // than Text::kMaxBytes, a font size above Text::kMaxFontPx, more than 1000 particles a burst,
  // more than 64 layout records a node) is logged with `file` and the reason, and answers null. Every sprite reference is resolved here through
  // `lookup`; a reference it cannot resolve is logged with the node's path and left empty.
  static std::shared_ptr<const Template> Parse(std::string_view text, std::string file,
                                               const SpriteLookup& lookup = {});

  // The file name used in log messages.
  const std::string& file() const { return file_; }
  const nlohmann::json& json() const { return json_; }
  // The sprite resolved for a reference at parse time; null when unknown.
  SpritePtr Sprite(std::string_view ref) const;

 private:
  Template(std::string file, nlohmann::json json) : file_(std::move(file)), json_(std::move(json)) {}
  void ResolveSprites(const nlohmann::json& node, const std::string& path, const SpriteLookup& lookup);
  void Resolve(const nlohmann::json& ref, const std::string& path, const SpriteLookup& lookup);

  std::string file_;
  nlohmann::json json_;
  std::map<std::string, SpritePtr, std::less<>> sprites_;
};

// Builds the template's node tree; the caller owns it. Malformed values are logged with the
// template's file and the node's path, and the defaults are used.
std::unique_ptr<Node> Instantiate(const Template& t);
// Builds the tree as the last child of `parent` and answers its root.
Node* Instantiate(const Template& t, Node& parent);

// One stored layout of an adaptive element. Fields the record leaves out keep the values the
// node was authored with.
struct LayoutRecord {
  std::string name;
  std::vector<int> ids;        // the layout ids this record serves
  Vec2 size{100, 100};         // size delta, design units
  Vec2 pivot{0.5f, 0.5f};
  Vec2 ref_anchor{0, 0};       // fractions of the reference rectangle added to the position
  Vec3 pos{};                  // local position, design units
  Vec3 scale{1, 1, 1};
  Vec3 rot{};                  // Euler angles, degrees
  std::string parent;          // path of the parent to move under, when the element moves
};

// The per-layout records of an element, as its template stores them. The game's adaptive code
// decides how to apply them.
class LayoutRecords : public Component {
 public:
  std::vector<LayoutRecord> records;
  int change_type = 0;
  int priority = 100;
  bool change_parent = false;
  // The first record serving the layout id, or null.
  const LayoutRecord* For(int layoutId) const;
};

// Values a template attaches to a node for the game's own components ("data" and "sprites").
class NodeData : public Component {
 public:
  nlohmann::json values = nlohmann::json::object();
  std::map<std::string, SpritePtr, std::less<>> sprites;

  // Typed reads of `values`; a missing key or a value of another type answers the fallback.
  bool Bool(std::string_view key, bool fallback) const;
  int Int(std::string_view key, int fallback) const;
  float Float(std::string_view key, float fallback) const;
  std::string String(std::string_view key, std::string fallback) const;
  // A named sprite, or null.
  SpritePtr SpriteNamed(std::string_view key) const;
};

}  // namespace eng
