/*
 * Turns JSON text into live node trees in two stages. Parsing checks the tree against fixed limits
 * before any recursion over it, then resolves its sprite references once into a map held by the
 * template. Instantiating walks the stored JSON recursively, making a node per object and adding
 * components from its keys; references from one node to another are queued as closures and run
 * after the whole tree stands. The value readers log a wrong type and answer nothing, so the
 * component keeps its default and building goes on. Lookups on the finished components reuse the
 * same number checks but do not log.
 */
#include "engine/template.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/scroll_view.h"
#include "engine/text.h"
#include "engine/toggle.h"

namespace eng {
using nlohmann::json;

namespace {

// The fallback gives unnamed and misnamed nodes a usable name, so paths in the log stay readable.
// Limit checks, sprite resolving and building all take names from here, which makes their paths
// agree.
std::string NodeName(const json& node) {
  if (node.is_object() && node.contains("name") && node["name"].is_string()) return node["name"].get<std::string>();
  return "Node";
}

// Where a value was read, for the log.
struct Where {
  // Both members are references, so the strings must outlive this object. Closures that run later
  // copy the path instead of keeping a Where.
  const std::string& file;
  const std::string& path;
  void Bad(std::string_view key, std::string_view wanted) const {
    LogWarn(fmt::format("Template {}: node {}: \"{}\" is malformed ({} wanted); default used", file, path, key, wanted));
  }
};

// --- value readers: nullopt when absent; malformed values are logged and read as absent ---

// Numbers a float or an int can hold; anything larger would not survive the conversion.
bool IsFloat(const json& v) {
  // The comparison is made as double, before narrowing: 1e39 is a valid double but exceeds the
  // largest float, about 3.4e38, so it is rejected.
  return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// Numbers written with a fraction or exponent are not integers to the JSON library, so 3.0 is
// rejected as well as 2.5. The range test rejects 3000000000, which would wrap as an int.
bool IsInt(const json& v) {
  return v.is_number_integer() && v.get<double>() >= std::numeric_limits<int>::min() &&
         v.get<double>() <= std::numeric_limits<int>::max();
}

std::optional<float> ReadFloat(const json& o, const char* key, const Where& w) {
  // The const operator[] of the JSON library must not be used with a missing key, so presence is
  // tested first here and in the readers below.
  if (!o.contains(key)) return std::nullopt;
  if (IsFloat(o[key])) return o[key].get<float>();
  w.Bad(key, "a number");
  return std::nullopt;
}

std::optional<int> ReadInt(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  if (IsInt(o[key])) return o[key].get<int>();
  w.Bad(key, "a whole number");
  return std::nullopt;
}

std::optional<bool> ReadBool(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  // Numbers are not taken as flags: 0 and 1 are logged as malformed.
  if (o[key].is_boolean()) return o[key].get<bool>();
  w.Bad(key, "true or false");
  return std::nullopt;
}

std::optional<std::string> ReadString(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  if (o[key].is_string()) return o[key].get<std::string>();
  w.Bad(key, "a string");
  return std::nullopt;
}

// Both bounds on the element count are inclusive. One unusable element rejects the whole array, so
// a vector is never half read.
bool AllNumbers(const json& a, size_t min, size_t max) {
  if (!a.is_array() || a.size() < min || a.size() > max) return false;
  for (const auto& v : a)
    if (!IsFloat(v)) return false;
  return true;
}

std::optional<Vec2> ReadVec2(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  const json& a = o[key];
  if (AllNumbers(a, 2, 2)) return Vec2{a[0].get<float>(), a[1].get<float>()};
  w.Bad(key, "[x, y]");
  return std::nullopt;
}

// [x, y] or [x, y, z]; a missing z is `z`.
std::optional<Vec3> ReadVec3(const json& o, const char* key, float z, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  const json& a = o[key];
  // The caller picks the z that leaves a flat value neutral: positions pass 0 and scales pass 1,
  // so a scale of [2, 2] becomes (2, 2, 1).
  if (AllNumbers(a, 2, 3)) return Vec3{a[0].get<float>(), a[1].get<float>(), a.size() == 3 ? a[2].get<float>() : z};
  w.Bad(key, "[x, y] or [x, y, z]");
  return std::nullopt;
}

// A number (degrees about the view axis) or [x, y, z].
std::optional<Vec3> ReadEuler(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  const json& a = o[key];
  // A single number becomes the z angle: 90 reads as (0, 0, 90). Two-element arrays are refused,
  // since neither form fits them.
  if (IsFloat(a)) return Vec3{0, 0, a.get<float>()};
  if (AllNumbers(a, 3, 3)) return Vec3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
  w.Bad(key, "degrees or [x, y, z]");
  return std::nullopt;
}

// A number or [min, max].
std::optional<std::pair<float, float>> ReadRange(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  const json& a = o[key];
  if (IsFloat(a)) return std::pair{a.get<float>(), a.get<float>()};
  // A reversed pair such as [5, 2] counts as malformed rather than being swapped, so callers may
  // rely on first <= second. A lone number gives an equal pair.
  if (AllNumbers(a, 2, 2) && a[0].get<float>() <= a[1].get<float>()) return std::pair{a[0].get<float>(), a[1].get<float>()};
  w.Bad(key, "a number or [min, max]");
  return std::nullopt;
}

std::optional<Color> ParseColor(std::string_view s) {
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s[0] != '#') return std::nullopt;
  // Alpha starts at 1 and is overwritten only by the nine-character form. "#ff8000" gives (1,
  // 0.502, 0, 1), and "#ff800040" gives the same colour with alpha 64 / 255, about 0.251.
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
    const std::string pair(s.substr(i, 2));
    char* end = nullptr;
    const long v = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first character it cannot use, so a pair like "1g" ends one character
    // early and the whole colour is refused.
    if (end != pair.c_str() + 2) return std::nullopt;
    channels[c] = static_cast<float>(v) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> ReadColor(const json& o, const char* key, const Where& w) {
  if (!o.contains(key)) return std::nullopt;
  if (o[key].is_string())
    if (auto c = ParseColor(o[key].get<std::string>())) return c;
  w.Bad(key, "\"#rrggbb\" or \"#rrggbbaa\"");
  return std::nullopt;
}

std::optional<TextAlign> ReadAlign(const json& o, const char* key, const Where& w) {
  static constexpr std::pair<std::string_view, TextAlign> kNames[] = {
      {"topLeft", TextAlign::TopLeft}, {"top", TextAlign::Top}, {"topRight", TextAlign::TopRight},
      {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right},
      {"bottomLeft", TextAlign::BottomLeft}, {"bottom", TextAlign::Bottom}, {"bottomRight", TextAlign::BottomRight}};
  // Names are matched exactly, including case. An unknown name falls through to the same warning
  // as a value that is not a string.
  if (!o.contains(key)) return std::nullopt;
  if (o[key].is_string())
    for (const auto& [name, align] : kNames)
      if (o[key].get<std::string>() == name) return align;
  w.Bad(key, "an alignment name such as \"center\" or \"topLeft\"");
  return std::nullopt;
}

// The component object under `key`, or null (logged when present but not an object).
const json* ReadObject(const json& o, const char* key, const Where& w) {
  // The answer points into the template's own JSON, so it stays valid while the template lives. A
  // JSON null counts as present and is logged.
  if (!o.contains(key)) return nullptr;
  if (o[key].is_object()) return &o[key];
  w.Bad(key, "an object");
  return nullptr;
}

// Builds one template's tree; links between nodes (toggle groups, graphics, scroll contents,
// tint targets) are made once the whole tree exists.
class Builder {
 public:
  // Keeps a reference, so the template must outlive the builder.
  explicit Builder(const Template& t) : t_(t) {}

  std::unique_ptr<Node> Build(const json& o, const std::string& parentPath);
  // Links run in the order they were queued: a node before its children, and siblings as written.
  // Groups are validated last, because only then have their toggles joined and taken their
  // authored state.
  void Link(Node& root) {
    for (auto& link : links_) link(root);
    for (const auto& g : groups_)
      if (auto* group = g.Get()) group->EnsureValidState();
  }

 private:
  void ApplyRect(Node& n, const json& o, const Where& w);
  void AddImage(Node& n, const json& o, const Where& w);
  void AddText(Node& n, const json& o, const Where& w);
  void AddGroup(Node& n, const json& o, const Where& w);
  void AddButton(Node& n, const json& o, const Where& w);
  void AddToggle(Node& n, const json& o, const Where& w);
  void AddScroll(Node& n, const json& o, const Where& w);
  void AddParticles(Node& n, const json& o, const Where& w);
  void AddLayouts(Node& n, const json& node, const Where& w);
  void AddData(Node& n, const json& node, const Where& w);
  void LinkTarget(Selectable& s, const json& o, const Where& w);
  // Finds `path` from `from`; logs and answers null when it leads nowhere.
  Node* Resolve(Node& from, const std::string& path, std::string_view key, const std::string& nodePath) const;
  // Reads the result cached at parse time and never calls the lookup. An absent, malformed or
  // unresolved reference gives null.
  SpritePtr SpriteAt(const json& o, const char* key, const Where& w) const {
    const auto ref = ReadString(o, key, w);
    return ref ? t_.Sprite(*ref) : nullptr;
  }

  const Template& t_;
  // These closures capture this builder, so they must run before it is destroyed. They reach their
  // components through handles and do nothing if the component is gone.
  std::vector<std::function<void(Node& root)>> links_;
  std::vector<Handle<ToggleGroup>> groups_;
};

// Recurses once per nesting level; the depth limit enforced during parsing bounds the stack used
// here. An empty parent path marks the root, whose path is just its name.
std::unique_ptr<Node> Builder::Build(const json& o, const std::string& parentPath) {
  const std::string path = parentPath.empty() ? NodeName(o) : parentPath + "/" + NodeName(o);
  const Where w{t_.file(), path};
  auto node = std::make_unique<Node>(NodeName(o));
  if (o.contains("name") && !o["name"].is_string()) w.Bad("name", "a string");
  Node& n = *node;
  // Must come before the layout records are read, because each record copies the node's size,
  // pivot, position, scale and rotation as its defaults.
  ApplyRect(n, o, w);
  if (const json* c = ReadObject(o, "image", w)) AddImage(n, *c, w);
  if (const json* c = ReadObject(o, "text", w)) AddText(n, *c, w);
  if (const json* c = ReadObject(o, "group", w)) AddGroup(n, *c, w);
  if (const json* c = ReadObject(o, "button", w)) AddButton(n, *c, w);
  if (const json* c = ReadObject(o, "toggleGroup", w)) {
    auto* g = n.AddComponent<ToggleGroup>();
    if (auto v = ReadBool(*c, "allowSwitchOff", w)) g->set_allow_switch_off(*v);
    // Remembered so that Link can validate the group once its toggles have joined.
    groups_.push_back(g);
  }
  if (const json* c = ReadObject(o, "toggle", w)) AddToggle(n, *c, w);
  if (const json* c = ReadObject(o, "scroll", w)) AddScroll(n, *c, w);
  if (const json* c = ReadObject(o, "particles", w)) AddParticles(n, *c, w);
  AddLayouts(n, o, w);
  AddData(n, o, w);
  if (o.contains("children")) {
    if (!o["children"].is_array()) {
      w.Bad("children", "a list of nodes");
    } else {
      size_t index = 0;
      for (const auto& child : o["children"]) {
        if (child.is_object()) {
          n.AddChild(Build(child, path));
        } else {
          LogWarn(fmt::format("Template {}: node {}: child {} is not a node object; skipped", t_.file(), path, index));
        }
        // Skipped entries are counted too, so the index in the log is the position in the authored
        // list.
        ++index;
      }
    }
  }
  return node;
}

void Builder::ApplyRect(Node& n, const json& o, const Where& w) {
  const auto amin = ReadVec2(o, "anchorMin", w);
  const auto amax = ReadVec2(o, "anchorMax", w);
  // Both anchors are set in one call; one that was left out keeps the node's current value. With
  // only "anchorMax" given, the minimum is passed back unchanged.
  if (amin || amax) n.set_anchors(amin.value_or(n.anchor_min()), amax.value_or(n.anchor_max()));
  if (auto v = ReadVec2(o, "pivot", w)) n.set_pivot(*v);
  if (auto v = ReadVec3(o, "pos", 0, w)) n.set_anchored_position(*v);
  if (auto v = ReadVec2(o, "size", w)) n.set_size_delta(*v);
  if (auto v = ReadVec3(o, "scale", 1, w)) n.set_local_scale(*v);
  if (auto v = ReadEuler(o, "rot", w)) n.set_local_euler(*v);
  if (auto v = ReadBool(o, "active", w)) n.SetActive(*v);
}

void Builder::AddImage(Node& n, const json& o, const Where& w) {
  auto* image = n.AddComponent<Image>();
  image->set_sprite(SpriteAt(o, "sprite", w));
  if (auto v = ReadColor(o, "color", w)) image->set_color(*v);
  if (auto v = ReadBool(o, "raycast", w)) image->set_raycast_target(*v);
  if (auto v = ReadBool(o, "preserveAspect", w)) image->set_preserve_aspect(*v);
}

void Builder::AddText(Node& n, const json& o, const Where& w) {
  auto* text = n.AddComponent<Text>();
  if (auto v = ReadString(o, "text", w)) text->set_text(*v);
  // The reader checks only the type and the int range, so the sign is checked here. Sizes above
  // the maximum never arrive, because parsing refuses such a template.
  if (auto v = ReadInt(o, "size", w)) {
    if (*v > 0) text->set_font_size(*v);
    else w.Bad("size", "a font size above 0");
  }
  if (auto v = ReadColor(o, "color", w)) text->set_color(*v);
  if (auto v = ReadAlign(o, "align", w)) text->set_align(*v);
  if (auto v = ReadBool(o, "bold", w)) text->set_bold(*v);
  if (auto v = ReadBool(o, "wrap", w)) text->set_wrap(*v);
  if (auto v = ReadBool(o, "raycast", w)) text->set_raycast_target(*v);
  // Unlike the font size, 0 is accepted here.
  if (auto v = ReadInt(o, "fitMin", w)) {
    if (*v >= 0) text->set_best_fit_min(*v);
    else w.Bad("fitMin", "a font size of 0 or above");
  }
}

void Builder::AddGroup(Node& n, const json& o, const Where& w) {
  auto* group = n.AddComponent<CanvasGroup>();
  // Out-of-range values are dropped, not clamped: 1.5 is logged and the group keeps its default
  // alpha.
  if (auto v = ReadFloat(o, "alpha", w)) {
    if (*v >= 0 && *v <= 1) group->set_alpha(*v);
    else w.Bad("alpha", "a number from 0 to 1");
  }
  if (auto v = ReadBool(o, "interactable", w)) group->set_interactable(*v);
  if (auto v = ReadBool(o, "blocksRaycasts", w)) group->set_blocks_raycasts(*v);
}

// Takes the node path as a string because it runs during linking, when the Where of the node being
// built no longer exists.
Node* Builder::Resolve(Node& from, const std::string& path, std::string_view key, const std::string& nodePath) const {
  Node* found = from.FindPath(path);
  if (!found)
    LogWarn(fmt::format("Template {}: node {}: \"{}\" names \"{}\", which is not in the template", t_.file(), nodePath, key, path));
  return found;
}

// The target may be a node that is not built yet, such as a child, so only its path is read now
// and the search waits for Link.
void Builder::LinkTarget(Selectable& s, const json& o, const Where& w) {
  const auto target = ReadString(o, "target", w);
  if (!target) return;
  Handle<Selectable> widget(&s);
  // Path and node path are captured by value, since the strings behind them are locals of calls
  // that have returned by then. The search starts at the widget's own node.
  links_.push_back([this, widget, path = *target, nodePath = w.path](Node&) {
    Selectable* s = widget.Get();
    Node* n = s ? Resolve(s->node(), path, "target", nodePath) : nullptr;
    if (!n) return;
    if (auto* image = n->GetComponent<Image>()) s->set_target(image);
    else LogWarn(fmt::format("Template {}: node {}: tint target \"{}\" has no image", t_.file(), nodePath, path));
  });
}

void Builder::AddButton(Node& n, const json& o, const Where& w) {
  auto* button = n.AddComponent<Button>();
  if (auto v = ReadBool(o, "interactable", w)) button->set_interactable(*v);
  LinkTarget(*button, o, w);
}

void Builder::AddToggle(Node& n, const json& o, const Where& w) {
  auto* toggle = n.AddComponent<Toggle>();
  if (auto v = ReadBool(o, "interactable", w)) toggle->set_interactable(*v);
  // Only read here; the toggle is switched on during linking, after its group is known.
  const bool isOn = ReadBool(o, "isOn", w).value_or(false);
  LinkTarget(*toggle, o, w);
  const auto group = ReadString(o, "group", w);
  const auto graphic = ReadString(o, "graphic", w);
  Handle<Toggle> handle(toggle);
  // Joined before it is switched on, so that of several authored on in one group the first wins.
  links_.push_back([this, handle, isOn, group, graphic, nodePath = w.path](Node& root) {
    Toggle* t = handle.Get();
    if (!t) return;
    if (group) {
      // Group paths start at the template's root, while the target and graphic paths start at the
      // toggle's own node.
      Node* g = Resolve(root, *group, "group", nodePath);
      if (auto* tg = g ? g->GetComponent<ToggleGroup>() : nullptr) t->set_group(tg);
      else if (g) LogWarn(fmt::format("Template {}: node {}: group \"{}\" has no toggleGroup", t_.file(), nodePath, *group));
    }
    // If A and B share a group and both are authored on, A's link runs first, joins and switches
    // on; B then finds a toggle on and stays off. A toggle without a group is not held back by
    // others.
    if (isOn && !(t->group() && t->group()->AnyTogglesOn())) t->SetIsOnWithoutNotify(true);
    if (graphic)
      if (Node* g = Resolve(t->node(), *graphic, "graphic", nodePath)) t->set_graphic(g);
  });
}

void Builder::AddScroll(Node& n, const json& o, const Where& w) {
  auto* view = ScrollView::AddTo(n);
  if (auto v = ReadBool(o, "inertia", w)) view->inertia = *v;
  // The accepted range includes both ends; anything outside is logged and the view keeps its own
  // rate.
  if (auto v = ReadFloat(o, "decelerationRate", w)) {
    if (*v >= 0 && *v <= 1) view->deceleration_rate = *v;
    else w.Bad("decelerationRate", "a number from 0 to 1");
  }
  const auto content = ReadString(o, "content", w);
  if (!content) {
    LogWarn(fmt::format("Template {}: node {}: scroll has no \"content\"", t_.file(), w.path));
    return;
  }
  Handle<ScrollView> handle(view);
  links_.push_back([this, handle, path = *content, nodePath = w.path](Node&) {
    ScrollView* v = handle.Get();
    if (!v) return;
    Node* c = Resolve(v->node(), path, "content", nodePath);
    // A path that leads back to the view's own node is not used, since a view cannot scroll
    // itself.
    if (c && c != &v->node()) v->set_content(c);
  });
}

void Builder::AddParticles(Node& n, const json& o, const Where& w) {
  // Settings are gathered in a local first and handed over complete, so the component is created
  // with its final values. Keys left out keep the defaults of the struct.
  ParticleSettings s;
  s.sprite = SpriteAt(o, "sprite", w);
  if (auto v = ReadColor(o, "color", w)) s.color = *v;
  if (auto v = ReadVec2(o, "size", w)) s.size = *v;
  if (auto v = ReadInt(o, "count", w)) {
    if (*v >= 0) s.count = *v;
    else w.Bad("count", "a count of 0 or more");
  }
  if (auto v = ReadRange(o, "lifetime", w)) {
    // Testing the lower end is enough, because the range reader guarantees that the upper end is
    // not smaller. [0, 2] is refused, while 0.5 sets both ends to 0.5.
    if (v->first > 0) std::tie(s.lifetime_min, s.lifetime_max) = *v;
    else w.Bad("lifetime", "seconds above 0");
  }
  if (auto v = ReadRange(o, "speed", w)) std::tie(s.speed_min, s.speed_max) = *v;
  if (auto v = ReadRange(o, "spin", w)) std::tie(s.spin_min, s.spin_max) = *v;
  if (auto v = ReadFloat(o, "direction", w)) s.direction = *v;
  if (auto v = ReadFloat(o, "spread", w)) s.spread = *v;
  if (auto v = ReadFloat(o, "radius", w)) s.radius = *v;
  if (auto v = ReadFloat(o, "gravity", w)) s.gravity = *v;
  if (auto v = ReadFloat(o, "startScale", w)) s.start_scale = *v;
  if (auto v = ReadFloat(o, "endScale", w)) s.end_scale = *v;
  if (auto v = ReadBool(o, "fade", w)) s.fade = *v;
  if (auto v = ReadBool(o, "playOnStart", w)) s.play_on_start = *v;
  n.AddComponent<ParticleBurst>(std::move(s));
}

void Builder::AddLayouts(Node& n, const json& node, const Where& w) {
  // Without a "layouts" list this returns early, so "layoutOptions" has no effect on its own. An
  // empty list still adds the component.
  if (!node.contains("layouts")) return;
  if (!node["layouts"].is_array()) {
    w.Bad("layouts", "a list of layout records");
    return;
  }
  auto* records = n.AddComponent<LayoutRecords>();
  int index = 0;
  for (const auto& r : node["layouts"]) {
    // Needs a named local because Where holds only a reference to it.
    const std::string recordPath = fmt::format("{} (layout {})", w.path, index);
    const Where rw{t_.file(), recordPath};
    LayoutRecord rec;
    // The default id is the record's position, counted for malformed records too: the third record
    // serves layout 2 unless it lists its own ids. Its log path shows the same number.
    rec.ids = {index++};
    rec.size = n.size_delta();
    rec.pivot = n.pivot();
    rec.pos = n.anchored_position();
    rec.scale = n.local_scale();
    rec.rot = n.local_euler();
    if (!r.is_object()) {
      rw.Bad("layouts", "a layout record object");
      // Kept with the node's own values rather than skipped, so the layout at this position still
      // finds a record.
      records->records.push_back(rec);
      continue;
    }
    if (auto v = ReadString(r, "name", rw)) rec.name = *v;
    if (r.contains("ids")) {
      // One unusable id rejects the whole list and the positional id stays. An empty list passes
      // the test and leaves a record that no layout id can match.
      if (r["ids"].is_array() && std::all_of(r["ids"].begin(), r["ids"].end(), IsInt))
        rec.ids = r["ids"].get<std::vector<int>>();
      else
        rw.Bad("ids", "a list of layout ids");
    }
    if (auto v = ReadVec2(r, "size", rw)) rec.size = *v;
    if (auto v = ReadVec2(r, "pivot", rw)) rec.pivot = *v;
    // The node has no matching value to copy, so a record without this key keeps the struct's
    // default of (0, 0).
    if (auto v = ReadVec2(r, "refAnchor", rw)) rec.ref_anchor = *v;
    if (auto v = ReadVec3(r, "pos", 0, rw)) rec.pos = *v;
    if (auto v = ReadVec3(r, "scale", 1, rw)) rec.scale = *v;
    if (auto v = ReadEuler(r, "rot", rw)) rec.rot = *v;
    if (auto v = ReadString(r, "parent", rw)) rec.parent = *v;
    records->records.push_back(std::move(rec));
  }
  if (const json* opts = ReadObject(node, "layoutOptions", w)) {
    if (auto v = ReadInt(*opts, "changeType", w)) records->change_type = *v;
    if (auto v = ReadInt(*opts, "priority", w)) records->priority = *v;
    if (auto v = ReadBool(*opts, "changeParent", w)) records->change_parent = *v;
  }
}

void Builder::AddData(Node& n, const json& node, const Where& w) {
  const json* data = ReadObject(node, "data", w);
  const json* sprites = ReadObject(node, "sprites", w);
  // The component is added only when at least one of the two objects is present, so its absence
  // means the template attached nothing.
  if (!data && !sprites) return;
  auto* d = n.AddComponent<NodeData>();
  // A deep copy, so changing one node's values affects neither the template nor other instances.
  if (data) d->values = *data;
  if (!sprites) return;
  for (const auto& [key, ref] : sprites->items()) {
    // An unresolved sprite still gets an entry, holding null; reading it by name looks the same as
    // a missing key.
    if (ref.is_string()) d->sprites[key] = t_.Sprite(ref.get<std::string>());
    else w.Bad("sprites", "sprite names as strings");
  }
}

// What one template may hold, checked before anything is resolved or built: far beyond the
// game's own panels (nine levels, a hundred nodes), and small enough that building recurses
// safely and allocates little.
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxNodes = 4096;
// A double because it is compared with the authored number before any conversion to int.
constexpr double kMaxParticles = 1000;
constexpr size_t kMaxLayoutRecords = 64;

// A number under `key` of `component` larger than `max`, as a reason; numbers are compared as
// written, before any conversion could wrap them.
std::optional<std::string> TooLarge(const json& node, const char* component, const char* key, double max,
                                    std::string_view what) {
  // Missing or wrongly typed values are no reason to refuse the template; the readers report them
  // when it is instantiated. The limit itself is allowed: a particle count of 1000 passes and 1001
  // does not.
  if (!node.contains(component) || !node[component].is_object()) return std::nullopt;
  const json& c = node[component];
  if (!c.contains(key) || !c[key].is_number() || c[key].get<double>() <= max) return std::nullopt;
  return fmt::format("{} of {} (at most {})", what, c[key].dump(), max);
}

// Why one node breaks the limits on its own values, or nothing.
std::optional<std::string> NodeOverLimits(const json& node) {
  // The size is counted in bytes, so a text with multi-byte UTF-8 characters reaches the limit
  // with fewer characters. Reading by reference avoids copying a text that may be huge.
  if (node.contains("text") && node["text"].is_object() && node["text"].contains("text") &&
      node["text"]["text"].is_string() && node["text"]["text"].get_ref<const std::string&>().size() > Text::kMaxBytes)
    return fmt::format("a text of {} bytes (at most {})", node["text"]["text"].get_ref<const std::string&>().size(),
                       Text::kMaxBytes);
  if (auto r = TooLarge(node, "text", "size", Text::kMaxFontPx, "a font size")) return r;
  if (auto r = TooLarge(node, "text", "fitMin", Text::kMaxFontPx, "a smallest font size")) return r;
  if (auto r = TooLarge(node, "particles", "count", kMaxParticles, "a particle count")) return r;
  if (node.contains("layouts") && node["layouts"].is_array() && node["layouts"].size() > kMaxLayoutRecords)
    return fmt::format("{} layout records (at most {})", node["layouts"].size(), kMaxLayoutRecords);
  return std::nullopt;
}

// Why the tree breaks the limits, or nothing. Walked with a stack of its own, since the depth
// is not known to be safe yet.
std::optional<std::string> TreeOverLimits(const json& root) {
  // Points into the parsed JSON, which must stay unchanged during the walk.
  struct Visit {
    const json* node;
    size_t depth;
    std::string path;
  };
  // The root counts as depth 1, so a node at depth 64 passes and one at 65 is refused.
  std::vector<Visit> pending{{&root, 1, NodeName(root)}};
  size_t nodes = 0;
  while (!pending.empty()) {
    // Moved out before the pop destroys it; pushing children below may also reallocate the stack.
    const Visit v = std::move(pending.back());
    pending.pop_back();
    // Counted before the comparison: node 4096 is accepted and the next one ends the walk, which
    // bounds the work on oversized trees.
    if (++nodes > kMaxNodes) return fmt::format("more than {} nodes", kMaxNodes);
    if (v.depth > kMaxDepth) return fmt::format("node {} is nested deeper than {} levels", v.path, kMaxDepth);
    if (auto why = NodeOverLimits(*v.node)) return fmt::format("node {}: {}", v.path, *why);
    if (!v.node->contains("children") || !(*v.node)["children"].is_array()) continue;
    // The last child pushed is visited first, so when several nodes break a limit the one reported
    // need not be the first in the file.
    for (const json& child : (*v.node)["children"])
      if (child.is_object()) pending.push_back({&child, v.depth + 1, v.path + "/" + NodeName(child)});
  }
  return std::nullopt;
}

}  // namespace

// --- Template ---

std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string file, const SpriteLookup& lookup) {
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    LogError(fmt::format("Template {}: malformed file: {}", file, e.what()));
    return nullptr;
  }
  if (!parsed.is_object()) {
    LogError(fmt::format("Template {}: malformed file: the top level must be a node object", file));
    return nullptr;
  }
  // Has to precede resolving and building, since both recurse over the tree and rely on its depth
  // being bounded.
  if (const auto why = TreeOverLimits(parsed)) {
    LogError(fmt::format("Template {}: refused: {}", file, *why));
    return nullptr;
  }
  // Uses new because the constructor is private and std::make_shared could not reach it.
  std::shared_ptr<Template> t(new Template(std::move(file), std::move(parsed)));
  // Reads the template's own JSON, as the parsed local has been moved from. Without a lookup the
  // map stays empty and each sprite reads as null.
  if (lookup) t->ResolveSprites(t->json_, NodeName(t->json_), lookup);
  return t;
}

void Template::Resolve(const nlohmann::json& ref, const std::string& path, const SpriteLookup& lookup) {
  if (!ref.is_string()) return;  // reported when instantiated
  const std::string name = ref.get<std::string>();
  // Failed lookups are stored as null too, so a name is looked up once however often it appears,
  // while the warning is repeated for each node that uses it.
  if (sprites_.contains(name)) {
    if (!sprites_[name]) LogWarn(fmt::format("Template {}: node {}: unknown sprite '{}'", file_, path, name));
    return;
  }
  SpritePtr s = lookup(name);
  if (!s) LogWarn(fmt::format("Template {}: node {}: unknown sprite '{}'", file_, path, name));
  sprites_.emplace(name, std::move(s));
}

void Template::ResolveSprites(const nlohmann::json& node, const std::string& path, const SpriteLookup& lookup) {
  // Covers the places the builder takes sprites from: images, particles and the named "sprites"
  // map. A new component with a sprite key must be added here, or its reference will read as null.
  for (const char* key : {"image", "particles"})
    if (node.contains(key) && node[key].is_object() && node[key].contains("sprite"))
      Resolve(node[key]["sprite"], path, lookup);
  if (node.contains("sprites") && node["sprites"].is_object())
    for (const auto& [key, ref] : node["sprites"].items()) Resolve(ref, path, lookup);
  if (!node.contains("children") || !node["children"].is_array()) return;
  for (const auto& child : node["children"])
    if (child.is_object()) ResolveSprites(child, path + "/" + NodeName(child), lookup);
}

SpritePtr Template::Sprite(std::string_view ref) const {
  // The map's transparent comparison lets a string_view be searched without building a string.
  auto it = sprites_.find(ref);
  return it == sprites_.end() ? nullptr : it->second;
}

std::unique_ptr<Node> Instantiate(const Template& t) {
  Builder builder(t);
  auto root = builder.Build(t.json(), "");
  // Must follow Build, which only queues the links, and must run while the builder is still alive.
  builder.Link(*root);
  return root;
}

// The tree is built and linked before it joins the parent, so link paths are resolved while it
// still stands alone.
Node* Instantiate(const Template& t, Node& parent) { return parent.AddChild(Instantiate(t)); }

// --- LayoutRecords, NodeData ---

const LayoutRecord* LayoutRecords::For(int layoutId) const {
  // Records are searched in authored order, so the earlier one wins when two list the same id. The
  // answer points into the vector and is invalidated when records are added or removed.
  for (const auto& r : records)
    for (int id : r.ids)
      if (id == layoutId) return &r;
  return nullptr;
}

namespace {
const json* ValueAt(const json& values, std::string_view key) {
  // The field is public and may have been replaced by something other than an object, which then
  // reads as having no keys.
  if (!values.is_object()) return nullptr;
  auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}
}  // namespace

bool NodeData::Bool(std::string_view key, bool fallback) const {
  const json* v = ValueAt(values, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

int NodeData::Int(std::string_view key, int fallback) const {
  const json* v = ValueAt(values, key);
  // Shares the template's integer test, so 2.5 and 3000000000 both answer the fallback, without a
  // log entry.
  return v && IsInt(*v) ? v->get<int>() : fallback;
}

float NodeData::Float(std::string_view key, float fallback) const {
  const json* v = ValueAt(values, key);
  // Whole numbers are accepted too: a stored 3 reads as 3.0.
  return v && IsFloat(*v) ? v->get<float>() : fallback;
}

std::string NodeData::String(std::string_view key, std::string fallback) const {
  const json* v = ValueAt(values, key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

SpritePtr NodeData::SpriteNamed(std::string_view key) const {
  auto it = sprites.find(key);
  return it == sprites.end() ? nullptr : it->second;
}

}  // namespace eng
