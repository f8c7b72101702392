// A template file read and instantiated, with no renderer and no archives (every sprite
// reference resolves to nothing): any text is built or refused without fault.
#include "engine/template.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto t = eng::Template::Parse(fuzz::Text(data, size), "fuzz.json", [](std::string_view) { return eng::SpritePtr(); });
  if (t) eng::Instantiate(*t);
  return 0;
}
