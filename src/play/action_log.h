#pragma once
// The action log and its text form: one record per line, records separated by single line feeds,
// no line feed at the end, the empty string for an empty log.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/action.h"

using ActionLog = std::vector<std::unique_ptr<IAction>>;

struct ReadActionResult {
  enum class Status {
    Record,       // `action` holds the record
    UnknownKind,  // a well-formed kind outside 0-3: reported as "Read action erro" and skipped
    Malformed,    // the text is not a record
  };
  Status status;
  std::unique_ptr<IAction> action;
};

// One record from its text form.
ReadActionResult ReadAction(std::string_view str);
// The same without the report, for readers that report a run of unknown kinds themselves.
ReadActionResult ReadActionQuietly(std::string_view str);
// The log as text.
std::string GetUndoInfoStr(const ActionLog& actions);
// The records of a log text, in order, records of unknown kinds skipped. Lines are read as
// StoredLines gives them, with runs of spaces taken as one (a blank line, a carriage return or a
// doubled space leaves no doubt); nullopt (with a logged error) when any line is not a record.
std::optional<ActionLog> ReadUndoInfo(std::string_view text);
