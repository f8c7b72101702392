/*
 * Turns the artwork description into files in the bundle, first planning and then doing the work.
 * Planning walks the archives, queues render jobs and collects manifest entries. The queued jobs
 * then run in two rounds, pictures and sounds first and atlas sheets second, because packing needs
 * the finished pictures. The manifests are merged into the bundle last. The job queue, the list of
 * pending atlases and the counts are shared by the planning methods and belong to one Builder,
 * which is used for a single build.
 */
#include "archives.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "atlas.h"
#include "faces.h"
#include "parallel.h"
#include "svg.h"
#include "synth.h"

namespace artbuild {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using Jobs = std::vector<std::function<void()>>;

// `where` goes into the error text, so a bad description can be traced to its archive or asset.
std::string Str(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j.at(key).is_string()) throw std::runtime_error(fmt::format("{}: missing text \"{}\"", where, key));
  return j.at(key).get<std::string>();
}

// Expects [width, height]; at() throws on a shorter array, where operator[] on a const array would
// be undefined.
Size SizeField(const json& j) { return {j.at(0).get<int>(), j.at(1).get<int>()}; }

// The character is taken as unsigned because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// An atlas whose member pictures are rendered by the first round of jobs and packed by the second.
struct PendingAtlas {
  // Both paths are fixed during planning; the second round writes to them.
  fs::path sheet_file, rects_file;
  std::vector<AtlasEntry> entries;
};

class Builder {
 public:
  Builder(fs::path art, fs::path bundle) : art_(std::move(art)), bundle_(std::move(bundle)) {}

  BuildCounts Build() {
    const fs::path description = art_ / "artwork.json";
    const json root = json::parse(ReadText(description));
    std::vector<std::pair<fs::path, json>> manifests;
    for (const json& archive : root.at("archives")) {
      const std::string name = Str(archive, "name", description.string());
      const fs::path dir = bundle_ / name;
      fs::create_directories(dir);
      json assets = json::array();
      // Plan does no rendering itself, but it reads face styles, so mistakes in those and in the
      // description surface before the first job runs.
      for (const json& asset : archive.at("assets")) assets.push_back(Plan(asset, dir, name));
      manifests.push_back({dir / "manifest.json", assets});
    }
    // Has to finish before the packs start: they read the pictures that these jobs store in the
    // atlas entries.
    RunAll(renders_);
    Jobs packs;
    for (PendingAtlas& atlas : atlases_) packs.push_back([&atlas] { WriteAtlas(atlas); });
    RunAll(packs);
    // Left until both rounds have returned, so a manifest is not updated for pictures that failed
    // to render.
    for (const auto& [file, assets] : manifests) MergeManifest(file, assets);
    counts_.archives = static_cast<int>(manifests.size());
    return counts_;
  }

 private:
  // Queues the work for one asset and answers its manifest entry.
  json Plan(const json& asset, const fs::path& dir, const std::string& archive) {
    const std::string where = fmt::format("archive {}", archive);
    const std::string type = Str(asset, "type", where), name = Str(asset, "name", where);
    if (type == "sprite") return PlanSprite(asset, name, dir);
    if (type == "atlas") return PlanAtlas(name, dir, UiMembers(asset, where));
    if (type == "faces") return PlanAtlas(name, dir, FaceMembers(asset, where));
    if (type == "audio") return PlanSound(asset, name, dir, where);
    throw std::runtime_error(fmt::format("{}: unknown asset type \"{}\"", where, type));
  }

  json PlanSprite(const json& asset, const std::string& name, const fs::path& dir) {
    const fs::path svg = art_ / Str(asset, "svg", name);
    const Size size = SizeField(asset.at("size"));
    const std::string file = name + ".png";
    // Everything is captured by value, since the job runs long after this call and its locals have
    // gone.
    renders_.push_back([svg, size, out = dir / file] { WritePng(RenderSvg(ReadSvg(svg), size, svg.string()).get(), out); });
    ++counts_.pictures;
    json entry = {{"name", name}, {"type", "sprite"}, {"file", file}};
    if (asset.contains("border")) entry["border"] = asset.at("border");
    return entry;
  }

  // One picture of an atlas before rendering. `render` carries all it needs, so PlanAtlas treats
  // drawn sprites and composed card faces alike.
  struct Member {
    std::string name;
    std::function<Picture()> render;
    std::optional<std::array<int, 4>> border;
  };

  std::vector<Member> UiMembers(const json& asset, const std::string& where) {
    const fs::path dir = art_ / Str(asset, "dir", where);
    std::vector<Member> members;
    for (const json& sprite : asset.at("sprites")) {
      const std::string name = Str(sprite, "name", where);
      // Without an "svg" key the file is named after the sprite: "coin" reads coin.svg in the
      // asset's folder.
      const fs::path svg = dir / sprite.value("svg", name + ".svg");
      const double scale = sprite.value("scale", 1.0);
      std::optional<Size> size;
      if (sprite.contains("size")) size = SizeField(sprite.at("size"));
      Member member{name, [svg, scale, size] {
                      const std::string text = ReadSvg(svg);
                      Size s = size ? *size : IntrinsicSize(text, svg.string());
                      // An explicit size wins and `scale` is then ignored. Otherwise the drawing's
                      // own size is scaled and rounded to the nearest pixel: 33 wide at scale 0.5
                      // is 16.5, plus 0.5, giving 17.
                      if (!size) s = {static_cast<int>(s.w * scale + 0.5), static_cast<int>(s.h * scale + 0.5)};
                      return RenderSvg(text, s, svg.string());
                    },
                    std::nullopt};
      if (sprite.contains("border")) member.border = sprite.at("border").get<std::array<int, 4>>();
      members.push_back(std::move(member));
    }
    return members;
  }

  std::vector<Member> FaceMembers(const json& asset, const std::string& where) {
    const Size card = SizeField(asset.at("size"));
    std::vector<Member> members;
    for (FaceDocument& face : FaceDocuments(art_ / Str(asset, "style", where), Str(asset, "prefix", where), card)) {
      // The SVG text is moved into the job, as the face list dies with this loop. The sprite name
      // is copied twice because the entry needs it and the job uses it to label errors.
      members.push_back({face.sprite, [svg = std::move(face.svg), card, name = face.sprite] { return RenderSvg(svg, card, name); },
                         std::nullopt});
    }
    return members;
  }

  json PlanAtlas(const std::string& name, const fs::path& dir, std::vector<Member> members) {
    // Only the file names are lowered: an atlas named "Cards" writes cards.png and cards.json,
    // while its manifest entry keeps the name "Cards".
    const std::string base = Lower(name);
    PendingAtlas& atlas = atlases_.emplace_back();
    atlas.sheet_file = dir / (base + ".png");
    atlas.rects_file = dir / (base + ".json");
    // Sized once, before any address is taken. Growing the vector later would move the entries and
    // leave the queued jobs with dangling pointers.
    atlas.entries.resize(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
      atlas.entries[i].name = members[i].name;
      atlas.entries[i].border = members[i].border;
      // Each job writes the picture of its own entry and nothing else, so jobs of one atlas need
      // no lock between them.
      renders_.push_back([entry = &atlas.entries[i], render = members[i].render] { entry->picture = render(); });
    }
    counts_.pictures += static_cast<int>(members.size());
    return {{"name", name}, {"type", "atlas"}, {"file", base + ".png"}, {"rects", base + ".json"}};
  }

  json PlanSound(const json& asset, const std::string& name, const fs::path& dir, const std::string& where) {
    const std::string file = Str(asset, "file", where), recipe = Str(asset, "synth", where);
    // Sounds share the first round with the pictures, since nothing in the second round depends on
    // them.
    renders_.push_back([recipe, out = dir / file] { WriteSound(Synthesize(recipe), out); });
    ++counts_.sounds;
    return {{"name", name}, {"type", "audio"}, {"file", file}};
  }

  static void WriteAtlas(const PendingAtlas& pending) {
    const Atlas atlas = PackAtlas(pending.entries);
    WritePng(atlas.sheet.get(), pending.sheet_file);
    WriteJson(pending.rects_file, atlas.rects);
  }

  static void WriteJson(const fs::path& file, const json& value) {
    std::ofstream out(file);
    // Ordered JSON writes keys in the order they were inserted, so the same input gives the same
    // text on each build.
    out << value.dump(1) << '\n';
    if (!out) throw std::runtime_error(fmt::format("cannot write {}", file.string()));
  }

  // An archive may also hold checked-in assets (templates): entries of the same name are
  // replaced, others kept in their place, new ones appended.
  static void MergeManifest(const fs::path& file, const json& assets) {
    json manifest = {{"assets", json::array()}};
    if (fs::exists(file)) {
      // Parsing with exceptions off yields a discarded value for broken text, so the check below
      // can name the file in its error. Only the "assets" list is edited; other top-level keys
      // survive.
      manifest = json::parse(ReadText(file), nullptr, false);
      if (manifest.is_discarded() || !manifest.contains("assets") || !manifest.at("assets").is_array()) {
        throw std::runtime_error(fmt::format("{}: not a manifest", file.string()));
      }
    }
    json& list = manifest.at("assets");
    for (const json& asset : assets) {
      // Matching by name keeps repeated builds from piling up duplicates: [a, b] merged with [b,
      // c] gives [a, new b, c], and merging again changes nothing. An old entry without a name
      // compares as empty text.
      auto same = std::find_if(list.begin(), list.end(), [&](const json& a) { return a.value("name", "") == asset.at("name"); });
      if (same != list.end()) {
        *same = asset;
      } else {
        list.push_back(asset);
      }
    }
    WriteJson(file, manifest);
  }

  fs::path art_, bundle_;
  Jobs renders_;
  std::list<PendingAtlas> atlases_;  // stable addresses for the render jobs
  BuildCounts counts_;
};

}  // namespace

BuildCounts BuildArchives(const fs::path& art_dir, const fs::path& bundle_dir) {
  try {
    // JSON errors do not derive from std::runtime_error, so they are converted to keep the promise
    // made in the header. Errors that already have that type pass through unchanged.
    return Builder(art_dir, bundle_dir).Build();
  } catch (const json::exception& e) {
    throw std::runtime_error(fmt::format("artwork description: {}", e.what()));
  }
}

}  // namespace artbuild
