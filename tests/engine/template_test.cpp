/*
 * Checks how JSON templates are parsed and built into node trees. Parsing resolves sprite
 * references through a callback, logs bad values with the path of their node and refuses files
 * that are malformed or too large; Instantiate then makes the nodes and components. Most tests
 * parse a short text through the fixture, build it and look nodes up by path, with a log capture
 * around the steps whose messages matter. The last test goes through real archives on disk, to
 * show that a template keeps its sprites after they are released.
 */
#include "engine/template.h"

#include <gtest/gtest.h>

#include <functional>

#include "asset_fixture.h"
#include "engine/assets.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/scroll_view.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "support/harness.h"

namespace {
using eng::Node;
using eng::Vec2;
using eng::Vec3;

// The sprite has a name and no texture, which is enough here because the tests compare sprites by
// pointer.
eng::SpritePtr FakeSprite(std::string name) {
  auto s = std::make_shared<eng::Sprite>();
  s->name = std::move(name);
  return s;
}

std::vector<std::string> ChildNames(const Node& n) {
  std::vector<std::string> names;
  for (const auto& c : n.children()) names.push_back(c->name());
  return names;
}

std::vector<std::string> NodeNames(const std::vector<eng::Button*>& buttons) {
  std::vector<std::string> names;
  for (auto* b : buttons) names.push_back(b->node().name());
  return names;
}

class TemplateTest : public ::testing::Test {
 protected:
  // The callback stands in for the archives: it knows two references and answers null for others,
  // which is how a test gets an unknown sprite. The file name only serves to label log messages.
  std::shared_ptr<const eng::Template> Parse(std::string_view text, std::string file = "UISetting.json") {
    return eng::Template::Parse(text, std::move(file), [this](std::string_view ref) -> eng::SpritePtr {
      if (ref == "UI/panel_frame") return frame_;
      if (ref == "close") return close_;
      return nullptr;
    });
  }
  // Made anew for each test and handed out by the callback, so a component that shows this very
  // pointer proves that its reference was resolved.
  const eng::SpritePtr frame_ = FakeSprite("panel_frame");
  const eng::SpritePtr close_ = FakeSprite("close");
};

// Shared by three tests. It holds two buttons of the same name at different depths, a key the
// parser doesn't know, and layout records that leave out different fields, so that what they fall
// back to can be seen.
constexpr const char* kPanel = R"({
  "name": "UISetting", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "unknownKey": 12,
  "group": { "alpha": 0.5, "interactable": false },
  "children": [
    { "name": "Frame", "pos": [10, -20], "size": [600, 800], "scale": [0.5, 0.5], "rot": 30, "pivot": [0, 1],
      "image": { "sprite": "UI/panel_frame", "color": "#ff000080", "raycast": false, "preserveAspect": true },
      "layouts": [ { "pos": [1, 2], "size": [300, 400] },
                   { "name": "land", "ids": [2, 3], "scale": [2, 2, 1], "refAnchor": [0.5, 1], "parent": "LandRoot",
                     "rot": [0, 0, 90] } ],
      "layoutOptions": { "changeType": 1, "priority": 50, "changeParent": true },
      "children": [
        { "name": "Title", "active": false,
          "text": { "text": "Settings", "size": 40, "color": "#00ff00", "align": "topLeft", "bold": true, "wrap": false } },
        { "name": "CloseButton", "image": { "sprite": "close" }, "button": {} },
        { "name": "statistics", "image": {}, "button": { "interactable": false } } ] },
    { "name": "CloseButton", "image": {}, "button": {} },
    { "name": "Tail", "data": { "buttonClick": true, "timer": 5, "key": "hello" },
      "sprites": { "on": "close", "off": "UI/panel_frame" } } ] })";

TEST_F(TemplateTest, BuildsTheTreeWithItsComponents) {
  // Starts before parsing, since bad values are reported by Parse as well as by the build.
  eng::LogCapture log;
  auto t = Parse(kPanel);
  ASSERT_NE(t, nullptr);
  auto root = eng::Instantiate(*t);
  ASSERT_NE(root, nullptr);
  // The unknown key in the root passes without a message.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();

  EXPECT_EQ(root->name(), "UISetting");
  EXPECT_EQ(root->anchor_min(), Vec2(0, 0));
  EXPECT_EQ(root->anchor_max(), Vec2(1, 1));
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"Frame", "CloseButton", "Tail"}));
  auto* group = root->GetComponent<eng::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  EXPECT_FALSE(group->interactable());
  // The template does not set this, so it shows the component's default.
  EXPECT_TRUE(group->blocks_raycasts());

  Node* frame = root->FindPath("Frame");
  EXPECT_EQ(frame->anchored_position(), Vec3(10, -20, 0));
  EXPECT_EQ(frame->size_delta(), Vec2(600, 800));
  EXPECT_EQ(frame->pivot(), Vec2(0, 1));
  // Two numbers set x and y only, and z stays 1; a position given as two numbers gets z 0.
  EXPECT_EQ(frame->local_scale(), Vec3(0.5f, 0.5f, 1));
  // A single number for "rot" is a turn about z; the three-number form is used in the second
  // layout record.
  EXPECT_EQ(frame->local_euler(), Vec3(0, 0, 30));
  auto* image = frame->GetComponent<eng::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sprite(), frame_);
  // Eight hex digits carry alpha in the last pair: 80 is 128, so 128/255. The six digits of the
  // title's color below leave alpha at 1.
  EXPECT_EQ(image->color(), (eng::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_FALSE(image->raycast_target());
  EXPECT_TRUE(image->preserve_aspect());

  Node* title = root->FindPath("Frame/Title");
  EXPECT_FALSE(title->active_self());
  auto* text = title->GetComponent<eng::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "Settings");
  EXPECT_EQ(text->font_size(), 40);
  EXPECT_EQ(text->color(), (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(text->align(), eng::TextAlign::TopLeft);
  EXPECT_TRUE(text->bold());
  EXPECT_FALSE(text->wrap());
  EXPECT_EQ(root->FindPath("Frame/CloseButton")->GetComponent<eng::Image>()->sprite(), close_);
}

TEST_F(TemplateTest, ButtonsAreFoundByTheirObjectNames) {
  auto t = Parse(kPanel);
  ASSERT_NE(t, nullptr);
  auto root = eng::Instantiate(*t);
  // The search goes depth first: the buttons inside Frame come before the root's own CloseButton,
  // although that one is nearer the root. A button that is not interactable is still listed.
  EXPECT_EQ(NodeNames(eng::FindButtons(*root)), (std::vector<std::string>{"CloseButton", "statistics", "CloseButton"}));
  const auto closes = eng::FindButtons(*root, "CloseButton");
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(&closes[0]->node(), root->FindPath("Frame/CloseButton"));
  EXPECT_EQ(&closes[1]->node(), root->FindPath("CloseButton"));
  const auto stats = eng::FindButtons(*root, "statistics");
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_FALSE(stats[0]->interactable());
  // Tail only has a data entry called "buttonClick", which does not make it a button.
  EXPECT_TRUE(eng::FindButtons(*root, "Tail").empty());
}

TEST_F(TemplateTest, LayoutRecordsAndDataAreKeptForTheGame) {
  auto t = Parse(kPanel);
  ASSERT_NE(t, nullptr);
  auto root = eng::Instantiate(*t);
  auto* layouts = root->FindPath("Frame")->GetComponent<eng::LayoutRecords>();
  ASSERT_NE(layouts, nullptr);
  ASSERT_EQ(layouts->records.size(), 2u);
  const eng::LayoutRecord& portrait = layouts->records[0];
  // A record without "ids" gets its own index in the list, here 0.
  EXPECT_EQ(portrait.ids, std::vector<int>{0});
  EXPECT_EQ(portrait.pos, Vec3(1, 2, 0));
  EXPECT_EQ(portrait.size, Vec2(300, 400));
  // What a record leaves out is what the node was authored with.
  EXPECT_EQ(portrait.pivot, Vec2(0, 1));
  EXPECT_EQ(portrait.scale, Vec3(0.5f, 0.5f, 1));
  EXPECT_EQ(portrait.rot, Vec3(0, 0, 30));
  const eng::LayoutRecord& land = layouts->records[1];
  EXPECT_EQ(land.name, "land");
  EXPECT_EQ(land.ids, (std::vector<int>{2, 3}));
  // Position and size are missing from this record, so they come from Frame itself, while its
  // scale, rotation and anchor are its own.
  EXPECT_EQ(land.pos, Vec3(10, -20, 0));
  EXPECT_EQ(land.size, Vec2(600, 800));
  EXPECT_EQ(land.scale, Vec3(2, 2, 1));
  EXPECT_EQ(land.ref_anchor, Vec2(0.5f, 1));
  EXPECT_EQ(land.rot, Vec3(0, 0, 90));
  EXPECT_EQ(land.parent, "LandRoot");
  EXPECT_EQ(layouts->For(0), &portrait);
  // For looks for an id listed in a record and not for a position in the list: index 1 exists, but
  // its ids are 2 and 3.
  EXPECT_EQ(layouts->For(1), nullptr);
  EXPECT_EQ(layouts->For(3), &land);
  EXPECT_EQ(layouts->change_type, 1);
  EXPECT_EQ(layouts->priority, 50);
  EXPECT_TRUE(layouts->change_parent);

  auto* data = root->FindPath("Tail")->GetComponent<eng::NodeData>();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->Bool("buttonClick", false));
  EXPECT_EQ(data->Int("timer", 0), 5);
  // A number in the data can be read as an int or as a float.
  EXPECT_FLOAT_EQ(data->Float("timer", 0), 5);
  EXPECT_EQ(data->String("key", ""), "hello");
  EXPECT_EQ(data->Int("key", 7), 7) << "a value of another type reads as the fallback";
  EXPECT_TRUE(data->Bool("absent", true));
  // Named sprites went through the same callback as those of images, so the pointers match.
  EXPECT_EQ(data->SpriteNamed("on"), close_);
  EXPECT_EQ(data->SpriteNamed("off"), frame_);
  EXPECT_EQ(data->SpriteNamed("neither"), nullptr);
}

TEST_F(TemplateTest, MalformedValuesAreNamedAndDefaultsUsed) {
  // Each case is one broken child, the message it must cause and a check on the node that is built
  // all the same.
  struct Case {
    const char* child;     // one child node of a root named R
    const char* logged;    // fragment of the message, after "Template bad.json: node "
    std::function<void(Node& child)> check;
  };
  // A bad value falls back on its own and the rest of the node is kept. Two numbers aim at
  // narrowing: -4294967291 would turn into 5 if cut to 32 bits and pass for a valid count, and
  // 1e300 is valid JSON but does not fit a float.
  const Case cases[] = {
      {R"({"name": "A", "pos": "left"})", "R/A: \"pos\"", [](Node& a) { EXPECT_EQ(a.anchored_position(), Vec3()); }},
      {R"({"name": "A", "size": [1]})", "R/A: \"size\"", [](Node& a) { EXPECT_EQ(a.size_delta(), Vec2(100, 100)); }},
      {R"({"name": "A", "scale": [1, "2"]})", "R/A: \"scale\"", [](Node& a) { EXPECT_EQ(a.local_scale(), Vec3(1, 1, 1)); }},
      {R"({"name": "A", "active": "no"})", "R/A: \"active\"", [](Node& a) { EXPECT_TRUE(a.active_self()); }},
      {R"({"name": 5})", "R/Node: \"name\"", [](Node& a) { EXPECT_EQ(a.name(), "Node"); }},
      {R"({"name": "A", "image": {"color": "#12"}})", "R/A: \"color\"",
       [](Node& a) { EXPECT_EQ(a.GetComponent<eng::Image>()->color(), eng::Color::White()); }},
      {R"({"name": "A", "image": "yes"})", "R/A: \"image\"", [](Node& a) { EXPECT_EQ(a.GetComponent<eng::Image>(), nullptr); }},
      {R"({"name": "A", "text": {"text": "x", "size": -3, "align": "middle"}})", "R/A: \"size\"",
       [](Node& a) {
         EXPECT_EQ(a.GetComponent<eng::Text>()->font_size(), 32);
         // "middle" is not a known alignment and falls back to Center; the bad size beside it does
         // not cost the node its text.
         EXPECT_EQ(a.GetComponent<eng::Text>()->align(), eng::TextAlign::Center);
         EXPECT_EQ(a.GetComponent<eng::Text>()->text(), "x");
       }},
      {R"({"name": "A", "group": {"alpha": 2}})", "R/A: \"alpha\"",
       [](Node& a) { EXPECT_FLOAT_EQ(a.GetComponent<eng::CanvasGroup>()->alpha(), 1); }},
      {R"({"name": "A", "toggle": {"isOn": "on"}})", "R/A: \"isOn\"", [](Node& a) { EXPECT_FALSE(a.GetComponent<eng::Toggle>()->is_on()); }},
      {R"({"name": "A", "toggle": {"group": "Z"}})", "R/A: \"group\" names \"Z\", which is not in the template",
       [](Node& a) { EXPECT_EQ(a.GetComponent<eng::Toggle>()->group(), nullptr); }},
      {R"({"name": "A", "children": [{"name": "B"}], "toggle": {"group": "A/B"}})", "R/A: group \"A/B\" has no toggleGroup",
       [](Node& a) { EXPECT_EQ(a.GetComponent<eng::Toggle>()->group(), nullptr); }},
      {R"({"name": "A", "scroll": {"content": "Nope"}})", "R/A: \"content\" names \"Nope\"",
       [](Node& a) { EXPECT_EQ(a.GetComponent<eng::ScrollView>()->content(), nullptr); }},
      {R"({"name": "A", "particles": {"count": -1, "lifetime": [2, 1]}})", "R/A: \"count\"",
       [](Node& a) {
         EXPECT_EQ(a.GetComponent<eng::ParticleBurst>()->settings().count, 20);
         EXPECT_FLOAT_EQ(a.GetComponent<eng::ParticleBurst>()->settings().lifetime_max, 1);
       }},
      {R"({"name": "A", "layouts": {"pos": [0, 0]}})", "R/A: \"layouts\"",
       [](Node& a) { EXPECT_EQ(a.GetComponent<eng::LayoutRecords>(), nullptr); }},
      {R"({"name": "A", "layouts": [{"ids": ["x"]}, 4]})", "R/A (layout 0): \"ids\"",
       [](Node& a) {
         const auto& r = a.GetComponent<eng::LayoutRecords>()->records;
         // The 4 is no record, but it still takes a place in the list. Its ids then fall back to
         // its index, 1, just as the first record's bad ids fall back to 0.
         ASSERT_EQ(r.size(), 2u);
         EXPECT_EQ(r[0].ids, std::vector<int>{0});
         EXPECT_EQ(r[1].ids, std::vector<int>{1});
       }},
      {R"({"name": "A", "particles": {"count": -4294967291}})", "R/A: \"count\"",
       [](Node& a) { EXPECT_EQ(a.GetComponent<eng::ParticleBurst>()->settings().count, 20); }},
      {R"({"name": "A", "pos": [1e300, 0]})", "R/A: \"pos\"", [](Node& a) { EXPECT_EQ(a.anchored_position(), Vec3()); }},
      {R"({"name": "A", "children": "B"})", "R/A: \"children\"", [](Node& a) { EXPECT_EQ(a.ChildCount(), 0u); }},
      {R"({"name": "A", "children": [7, {"name": "B"}]})", "R/A: child 0 is not a node object",
       [](Node& a) { EXPECT_EQ(ChildNames(a), std::vector<std::string>{"B"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    // One capture per case, so a message from an earlier case can't satisfy this one.
    eng::LogCapture log;
    // Wraps the child in a root named R, which is why the expected paths begin with "R/".
    auto t = Parse(std::string(R"({"name": "R", "children": [)") + c.child + "]}", "bad.json");
    ASSERT_NE(t, nullptr);
    auto root = eng::Instantiate(*t);
    // Also guards Child(0) below: a bad value must not drop the node.
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_TRUE(log.Contains(std::string("Template bad.json: node ") + c.logged)) << (log.lines().empty() ? "" : log.lines().front());
    c.check(*root->Child(0));
  }
}

TEST_F(TemplateTest, MalformedFilesAnswerNullAndAreNamed) {
  // The first and third are not valid JSON. The other two are, but a template's top level must be
  // an object.
  for (const char* text : {"{ \"name\": ", "[1, 2]", "", "\"UISetting\""}) {
    SCOPED_TRACE(text);
    eng::LogCapture log;
    EXPECT_EQ(Parse(text, "Bundle/theme/Theme.json"), nullptr);
    EXPECT_TRUE(log.Contains("Template Bundle/theme/Theme.json: malformed file"));
  }
}

namespace {

// A chain of `depth` nodes, each the only child of the one before.
std::string Nested(int depth) {
  std::string text;
  // Opens all the levels first and then closes them, so for depth 2 the text nests one object in
  // the other's children and the innermost list stays empty. With one name throughout, a path
  // reads N/N/N.
  for (int i = 0; i < depth; ++i) text += R"({"name": "N", "image": {"sprite": "close"}, "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

// A root with `count` children of this body.
std::string Wide(int count, const std::string& child = R"({"name": "C"})") {
  // The root counts as a node too: 4095 children make 4096 nodes, the most that is accepted, and
  // 4096 children make one too many.
  std::string text = R"({"name": "R", "children": [)";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + child;
  return text + "]}";
}

// `count` empty layout records, comma separated.
std::string Records(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i ? ",{}" : "{}";
  return text;
}

}  // namespace

// What a template may hold is bounded when it is read; beyond that it is refused with the reason,
// before anything is resolved or built (20,000 nested nodes overflowed the stack, 50,000,000
// particles took 16 GB).
TEST_F(TemplateTest, TemplatesBeyondTheLimitsAreRefusedWithTheReason) {
  // One byte over the limit and exactly at it. The refusal expected below quotes 8193 bytes, so
  // changing kMaxBytes means changing that message too.
  const std::string longText(eng::Text::kMaxBytes + 1, 'x');
  const std::string fullText(eng::Text::kMaxBytes, 'x');
  // Most limits are tried on both sides, as with 64 and 65 levels, so a bound that is off by one
  // shows up. The smallest font size of 4294967296 is 2 to the 32nd and would become 0 in 32 bits;
  // the message must quote it in full, so the check has to come before any narrowing.
  const struct {
    const char* what;
    std::string text;
    const char* refusal;  // null: accepted
  } cases[] = {
      {"20000 levels", Nested(20000), "node N/N/N"},
      {"65 levels", Nested(65), "is nested deeper than 64 levels"},
      {"64 levels", Nested(64), nullptr},
      {"4097 nodes", Wide(4096), "more than 4096 nodes"},
      {"4096 nodes", Wide(4095), nullptr},
      {"a long text", Wide(1, R"({"name": "T", "text": {"text": ")" + longText + R"("}})"), "node R/T: a text of 8193 bytes"},
      {"a text at the bound", Wide(1, R"({"name": "T", "text": {"text": ")" + fullText + R"("}})"), nullptr},
      {"a huge font", Wide(1, R"({"name": "T", "text": {"size": 513}})"), "node R/T: a font size of 513"},
      {"a huge smallest font", Wide(1, R"({"name": "T", "text": {"fitMin": 4294967296}})"), "a smallest font size of 4294967296"},
      {"fifty million particles", Wide(1, R"({"name": "P", "particles": {"count": 50000000}})"),
       "node R/P: a particle count of 50000000 (at most 1000)"},
      {"a thousand particles", Wide(1, R"({"name": "P", "particles": {"count": 1000}})"), nullptr},
      {"65 layout records", Wide(1, R"({"name": "L", "layouts": [)" + Records(65) + "]}"),
       "node R/L: 65 layout records (at most 64)"},
      {"64 layout records", Wide(1, R"({"name": "L", "layouts": [)" + Records(64) + "]}"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::LogCapture log;
    const auto t = Parse(c.text, "Deep.json");
    if (!c.refusal) {
      ASSERT_NE(t, nullptr);
      // Being accepted by the parser is not enough: a template right at the limit must also build.
      EXPECT_NE(eng::Instantiate(*t), nullptr);
      continue;
    }
    EXPECT_EQ(t, nullptr);
    // Checked apart from the reason, so that the message names the file as well as the cause.
    EXPECT_TRUE(log.Contains("Template Deep.json: refused: ")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_TRUE(log.Contains(c.refusal)) << (log.lines().empty() ? "" : log.lines().front());
  }
}

TEST_F(TemplateTest, UnknownSpritesAreNamedWithTheirNode) {
  eng::LogCapture log;
  auto t = Parse(R"({"name": "R", "children": [{"name": "Icon", "image": {"sprite": "UI/nothing"}},
                    {"name": "Fx", "particles": {"sprite": "spark"}}]})", "icons.json");
  ASSERT_NE(t, nullptr);
  // Both messages are there before Instantiate runs, so references are resolved while parsing, for
  // particles as well as images.
  EXPECT_TRUE(log.Contains("Template icons.json: node R/Icon: unknown sprite 'UI/nothing'"));
  EXPECT_TRUE(log.Contains("Template icons.json: node R/Fx: unknown sprite 'spark'"));
  auto root = eng::Instantiate(*t);
  auto* image = root->FindPath("Icon")->GetComponent<eng::Image>();
  // An unknown sprite costs the image its picture but not the component.
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sprite(), nullptr);
}

TEST_F(TemplateTest, TogglesJoinTheirGroupAndShowTheirGraphic) {
  // Paths start from different places: "group" is looked up from the root of the template, while
  // "graphic" is looked up below the toggle, so the three toggles each find their own Check.
  auto t = Parse(R"({"name": "Panel", "children": [
      {"name": "Difficulty", "toggleGroup": {},
       "children": [
         {"name": "left", "toggle": {"isOn": true, "group": "Difficulty", "graphic": "Check"}, "children": [{"name": "Check"}]},
         {"name": "middle", "toggle": {"group": "Difficulty", "graphic": "Check"}, "children": [{"name": "Check"}]},
         {"name": "right", "toggle": {"isOn": true, "group": "Difficulty", "graphic": "Check"}, "children": [{"name": "Check"}]}]},
      {"name": "sound", "toggle": {"isOn": false, "graphic": "Check"}, "children": [{"name": "Check"}]}]})");
  ASSERT_NE(t, nullptr);
  auto root = eng::Instantiate(*t);
  auto* group = root->FindPath("Difficulty")->GetComponent<eng::ToggleGroup>();
  ASSERT_NE(group, nullptr);
  // All three toggles have joined, including the one that was not authored on.
  ASSERT_EQ(group->Toggles().size(), 3u);
  // Two authored on: the group keeps only the first.
  std::vector<bool> on, shown;
  for (const char* name : {"left", "middle", "right"}) {
    Node* n = root->FindPath(std::string("Difficulty/") + name);
    on.push_back(n->GetComponent<eng::Toggle>()->is_on());
    shown.push_back(n->FindPath("Check")->active_self());
    EXPECT_EQ(n->GetComponent<eng::Toggle>()->group(), group);
  }
  EXPECT_EQ(on, (std::vector<bool>{true, false, false}));
  // Each graphic is active exactly when its toggle is on, without a click. The "on" authored for
  // the right toggle was undone, so its Check has to be hidden again too.
  EXPECT_EQ(shown, on);
  auto* sound = root->FindPath("sound")->GetComponent<eng::Toggle>();
  EXPECT_EQ(sound->group(), nullptr);
  // A toggle without a group sets its graphic in the same way.
  EXPECT_FALSE(root->FindPath("sound/Check")->active_self());
}

TEST_F(TemplateTest, ScrollViewsAndParticlesAreConfigured) {
  auto t = Parse(R"({"name": "Panel", "children": [
      {"name": "Scroll", "scroll": {"content": "Viewport/Content", "inertia": false, "decelerationRate": 0.5},
       "children": [{"name": "Viewport", "children": [{"name": "Content"}]}]},
      {"name": "Sparks", "particles": {"sprite": "close", "count": 12, "lifetime": [0.5, 1], "speed": [100, 300],
       "gravity": -400, "direction": 45, "spread": 30, "startScale": 1.5, "endScale": 0.2, "fade": false,
       "spin": [-90, 90], "radius": 8, "size": [16, 24], "color": "#ffff00", "playOnStart": true}}]})");
  ASSERT_NE(t, nullptr);
  auto root = eng::Instantiate(*t);
  auto* view = root->FindPath("Scroll")->GetComponent<eng::ScrollView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->content(), root->FindPath("Scroll/Viewport/Content"));
  // The template names only the content. The viewport is the content's parent, and the build gives
  // it the mask that clips and puts the drag handler on the scroll node itself.
  EXPECT_EQ(view->viewport(), root->FindPath("Scroll/Viewport"));
  EXPECT_NE(root->FindPath("Scroll/Viewport")->GetComponent<eng::RectMask>(), nullptr);
  EXPECT_NE(root->FindPath("Scroll")->GetComponent<eng::PointerHandler>()->on_drag, nullptr);
  EXPECT_FALSE(view->inertia);
  EXPECT_FLOAT_EQ(view->deceleration_rate, 0.5f);

  // A reference into the component, valid only while root is alive.
  const auto& s = root->FindPath("Sparks")->GetComponent<eng::ParticleBurst>()->settings();
  EXPECT_EQ(s.sprite, close_);
  EXPECT_EQ(s.count, 12);
  // Arrays compare a whole row of fields at once and exactly. Ranges arrive as two numbers,
  // smaller first, and fill the min and max fields in that order.
  EXPECT_EQ((std::array{s.lifetime_min, s.lifetime_max, s.speed_min, s.speed_max, s.spin_min, s.spin_max}),
            (std::array{0.5f, 1.f, 100.f, 300.f, -90.f, 90.f}));
  EXPECT_EQ((std::array{s.gravity, s.direction, s.spread, s.start_scale, s.end_scale, s.radius}),
            (std::array{-400.f, 45.f, 30.f, 1.5f, 0.2f, 8.f}));
  EXPECT_FALSE(s.fade);
  EXPECT_TRUE(s.play_on_start);
  EXPECT_EQ(s.size, Vec2(16, 24));
  EXPECT_EQ(s.color, (eng::Color{1, 1, 0, 1}));
}

TEST(TemplateFromArchive, KeepsItsSpritesAfterTheArchivesAreReleased) {
  testing_support::TempDir temp;
  const auto bundle = temp.path() / "Bundle";
  fixture::WritePng(bundle / "panelres" / "ui.png", 32, 32);
  // The rect covers the upper 16 of the picture's 32 rows, so its height tells a cut sprite from
  // the whole image.
  fixture::WriteText(bundle / "panelres" / "ui.json", R"({"sprites": [{"name": "panel_frame", "x": 0, "y": 0, "w": 32, "h": 16}]})");
  fixture::WriteText(bundle / "panelres" / "manifest.json",
                     R"({"assets": [{"name": "UI", "type": "atlas", "file": "ui.png", "rects": "ui.json"}]})");
  fixture::WritePng(bundle / "theme" / "icon.png", 3, 5);
  // The root's sprite is an atlas name and a rect name from the other archive; the child's is a
  // plain sprite of the template's own archive.
  fixture::WriteText(bundle / "theme" / "Theme.json", R"({"name": "UITheme", "image": {"sprite": "UI/panel_frame"},
      "children": [{"name": "Icon", "image": {"sprite": "icon"}}]})");
  fixture::WriteText(bundle / "theme" / "manifest.json", R"({"assets": [
      {"name": "icon", "type": "sprite", "file": "icon.png"},
      {"name": "Theme", "type": "template", "file": "Theme.json"}]})");

  // Declared before the template and the tree, so it is destroyed after them: both hold sprites
  // whose textures were made with it.
  fixture::SoftwareRenderer renderer;
  ASSERT_NE(renderer.get(), nullptr);
  // Lives outside the block below, so it outlasts the Assets object and its archives.
  std::shared_ptr<const eng::Template> t;
  {
    eng::LogCapture log;
    eng::Assets assets(temp.path(), renderer.get());
    // Opened first, so that the atlas is there when the template's references are resolved.
    // Without it the log would not stay empty.
    ASSERT_NE(assets.Open("panelres"), nullptr);
    eng::Archive* theme = assets.Open("theme");
    ASSERT_NE(theme, nullptr);
    t = theme->LoadTemplate("Theme");
    ASSERT_NE(t, nullptr);
    // A second load gives the same object back, so the file is not parsed again.
    EXPECT_EQ(theme->LoadTemplate("Theme"), t) << "kept parsed";
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Both archives are released, and at the end of the block the Assets object goes too. From
    // then on only the template can keep the sprites alive.
    assets.Release("theme");
    assets.Release("panelres");
  }
  // Built only now, so the sprites must come from the template itself.
  auto root = eng::Instantiate(*t);
  const auto& frame = root->GetComponent<eng::Image>()->sprite();
  const auto& icon = root->FindPath("Icon")->GetComponent<eng::Image>()->sprite();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(frame->name, "panel_frame");
  EXPECT_EQ(frame->rect.h, 16);
  // The width of the 3x5 picture: a plain sprite covers its whole image.
  EXPECT_EQ(icon->rect.w, 3);
  ASSERT_NE(icon->texture, nullptr);
  // Looks past the shared pointer at the texture inside, which must not have been freed with the
  // archive.
  EXPECT_NE(icon->texture->get(), nullptr);
}

}  // namespace
