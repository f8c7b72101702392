#pragma once
// The read-only asset folder and its archives. An archive is a folder Bundle/<name>/ whose
// manifest.json lists its assets in order (sprites, atlases, templates, audio and font files);
// docs/assets.md gives the format. Assets are loaded on first use and kept by the archive until
// it is released; a released archive's sprites stay valid wherever they are still held.
//
// Manifests are outside input: a file path that is absolute or climbs out of the archive folder
// is refused with a logged error, as is anything malformed; lookups that fail answer null.
// Pictures are PNG or JPEG files within the picture limits (picture_limits.h), checked from
// their headers before decoding; text files read whole have a size limit too.
#include <SDL.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/soft_raster.h"
#include "engine/surface.h"
#include "engine/texture.h"

namespace eng {

class Assets;
class Template;

enum class AssetType { Sprite, Atlas, Template, Audio, Font };

// A picture file decoded into memory, or why it could not be: the decoded file for a renderer
// that uploads it, or, for the software compositor, its drawing pixels at mip level `level`.
struct DecodedPicture {
  SurfacePtr pixels;
  std::unique_ptr<SoftImage> soft;
  int width = 0, height = 0;  // the whole picture's size, whatever level was kept
  int level = 0;
  std::string error;
  bool ok() const { return pixels || soft; }
};

// One manifest entry. Paths are resolved inside the archive folder.
struct AssetInfo {
  std::string name;
  AssetType type = AssetType::Sprite;
  std::filesystem::path file;
  std::filesystem::path rects;  // atlases only
  float border[4] = {0, 0, 0, 0};  // sprites only: nine-slice left, bottom, right, top
};

// Whether a path taken from outside input stays inside the folder it is relative to: not empty,
// not absolute, no root, no ".." component.
bool IsContainedRelativePath(const std::filesystem::path& path);

// One opened archive. Owned by Assets; others observe it through Handle<Archive>.
class Archive : public Trackable {
 public:
  Archive(Assets& owner, std::string name, std::filesystem::path folder, std::vector<AssetInfo> assets);
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The manifest's entries in manifest order.
  const std::vector<AssetInfo>& assets() const { return assets_; }
  // First entry with this name, or null.
  const AssetInfo* Info(std::string_view name) const;

  // A sprite by reference: "<atlas>/<cell>", or a bare name meaning a sprite asset or, failing
  // that, a cell of any of the archive's atlases (in manifest order). Null (logged) when missing.
  SpritePtr Sprite(std::string_view ref);
  // The sprite asset of that name kept from mip level `detail` on (as LoadAllSprites): decoded
  // again when it is held coarser. Null (logged) when there is no such sprite asset.
  SpritePtr SpriteAt(std::string_view name, int detail);
  // Every sprite the archive holds in manifest order; an atlas contributes its cells in place.
  // `detail` is the finest mip level the caller will draw them at (MipLevelFor): a software
  // renderer keeps only that level and the smaller ones; 0 keeps the whole picture. Pictures
  // already kept at a level at least as fine are answered as they are.
  std::vector<SpritePtr> LoadAllSprites(int detail = 0);
  // The cells of an atlas in atlas order; empty (logged) when the atlas is missing or broken.
  // `detail` as for LoadAllSprites.
  const std::vector<SpritePtr>& LoadAtlas(std::string_view name, int detail = 0);
  // Where the loaded atlas `name` is held coarser than `detail`, decodes it again at that detail
  // into the texture its cells share, so every cell given out (in bound images, in templates)
  // draws the finer pixels. Answers whether the atlas is now held at least that fine; false
  // when it is not loaded, or was kept on an SDL texture.
  bool RefineAtlas(std::string_view name, int detail);
  // The parsed template, kept for later calls; null (logged) when missing or malformed. Sprite
  // references in it are resolved now, through the owner's open archives.
  std::shared_ptr<const Template> LoadTemplate(std::string_view name);
  // Path of an audio entry's file; nullopt (logged) when there is no such audio entry.
  std::optional<std::filesystem::path> AudioPath(std::string_view name) const;
  // Paths of every entry of a type, in manifest order (the archive's fonts, say).
  std::vector<std::filesystem::path> FilesOf(AssetType type) const;
  // The pixels of a sprite asset's file as 32-bit RGBA, for code that reads or mixes pixels.
  SurfacePtr LoadPixels(std::string_view name) const;
  // Starts decoding the pictures of these sprite or atlas entries on their own threads; the
  // load that later needs one takes its pixels (or its failure, logged then as always) instead
  // of reading the file. Names that are no such entry, already loaded or already started are
  // skipped; without threads nothing is started and the loads decode as usual. `detail` as for
  // LoadAllSprites; a load that asks for another level decodes anew.
  void Prefetch(const std::vector<std::string>& names, int detail = 0);

 private:
  friend class Assets;
  // Sprite without logging a miss.
  SpritePtr TrySprite(std::string_view ref);
  SpritePtr LoadSpriteAsset(const AssetInfo& info, int detail = 0);
  // The sprite of a decoded picture, kept under the entry's name; null (logged with its error)
  // without pixels or when the texture cannot be made.
  SpritePtr MakeSpriteAsset(const AssetInfo& info, DecodedPicture picture);
  const std::vector<SpritePtr>* Atlas(const AssetInfo& info, int detail = 0);
  // Whether the entry is kept at a level at least as fine as `detail`.
  bool HoldsAtDetail(const AssetInfo& info, int detail) const;
  SpritePtr FindCell(std::string_view cell);
  std::string Label(const std::filesystem::path& file) const;
  // The entry's picture at `detail`: the prefetched one when decoding was started at that level,
  // else decoded now. A negative `detail` (any) takes a prefetched one at its level, else the
  // whole picture.
  DecodedPicture TakePicture(const AssetInfo& info, int detail);

  Assets& owner_;
  std::string name_;
  std::filesystem::path folder_;
  const std::vector<AssetInfo> assets_;
  // The first entry of each name, so lookups in a long manifest stay cheap.
  std::map<std::string, const AssetInfo*, std::less<>> first_named_;
  std::map<std::string, SpritePtr, std::less<>> sprites_;
  std::map<std::string, std::vector<SpritePtr>, std::less<>> atlases_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  // The mip level each loaded sprite or atlas entry is kept from.
  std::map<const AssetInfo*, int> kept_level_;
  // Decodings under way, by entry, with the level asked for; the workers own copies of what
  // they read, so a future left here only waits for its thread when the archive goes.
  struct Pending {
    int detail = 0;
    std::future<DecodedPicture> picture;
  };
  std::map<const AssetInfo*, Pending> prefetched_;
};

// Where to look for the asset folder, in order of preference. Empty strings are skipped.
struct AssetFolderSearch {
  std::string explicit_dir;  // the --assets option
  std::string env;           // MARROWFIN_ASSETS
  std::string base_path;     // folder of the executable; "assets" inside it is tried
  std::string prefix;        // install prefix; "share/marrowfin/assets" inside it is tried
};

// The asset folder and its open archives. One per app run, owned by the app.
class Assets {
 public:
  // `renderer` creates the textures; with null, sprites are parsed and sized but carry no texture.
  Assets(std::filesystem::path folder, SDL_Renderer* renderer);
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  // The first existing folder among the candidates; a requested folder (explicit or from the
  // environment) that does not exist is logged and skipped. Nullopt (logged) when none exists.
  static std::optional<std::filesystem::path> ChooseFolder(const AssetFolderSearch& search);
  // ChooseFolder with the environment, the executable's folder and the install prefix.
  static std::optional<std::filesystem::path> FindFolder(std::string_view explicitDir);

  const std::filesystem::path& folder() const { return folder_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // Whether pictures are decoded for the software compositor (and so may be kept reduced).
  bool decodes_for_software() const { return software_; }

  // A text file of the asset folder (a language file, say); nullopt (logged) when missing or
  // when the path would leave the folder.
  std::optional<std::string> ReadText(std::string_view relativePath) const;

  // Opens Bundle/<name>/ (or answers it when already open). Null (logged) when the archive is
  // missing, its name is not a plain folder name, or its manifest is malformed.
  Archive* Open(std::string_view name);
  // The open archive of that name, or null.
  Archive* Find(std::string_view name) const;
  bool IsOpen(std::string_view name) const { return Find(name) != nullptr; }
  // Closes the archive; what was loaded from it stays valid where it is held.
  void Release(std::string_view name);
  // Open without logging a failure, for work ahead of need (starting a prefetch, say): an
  // archive that cannot be opened is left for the load that needs it to report.
  Archive* TryOpen(std::string_view name) { return Open(name, false); }
  size_t open_count() const { return archives_.size(); }

  // Resolves a sprite reference as templates write it: "<archive>/<ref>" with an open archive,
  // else "<atlas>/<cell>" or "<name>" in `home`, else "<atlas>/<cell>" in any open archive.
  // Null when nothing matches (not logged: the caller knows the context).
  SpritePtr FindSprite(std::string_view ref, Archive* home);

  // A sprite of a whole decoded picture (the player's photo, a built picture); null (logged)
  // when the texture cannot be made.
  SpritePtr MakeSprite(SDL_Surface& pixels, std::string name) const;
  // The same for a picture made ready off the main thread by PreparePicture.
  SpritePtr MakeSprite(DecodedPicture picture, std::string name) const;
  // On any thread: the pixels made ready for the renderer, so that the main thread only wraps
  // them: for the software compositor (`forSoftware`) its premultiplied pixels are made now.
  static DecodedPicture PreparePicture(SurfacePtr pixels, bool forSoftware);
  // Decodes a PNG or JPEG file anywhere on disk into 32-bit RGBA; null (logged) on failure or
  // when the picture is beyond the limits.
  static SurfacePtr LoadImageFile(const std::filesystem::path& file);

 private:
  friend class Archive;
  // A texture of the picture; null without a renderer or when SDL refuses (logged).
  std::shared_ptr<Texture> MakeTexture(SDL_Surface& pixels, std::string_view label) const;
  std::shared_ptr<Texture> MakeTexture(DecodedPicture& picture, std::string_view label) const;
  // Null without logging when `report` is false and the archive cannot be opened.
  Archive* Open(std::string_view name, bool report);
  // The entries of the manifest; nullopt when unreadable or malformed (logged when `report`).
  std::optional<std::vector<AssetInfo>> ReadManifest(const std::string& archive, const std::filesystem::path& folder,
                                                     bool report) const;

  std::filesystem::path folder_;
  SDL_Renderer* renderer_;
  bool software_ = false;
  std::vector<std::unique_ptr<Archive>> archives_;  // in opening order
};

}  // namespace eng
