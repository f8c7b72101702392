// An archive manifest as the asset folder opens it: the input is written as the manifest.json of
// a scratch archive (the reader only takes files), which is then opened. Any text opens or is
// refused without fault, every entry is found by its name, and no path leaves the archive.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {
fs::path g_root;  // a scratch asset folder of this process

void RemoveRoot() {
  std::error_code ec;
  fs::remove_all(g_root, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  // In memory where there is such a folder: a disk file system may flush each rewritten manifest.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "marrowfin-fuzz-XXXXXX").string();
  fuzz::Check(mkdtemp(pattern.data()) != nullptr, "no scratch folder");
  g_root = pattern;
  fs::create_directories(g_root / "Bundle" / "a");
  std::atexit(RemoveRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_root / "Bundle" / "a" / "manifest.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::Check(out.good(), "cannot write the scratch manifest");
  }
  eng::Assets assets(g_root, nullptr);
  const eng::Archive* archive = assets.Open("a");
  if (!archive) return 0;
  for (const eng::AssetInfo& info : archive->assets()) {
    const eng::AssetInfo* found = archive->Info(info.name);
    fuzz::Check(found && found->name == info.name, "an entry is not found by its name");
    fuzz::Check(eng::IsContainedRelativePath(info.file.lexically_relative(archive->folder())), "a file path leaves the archive");
    if (info.type == eng::AssetType::Atlas)
      fuzz::Check(eng::IsContainedRelativePath(info.rects.lexically_relative(archive->folder())), "a rects path leaves the archive");
  }
  return 0;
}
