// The stored action log ("UNDO_INFO"): any text is read or refused without fault, and a log that
// was read is written as a text that reads back to the same log.
#include "harness.h"
#include "play/action_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<ActionLog> log = ReadUndoInfo(fuzz::Text(data, size));
  if (!log) return 0;
  const std::string written = GetUndoInfoStr(*log);
  const std::optional<ActionLog> again = ReadUndoInfo(written);
  fuzz::Check(again.has_value(), "a written log is refused");
  fuzz::Check(GetUndoInfoStr(*again) == written, "a written log reads back as another log");
  return 0;
}
