/*
 * Turns archive folders, each with a manifest, into sprites, atlas cells, templates, audio paths
 * and raw pixels that are looked up by name. Opening an archive reads its manifest only; pictures
 * are decoded when first asked for, or earlier on worker threads by a prefetch that the later load
 * collects. Each archive remembers the mip level at which a picture is held, where a lower number
 * is finer and 0 is the whole picture, and decodes again only when something finer is wanted. A
 * decoded picture becomes a texture only if there is a renderer; without one, sprites carry their
 * rectangle and border alone. Templates and slashed references can reach across the archives that
 * are open, but a lookup never opens another one.
 */
#include "engine/assets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <future>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/picture_file.h"
#include "engine/picture_limits.h"
#include "engine/template.h"

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The largest text files read whole: a manifest or an atlas's rectangles (a hundred thousand
// entries fit), a template, a language file; each is some thousand times what the game ships.
constexpr size_t kMaxListBytes = size_t{16} << 20;
constexpr size_t kMaxTemplateBytes = size_t{4} << 20;
constexpr size_t kMaxTextFileBytes = size_t{4} << 20;

// A text file read whole, or nothing: it cannot be read, or it holds more than was allowed (read
// in pieces, so a device or a pipe posing as a file never fills memory).
struct FileText {
  std::optional<std::string> text;
  bool too_large = false;
};

// The size is checked before a piece is appended, so the text never grows past maxBytes, and a
// file of exactly that size is still accepted.
FileText ReadFile(const fs::path& file, size_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text;
  std::array<char, 1 << 16> piece;
  // The last piece is usually short, which makes read() fail although bytes arrived, hence the
  // gcount test. A file of 100000 bytes comes as 65536, then 34464 with the stream failed, then 0,
  // which ends the loop.
  while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
    if (text.size() + static_cast<size_t>(in.gcount()) > maxBytes) return {std::nullopt, true};
    text.append(piece.data(), static_cast<size_t>(in.gcount()));
  }
  // End of file and a device error both end the loop; only bad() tells them apart. Without this
  // test, half a file would pass as the whole text.
  if (in.bad()) return {};
  return {std::move(text)};
}

std::string TooLarge(std::string_view label, size_t maxBytes) {
  return fmt::format("{} is larger than {} bytes", label, maxBytes);
}

// An archive name becomes one folder directly under Bundle, so anything that could name another
// level is refused, the backslash on every platform.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::optional<AssetType> TypeNamed(std::string_view type) {
  if (type == "sprite") return AssetType::Sprite;
  if (type == "atlas") return AssetType::Atlas;
  if (type == "template") return AssetType::Template;
  if (type == "audio") return AssetType::Audio;
  if (type == "font") return AssetType::Font;
  return std::nullopt;
}

// Borders are pixels of a picture, so none is wider than the largest picture.
bool ReadBorder(const json& value, float (&border)[4]) {
  // All four values are checked before the first is written, so a malformed border leaves the
  // caller's array as it was; the callers count on that when they log that none is used.
  if (!value.is_array() || value.size() != 4) return false;
  for (const auto& v : value)
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxPictureSide)) return false;
  for (size_t i = 0; i < 4; ++i) border[i] = value[i].get<float>();
  return true;
}

// Reads one manifest entry; answers nullopt after logging why it was refused.
std::optional<AssetInfo> ReadEntry(const json& e, size_t index, const fs::path& folder, const std::string& where) {
  auto refuse = [&](std::string_view why) {
    LogError(fmt::format("Assets: {}: entry {} refused: {}", where, index, why));
    return std::nullopt;
  };
  if (!e.is_object()) return refuse("not an object");
  // Each key is tested with contains() before it is read, because operator[] on a const json must
  // not be given a missing key.
  if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
    return refuse("no \"name\"");
  AssetInfo info;
  info.name = e["name"].get<std::string>();
  const std::string what = "'" + info.name + "'";
  if (!e.contains("type") || !e["type"].is_string()) return refuse(what + " has no \"type\"");
  const auto type = TypeNamed(e["type"].get<std::string>());
  if (!type) return refuse(what + " has unknown type \"" + e["type"].get<std::string>() + "\"");
  info.type = *type;
  // Logs its own refusal, so the entry is named once with the reason.
  auto readPath = [&](const char* key, fs::path& out) {
    if (!e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty()) {
      refuse(fmt::format("{} has no \"{}\" path", what, key));
      return false;
    }
    // Normalising comes before the check so that harmless detours pass: "a/../b.png" becomes
    // "b.png", while "../b.png" keeps its leading ".." and is refused.
    const fs::path p = fs::path(e[key].get<std::string>()).lexically_normal();
    if (!IsContainedRelativePath(p)) {
      refuse(fmt::format("{} path \"{}\" leaves the archive folder", what, e[key].get<std::string>()));
      return false;
    }
    out = folder / p;
    return true;
  };
  if (!readPath("file", info.file)) return std::nullopt;
  if (info.type == AssetType::Atlas && !readPath("rects", info.rects)) return std::nullopt;
  // A bad border costs the entry only its border; the asset itself is still listed.
  if (e.contains("border") && !ReadBorder(e["border"], info.border))
    LogError(fmt::format("Assets: {}: {} has a malformed \"border\" (four pixel counts of 0 to {} wanted); none used",
                         where, what, kMaxPictureSide));
  return info;
}

// The texture may be null, when there is no renderer, and may be shared: all cells of an atlas
// point to the same one and differ in their rectangles.
SpritePtr MakeSpriteRecord(std::string name, std::shared_ptr<Texture> texture, SDL_Rect rect, const float (&border)[4]) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->texture = std::move(texture);
  s->rect = rect;
  for (int i = 0; i < 4; ++i) s->border[i] = border[i];
  return s;
}

// Null passes straight through and a surface already in the wanted format is handed back uncopied.
// Null for a surface that was not null means the conversion failed and SDL_GetError has the
// reason.
SurfacePtr ToRgba(SurfacePtr surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  return SurfacePtr(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

using Decoded = DecodedPicture;

// What to decode and for whom: the software compositor takes its own pixels at a mip level.
struct DecodeRequest {
  fs::path file;
  bool software = false;
  int detail = 0;
};

Decoded DecodeSurface(const fs::path& file) {
  Decoded d;
  d.pixels = DecodePictureFile(file, d.error);
  if (d.pixels) d.width = d.pixels->w, d.height = d.pixels->h;
  return d;
}

// PNG files are read straight into drawing pixels; JPEG files go through a decoded surface that
// is dropped as soon as it is converted.
Decoded DecodeForSoftware(const fs::path& file, int detail) {
  Decoded d;
  // The header is checked first because it decides the route, and a file refused here is never
  // decoded.
  const auto header = CheckPictureFile(file, d.error);
  if (!header) return d;
  if (header->format == PictureFormat::Png) {
    PngPicture png = ReadPng(file, detail, d.error);
    if (png.image.empty()) return d;
    d.width = png.width, d.height = png.height, d.level = png.level;
    d.soft = std::make_unique<SoftImage>(std::move(png.image));
    return d;
  }
  Decoded surface = DecodeSurface(file);
  if (!surface.pixels) return surface;
  SoftImage image = SoftImage::FromSurface(*surface.pixels);
  if (image.empty()) {
    d.error = SDL_GetError();
    return d;
  }
  // The size recorded is that of the whole picture, even when the image kept is a halved one;
  // sprite rectangles and the bounds check of atlas cells are in these full-size pixels, and level
  // tells how far the image was reduced.
  d.width = image.width(), d.height = image.height();
  d.level = std::clamp(detail, 0, DeepestMipLevel(d.width, d.height));
  d.soft = std::make_unique<SoftImage>(d.level > 0 ? image.Halved(d.level) : std::move(image));
  return d;
}

Decoded Decode(const DecodeRequest& request) {
  return request.software ? DecodeForSoftware(request.file, request.detail) : DecodeSurface(request.file);
}

// Decode on a thread of our own: SDL keeps a failure's message per thread and frees it only
// when told, so the thread's record is dropped once the message has been copied.
Decoded DecodeOnWorker(const DecodeRequest& request) {
  Decoded d = Decode(request);
  SDL_TLSCleanup();
  return d;
}

// Decodes the files side by side: decoding dominates loading and each file is independent.
// Falls back to decoding in turn when no thread can be started.
std::vector<Decoded> DecodeAll(const std::vector<DecodeRequest>& requests) {
  // The result has its full length before any thread starts, so each worker writes to a slot of
  // its own and the vector never moves under them; no lock is needed.
  std::vector<Decoded> out(requests.size());
  std::vector<std::future<void>> running;
  try {
    // If a thread cannot be started, running holds exactly the requests that did get one. With
    // five requests and a failure on the third, running has two entries and the loop below decodes
    // numbers 2, 3 and 4 on this thread.
    for (size_t i = 0; i < requests.size(); ++i)
      running.push_back(std::async(std::launch::async, [&out, &requests, i] { out[i] = DecodeOnWorker(requests[i]); }));
  } catch (const std::system_error&) {
    // The files without a thread are decoded below.
  }
  // The workers write into out and read requests by reference, so all of them must be done before
  // the function returns.
  for (auto& r : running) r.wait();
  for (size_t i = running.size(); i < requests.size(); ++i) out[i] = Decode(requests[i]);
  return out;
}

// A lookup by name takes a picture at whatever level it is kept (loading the whole one if none).
constexpr int kAnyDetail = -1;

}  // namespace

// Judges the path by its text alone and refuses any ".." part, even one that would cancel out, so
// callers normalise first. The root tests matter on Windows, where "C:x" and "\x" are not absolute
// and yet ignore the folder they are joined to.
bool IsContainedRelativePath(const fs::path& path) {
  if (path.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

// --- Archive ---

Archive::Archive(Assets& owner, std::string name, fs::path folder, std::vector<AssetInfo> assets)
    : owner_(owner), name_(std::move(name)), folder_(std::move(folder)), assets_(std::move(assets)) {
  // emplace leaves an existing key alone, so the first entry of a repeated name wins. The pointers
  // lead into assets_ and also serve as keys of prefetched_ and kept_level_, so assets_ must not
  // be changed after this.
  for (const AssetInfo& a : assets_) first_named_.emplace(a.name, &a);
}

const AssetInfo* Archive::Info(std::string_view name) const {
  const auto it = first_named_.find(name);
  return it == first_named_.end() ? nullptr : it->second;
}

// Gives log messages a short path with forward slashes, such as "Bundle/ui/img/a.png", instead of
// the full location on the player's disk.
std::string Archive::Label(const fs::path& file) const {
  return "Bundle/" + name_ + "/" + file.lexically_relative(folder_).generic_string();
}

// Takes over the decoding that Prefetch started for this entry, waiting for it if need be, or else
// decodes now on the calling thread. The prefetched entry is used up either way.
DecodedPicture Archive::TakePicture(const AssetInfo& info, int detail) {
  const auto it = prefetched_.find(&info);
  // A reference that takes any detail (a template's sprite) takes a decoding under way at the
  // level it was started at, rather than decoding the whole picture beside it.
  if (detail < 0) detail = it != prefetched_.end() ? it->second.detail : 0;
  const DecodeRequest request{info.file, owner_.decodes_for_software(), detail};
  if (it == prefetched_.end()) return Decode(request);
  // A prefetch serves if it is at least as fine as asked. One started at level 2 answers a request
  // for 3, but for level 1 its result is dropped and the file is decoded again.
  const bool fineEnough = it->second.detail <= detail;
  DecodedPicture decoded = it->second.picture.get();
  prefetched_.erase(it);
  return fineEnough ? std::move(decoded) : Decode(request);
}

// A picture kept at level 1 satisfies a request for 1 or 2 but not for 0; a negative detail is
// satisfied by whatever level is kept. False when nothing has been kept for the entry.
bool Archive::HoldsAtDetail(const AssetInfo& info, int detail) const {
  const auto it = kept_level_.find(&info);
  return it != kept_level_.end() && (detail < 0 || it->second <= detail);
}

void Archive::Prefetch(const std::vector<std::string>& names, int detail) {
  for (const auto& name : names) {
    const AssetInfo* info = Info(name);
    // Unknown names are passed over without a message, since the load itself will report them. An
    // entry already being decoded is left as it is, even if this call asks for a finer level;
    // TakePicture sorts that out.
    if (!info || prefetched_.count(info) || HoldsAtDetail(*info, detail)) continue;
    if (info->type != AssetType::Sprite && info->type != AssetType::Atlas) continue;
    const DecodeRequest request{info->file, owner_.decodes_for_software(), detail};
    try {
      // The request is captured by value because the thread outlives this call. A future from
      // std::async waits in its destructor, so dropping a pending entry, or the whole archive,
      // blocks until that decoding ends.
      prefetched_.emplace(info, Pending{detail, std::async(std::launch::async, [request] { return DecodeOnWorker(request); })});
    } catch (const std::system_error&) {
      return;  // no thread to spare: the loads decode in turn
    }
  }
}

// Puts finer pixels into the texture the atlas cells already share, so sprites handed out earlier
// sharpen without being looked up again. It never loads an atlas for the first time, and without a
// texture or a software picture it answers false.
bool Archive::RefineAtlas(std::string_view name, int detail) {
  const AssetInfo* info = Info(name);
  const auto found = atlases_.find(name);
  if (!info || info->type != AssetType::Atlas || found == atlases_.end()) return false;
  // Without this, a negative detail would count as satisfied by any level and nothing would be
  // refined.
  detail = std::max(detail, 0);
  if (HoldsAtDetail(*info, detail)) return true;
  Texture* texture = found->second.empty() ? nullptr : found->second.front()->texture.get();
  if (!texture) return false;
  DecodedPicture decoded = TakePicture(*info, detail);
  // The cells keep the rectangles they were given on loading, so a picture whose size differs from
  // the texture's cannot take its place.
  if (!decoded.soft || decoded.width != texture->width() || decoded.height != texture->height()) return false;
  if (!texture->Refine(std::move(*decoded.soft), decoded.level)) return false;
  kept_level_[info] = decoded.level;
  return true;
}

SpritePtr Archive::LoadSpriteAsset(const AssetInfo& info, int detail) {
  // Both tests are needed: a sprite may be present but too coarse. It is then decoded again and a
  // new record replaces it, while holders of the old one keep it through their shared pointer.
  if (auto it = sprites_.find(info.name); it != sprites_.end() && HoldsAtDetail(info, detail)) return it->second;
  return MakeSpriteAsset(info, TakePicture(info, detail));
}

// A failure records nothing, so the next request tries again and logs again, unlike an atlas,
// which is held empty after failing. A coarser sprite loaded before stays in the map.
SpritePtr Archive::MakeSpriteAsset(const AssetInfo& info, DecodedPicture picture) {
  if (!picture.ok()) {
    LogError(fmt::format("Assets: cannot load sprite '{}' from {}: {}", info.name, Label(info.file), picture.error));
    return nullptr;
  }
  std::shared_ptr<Texture> texture;
  if (owner_.renderer()) {
    texture = owner_.MakeTexture(picture, Label(info.file));
    if (!texture) return nullptr;
  }
  auto sprite = MakeSpriteRecord(info.name, std::move(texture), SDL_Rect{0, 0, picture.width, picture.height}, info.border);
  sprites_.insert_or_assign(info.name, sprite);
  kept_level_[&info] = picture.level;
  return sprite;
}

// The pointer leads to the list inside atlases_. A later call that needs a finer level clears and
// refills that same list, so callers who want to keep sprites must copy their pointers out.
const std::vector<SpritePtr>* Archive::Atlas(const AssetInfo& info, int detail) {
  auto found = atlases_.find(info.name);
  if (found != atlases_.end() && HoldsAtDetail(info, detail)) return &found->second;
  auto& cells = atlases_[info.name];
  cells.clear();
  // An atlas that fails stays empty and counts as held, so it is reported once.
  kept_level_[&info] = 0;
  const std::string rectsLabel = Label(info.rects);
  const FileText read = ReadFile(info.rects, kMaxListBytes);
  if (!read.text) {
    LogError(fmt::format("Assets: atlas '{}': {}", info.name,
                         read.too_large ? TooLarge(rectsLabel, kMaxListBytes) : "cannot read " + rectsLabel));
    // The picture will not be fetched any more, so a prefetch of it is dropped here; otherwise its
    // pixels would stay in memory as long as the archive.
    prefetched_.erase(&info);
    return &cells;
  }
  const json rects = json::parse(*read.text, nullptr, false);
  if (rects.is_discarded() || !rects.is_object() || !rects.contains("sprites") || !rects["sprites"].is_array()) {
    LogError(fmt::format("Assets: atlas '{}': malformed {} (an object with a \"sprites\" list wanted)", info.name, rectsLabel));
    prefetched_.erase(&info);
    return &cells;
  }
  DecodedPicture decoded = TakePicture(info, detail);
  if (!decoded.ok()) {
    LogError(fmt::format("Assets: cannot load atlas '{}' from {}: {}", info.name, Label(info.file), decoded.error));
    return &cells;
  }
  const int sheetW = decoded.width, sheetH = decoded.height;
  std::shared_ptr<Texture> texture;
  if (owner_.renderer()) {
    texture = owner_.MakeTexture(decoded, Label(info.file));
    if (!texture) return &cells;
  }
  // Replaces the provisional 0 set above. Left at 0, an atlas decoded at a coarse level would pass
  // for the whole picture and never be loaded finer.
  kept_level_[&info] = decoded.level;
  size_t index = 0;
  for (const auto& r : rects["sprites"]) {
    // Counted before any cell can be skipped, so the number in a message is the cell's position in
    // the file, starting at 0.
    const size_t i = index++;
    auto intAt = [&](const char* key) -> std::optional<int> {
      if (!r.is_object() || !r.contains(key) || !r[key].is_number_integer()) return std::nullopt;
      return r[key].get<int>();
    };
    const auto x = intAt("x"), y = intAt("y"), w = intAt("w"), h = intAt("h");
    const bool named = r.is_object() && r.contains("name") && r["name"].is_string();
    if (!named || !x || !y || !w || !h) {
      LogError(fmt::format("Assets: {}: cell {} refused: name, x, y, w and h wanted", rectsLabel, i));
      continue;
    }
    const std::string cellName = r["name"].get<std::string>();
    // The size is subtracted from the sheet rather than added to the position, which could
    // overflow with huge numbers; the sign tests come first so the subtraction is sound. On a
    // sheet 256 wide, a cell 64 wide may start at 192 at most.
    if (*x < 0 || *y < 0 || *w <= 0 || *h <= 0 || *x > sheetW - *w || *y > sheetH - *h) {
      LogError(fmt::format("Assets: {}: cell '{}' lies outside the {}x{} sheet", rectsLabel, cellName, sheetW, sheetH));
      continue;
    }
    float border[4] = {0, 0, 0, 0};
    if (r.contains("border") && !ReadBorder(r["border"], border))
      LogError(fmt::format("Assets: {}: cell '{}' has a malformed \"border\"; none used", rectsLabel, cellName));
    cells.push_back(MakeSpriteRecord(cellName, texture, SDL_Rect{*x, *y, *w, *h}, border));
  }
  return &cells;
}

const std::vector<SpritePtr>& Archive::LoadAtlas(std::string_view name, int detail) {
  // Static, so that the reference returned for an unknown atlas outlives the call.
  static const std::vector<SpritePtr> kNone;
  const AssetInfo* info = Info(name);
  if (!info || info->type != AssetType::Atlas) {
    LogError(fmt::format("Assets: archive '{}' has no atlas '{}'", name_, name));
    return kNone;
  }
  return *Atlas(*info, detail);
}

// Searches the atlases in manifest order and returns the first cell of that name. An atlas not
// held yet is read and decoded on the way, so a bare name that matches nothing loads them all.
SpritePtr Archive::FindCell(std::string_view cell) {
  for (const auto& a : assets_) {
    if (a.type != AssetType::Atlas) continue;
    for (const auto& s : *Atlas(a, kAnyDetail))
      if (s->name == cell) return s;
  }
  return nullptr;
}

// "icons/star" means the cell "star" of this archive's atlas "icons". A bare name is tried as a
// sprite entry first and as a cell only if there is no such entry; a sprite that fails to load
// does not fall back to a cell. A plain miss is not logged, which lets callers try several
// archives.
SpritePtr Archive::TrySprite(std::string_view ref) {
  const size_t slash = ref.find('/');
  if (slash != std::string_view::npos) {
    const AssetInfo* atlas = Info(ref.substr(0, slash));
    if (!atlas || atlas->type != AssetType::Atlas) return nullptr;
    const std::string_view cell = ref.substr(slash + 1);
    for (const auto& s : *Atlas(*atlas, kAnyDetail))
      if (s->name == cell) return s;
    return nullptr;
  }
  if (const AssetInfo* info = Info(ref); info && info->type == AssetType::Sprite) return LoadSpriteAsset(*info, kAnyDetail);
  return FindCell(ref);
}

SpritePtr Archive::Sprite(std::string_view ref) {
  SpritePtr s = TrySprite(ref);
  if (!s) LogError(fmt::format("Assets: archive '{}' has no sprite '{}'", name_, ref));
  return s;
}

SpritePtr Archive::SpriteAt(std::string_view name, int detail) {
  const AssetInfo* info = Info(name);
  if (!info || info->type != AssetType::Sprite) {
    LogError(fmt::format("Assets: archive '{}' has no sprite '{}'", name_, name));
    return nullptr;
  }
  // A negative detail would accept any level already held; here it is raised to 0, so the caller
  // gets the whole picture.
  return LoadSpriteAsset(*info, std::max(detail, 0));
}

std::vector<SpritePtr> Archive::LoadAllSprites(int detail) {
  // The sprites not held yet are decoded together first; a name listed twice is decoded once.
  std::vector<const AssetInfo*> pending;
  std::vector<DecodeRequest> requests;
  for (const auto& a : assets_) {
    // Sprites with a prefetch under way are left out too: the second pass collects them through
    // LoadSpriteAsset instead of decoding them twice.
    if (a.type != AssetType::Sprite || Info(a.name) != &a || HoldsAtDetail(a, detail) || prefetched_.count(&a)) continue;
    pending.push_back(&a);
    requests.push_back({a.file, owner_.decodes_for_software(), detail});
  }
  std::vector<Decoded> decoded = DecodeAll(requests);
  std::map<const AssetInfo*, SpritePtr> made;
  // Only the decoding runs on other threads; textures are made here on the calling thread, as
  // SDL's renderer requires. A failed sprite is stored as null, so the pass below does not try and
  // log it a second time.
  for (size_t i = 0; i < pending.size(); ++i) made[pending[i]] = MakeSpriteAsset(*pending[i], std::move(decoded[i]));
  std::vector<SpritePtr> all;
  // This second pass puts the result in manifest order, whichever way each sprite was loaded. A
  // name listed twice contributes the first entry's sprite twice, and failed sprites are left out.
  for (const auto& a : assets_) {
    if (a.type == AssetType::Sprite) {
      const auto it = made.find(Info(a.name));
      if (auto s = it != made.end() ? it->second : LoadSpriteAsset(*Info(a.name), detail)) all.push_back(std::move(s));
    } else if (a.type == AssetType::Atlas) {
      const auto& cells = *Atlas(a, detail);
      all.insert(all.end(), cells.begin(), cells.end());
    }
  }
  return all;
}

std::shared_ptr<const Template> Archive::LoadTemplate(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  const AssetInfo* info = Info(name);
  if (!info || info->type != AssetType::Template) {
    LogError(fmt::format("Assets: archive '{}' has no template '{}'", name_, name));
    return nullptr;
  }
  const std::string label = Label(info->file);
  const FileText read = ReadFile(info->file, kMaxTemplateBytes);
  if (!read.text) {
    LogError(read.too_large ? fmt::format("Template {}: refused: {}", label, TooLarge("the file", kMaxTemplateBytes))
                            : fmt::format("Assets: cannot read template '{}' from {}", info->name, label));
    return nullptr;
  }
  // References inside the template are resolved with this archive as home, so its own sprites can
  // be named without a prefix.
  auto t = Template::Parse(*read.text, label, [this](std::string_view ref) { return owner_.FindSprite(ref, this); });
  // Only a template that parsed is kept; after a failure the next call reads the file again.
  if (t) templates_.emplace(info->name, t);
  return t;
}

std::optional<fs::path> Archive::AudioPath(std::string_view name) const {
  const AssetInfo* info = Info(name);
  if (!info || info->type != AssetType::Audio) {
    LogError(fmt::format("Assets: archive '{}' has no audio '{}'", name_, name));
    return std::nullopt;
  }
  return info->file;
}

// Goes through the entries themselves, not the name lookup, so files of repeated names are
// included.
std::vector<fs::path> Archive::FilesOf(AssetType type) const {
  std::vector<fs::path> files;
  for (const auto& a : assets_)
    if (a.type == type) files.push_back(a.file);
  return files;
}

// Decodes the whole picture anew on each call and keeps nothing; sprites and prefetched pictures
// are neither used nor changed.
SurfacePtr Archive::LoadPixels(std::string_view name) const {
  const AssetInfo* info = Info(name);
  if (!info || info->type != AssetType::Sprite) {
    LogError(fmt::format("Assets: archive '{}' has no sprite '{}'", name_, name));
    return nullptr;
  }
  return Assets::LoadImageFile(info->file);
}

// --- Assets ---

Assets::Assets(fs::path folder, SDL_Renderer* renderer)
    : folder_(std::move(folder)), renderer_(renderer), software_(renderer && IsSoftwareRenderer(renderer)) {}

// The explicit folder comes first, then the environment's, then the defaults. A requested folder
// that does not exist is logged and the search goes on, so a mistyped option can still end in a
// default folder.
std::optional<fs::path> Assets::ChooseFolder(const AssetFolderSearch& search) {
  auto isFolder = [](const fs::path& p) {
    // With an error code, a path that cannot be examined simply counts as no folder instead of
    // throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
  };
  const std::pair<std::string_view, const std::string&> requested[] = {
      {"--assets", search.explicit_dir}, {"MARROWFIN_ASSETS", search.env}};
  for (const auto& [source, dir] : requested) {
    if (dir.empty()) continue;
    if (isFolder(dir)) return fs::path(dir);
    LogError(fmt::format("Assets: the asset folder {} given by {} does not exist", dir, source));
  }
  std::vector<fs::path> defaults;
  // With the program in /opt/x/bin/, the first default is /opt/x/bin/assets and the second
  // /opt/x/share/marrowfin/assets.
  if (!search.base_path.empty()) defaults.push_back(fs::path(search.base_path) / "assets");
  // An installed tree copied or installed to another prefix: <prefix>/bin beside <prefix>/share.
  if (!search.base_path.empty())
    defaults.push_back((fs::path(search.base_path) / ".." / "share" / "marrowfin" / "assets").lexically_normal());
  if (!search.prefix.empty()) defaults.push_back(fs::path(search.prefix) / "share" / "marrowfin" / "assets");
  for (const auto& dir : defaults)
    if (isFolder(dir)) return dir;
  LogError("Assets: no asset folder found (tried --assets, MARROWFIN_ASSETS, assets beside the program and the installed share folder)");
  return std::nullopt;
}

std::optional<fs::path> Assets::FindFolder(std::string_view explicitDir) {
  AssetFolderSearch search;
  search.explicit_dir = std::string(explicitDir);
  if (const char* env = std::getenv("MARROWFIN_ASSETS")) search.env = env;
  // SDL hands over ownership of this string, so it is copied and freed. If SDL cannot tell the
  // path, base_path stays empty and both defaults that depend on it are skipped.
  if (char* base = SDL_GetBasePath()) {
    search.base_path = base;
    SDL_free(base);
  }
#ifdef MARROWFIN_INSTALL_PREFIX
  search.prefix = MARROWFIN_INSTALL_PREFIX;
#endif
  return ChooseFolder(search);
}

std::optional<std::string> Assets::ReadText(std::string_view relativePath) const {
  const fs::path rel = fs::path(relativePath).lexically_normal();
  if (!IsContainedRelativePath(rel)) {
    LogError(fmt::format("Assets: refused to read \"{}\": not a path inside the asset folder", relativePath));
    return std::nullopt;
  }
  FileText read = ReadFile(folder_ / rel, kMaxTextFileBytes);
  if (read.too_large) LogError("Assets: refused to read " + TooLarge(rel.generic_string(), kMaxTextFileBytes));
  else if (!read.text) LogError(fmt::format("Assets: cannot read {}", rel.generic_string()));
  return std::move(read.text);
}

// An unreadable or malformed manifest yields nullopt, while a refused entry is only left out of
// the list. Turning report off silences the failures of the manifest as a whole; messages about
// single entries and repeated names are still logged.
std::optional<std::vector<AssetInfo>> Assets::ReadManifest(const std::string& archive, const fs::path& folder,
                                                           bool report) const {
  const std::string label = "Bundle/" + archive + "/manifest.json";
  auto refuse = [report](const std::string& why) {
    if (report) LogError(why);
    return std::nullopt;
  };
  const FileText read = ReadFile(folder / "manifest.json", kMaxListBytes);
  if (read.too_large) return refuse(fmt::format("Assets: malformed manifest {}", TooLarge(label, kMaxListBytes)));
  if (!read.text) return refuse(fmt::format("Assets: archive '{}' not found: cannot read {}", archive, label));
  // The last argument turns exceptions off; broken JSON comes back as a discarded value, which has
  // to be tested before anything else.
  const json manifest = json::parse(*read.text, nullptr, false);
  if (manifest.is_discarded()) return refuse(fmt::format("Assets: malformed manifest {}: not valid JSON", label));
  if (!manifest.is_object() || !manifest.contains("assets") || !manifest["assets"].is_array())
    return refuse(fmt::format("Assets: malformed manifest {}: an object with an \"assets\" list wanted", label));
  std::vector<AssetInfo> assets;
  size_t index = 0;
  std::unordered_set<std::string> names;
  size_t repeated = 0;
  for (const auto& e : manifest["assets"]) {
    auto info = ReadEntry(e, index++, folder, label);
    if (!info) continue;
    // Only the first repeat is named, so a bad list does not flood the log. The names a, a, b, a
    // give one warning for the second a and then a total of 2. Repeated entries still join the
    // list.
    if (!names.insert(info->name).second && repeated++ == 0)
      LogWarn(fmt::format("Assets: {}: name '{}' listed twice; lookups find the first", label, info->name));
    assets.push_back(std::move(*info));
  }
  if (repeated > 1) LogWarn(fmt::format("Assets: {}: {} entries in all repeat an earlier name", label, repeated));
  return assets;
}

Archive* Assets::Open(std::string_view name) { return Open(name, true); }

Archive* Assets::Open(std::string_view name, bool report) {
  // An archive already open is returned as it is, so opening it twice neither reads the manifest
  // again nor loses what has been loaded.
  if (Archive* open = Find(name)) return open;
  if (!IsPlainName(name)) {
    if (report) LogError(fmt::format("Assets: refused to open archive \"{}\": not a plain folder name", name));
    return nullptr;
  }
  const std::string archive(name);
  const fs::path folder = folder_ / "Bundle" / archive;
  auto assets = ReadManifest(archive, folder, report);
  if (!assets) return nullptr;
  // Archives are held by pointer so that an Archive* given out earlier stays valid when the vector
  // grows. Each refers back to this object and must not outlive it.
  archives_.push_back(std::make_unique<Archive>(*this, archive, folder, std::move(*assets)));
  return archives_.back().get();
}

Archive* Assets::Find(std::string_view name) const {
  for (const auto& a : archives_)
    if (a->name() == name) return a.get();
  return nullptr;
}

// Pointers to the archive itself are dead after this, but sprites and templates already handed out
// live on through their shared pointers. A prefetch still running is waited for.
void Assets::Release(std::string_view name) {
  std::erase_if(archives_, [name](const auto& a) { return a->name() == name; });
}

// For "icons/star", an open archive called "icons" is asked for "star" first, then home for the
// whole reference, then the other open archives in the order they were opened. A bare name is
// looked up in home only. Null means nothing was found, and the miss itself is not logged.
SpritePtr Assets::FindSprite(std::string_view ref, Archive* home) {
  if (ref.empty()) return nullptr;
  const size_t slash = ref.find('/');
  if (slash != std::string_view::npos) {
    if (Archive* a = Find(ref.substr(0, slash)))
      if (auto s = a->TrySprite(ref.substr(slash + 1))) return s;
  }
  if (home)
    if (auto s = home->TrySprite(ref)) return s;
  if (slash == std::string_view::npos) return nullptr;
  for (const auto& a : archives_)
    if (a.get() != home)
      if (auto s = a->TrySprite(ref)) return s;
  return nullptr;
}

std::shared_ptr<Texture> Assets::MakeTexture(SDL_Surface& pixels, std::string_view label) const {
  if (!renderer_) return nullptr;
  auto texture = Texture::Create(renderer_, pixels);
  if (!texture) LogError(fmt::format("Assets: cannot make a texture of {}: {}", label, SDL_GetError()));
  return texture;
}

// Moves the software image out of the picture but leaves its width, height and level intact;
// callers still read those afterwards to build the sprite.
std::shared_ptr<Texture> Assets::MakeTexture(DecodedPicture& picture, std::string_view label) const {
  if (!renderer_) return nullptr;
  if (!picture.soft) return picture.pixels ? MakeTexture(*picture.pixels, label) : nullptr;
  return std::make_shared<Texture>(std::move(*picture.soft), picture.level, picture.width, picture.height, renderer_);
}

SpritePtr Assets::MakeSprite(SDL_Surface& pixels, std::string name) const {
  std::shared_ptr<Texture> texture;
  if (renderer_) {
    // The name serves as the label here, so it may only be moved into the record further down.
    texture = MakeTexture(pixels, name);
    if (!texture) return nullptr;
  }
  const float none[4] = {0, 0, 0, 0};
  return MakeSpriteRecord(std::move(name), std::move(texture), SDL_Rect{0, 0, pixels.w, pixels.h}, none);
}

SpritePtr Assets::MakeSprite(DecodedPicture picture, std::string name) const {
  std::shared_ptr<Texture> texture;
  if (renderer_) {
    texture = MakeTexture(picture, name);
    if (!texture) return nullptr;
  }
  const float none[4] = {0, 0, 0, 0};
  return MakeSpriteRecord(std::move(name), std::move(texture), SDL_Rect{0, 0, picture.width, picture.height}, none);
}

DecodedPicture Assets::PreparePicture(SurfacePtr pixels, bool forSoftware) {
  DecodedPicture d;
  if (!pixels) return d;
  // The size has to be noted before the pixels are moved or converted, since either branch gives
  // up the surface.
  d.width = pixels->w;
  d.height = pixels->h;
  if (!forSoftware) {
    d.pixels = std::move(pixels);
    return d;
  }
  SoftImage image = SoftImage::FromSurface(*pixels);
  if (image.empty()) {
    d.error = SDL_GetError();
    return d;
  }
  d.soft = std::make_unique<SoftImage>(std::move(image));
  return d;
}

SurfacePtr Assets::LoadImageFile(const fs::path& file) {
  std::string error;
  SurfacePtr decoded = DecodePictureFile(file, error);
  SurfacePtr pixels = ToRgba(std::move(decoded));
  // The decoder's own reason takes precedence; SDL's message is used only when there is none, as
  // when the conversion to RGBA failed.
  if (!pixels && error.empty()) error = SDL_GetError();
  if (!pixels) LogError(fmt::format("Assets: cannot decode the picture {}: {}", file.string(), error));
  return pixels;
}

}  // namespace eng
