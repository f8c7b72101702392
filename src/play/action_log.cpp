/*
 * Writes action logs as text and reads them back. A record is a kind number, a hyphen and a body:
 * ReadActionQuietly cuts at the first hyphen and ParseBody reads the body by the kind's own form.
 * Numbers are checked for form here, not against a table; a record meets the table only in its
 * Redo or undo. Unknown kinds are skipped, but one malformed line refuses the whole log.
 */
#include "play/action_log.h"

#include <array>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "data/stored_lines.h"
#include "engine/log.h"
#include "play/action_complete.h"
#include "play/action_magic.h"
#include "play/action_play.h"
#include "play/action_standby.h"

namespace {

using Status = ReadActionResult::Status;

// The whole text must be one number that fits an int: "12x", "+5", " 5" and "3000000000" all give
// none, while "-1" is read.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// The pieces of `text` between single `separator` characters (empty pieces kept).
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Exactly four decimal integers separated by single spaces.
std::optional<std::array<int, 4>> ParseFour(std::string_view body) {
  const std::vector<std::string_view> pieces = Split(body, ' ');
  if (pieces.size() != 4) return std::nullopt;
  std::array<int, 4> values{};
  for (size_t i = 0; i < 4; ++i) {
    const auto v = ParseInt(pieces[i]);
    if (!v) return std::nullopt;
    values[i] = *v;
  }
  return values;
}

std::optional<int> IntMember(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  // A number written as 2.0 is a float to the JSON library and is refused. The value is read wide
  // first, so 3000000000 is turned down rather than cut to an int.
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  const auto value = it->get<long long>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<ActionMagic::magicInfo> ParseMagicInfo(std::string_view piece) {
  // The false argument turns exceptions off; bad JSON comes back as a discarded value.
  const nlohmann::json object = nlohmann::json::parse(piece, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  const auto fPos = IntMember(object, "fPos");
  const auto fHeapId = IntMember(object, "fHeapId");
  const auto tHeapId = IntMember(object, "tHeapId");
  if (!fPos || !fHeapId || !tHeapId) return std::nullopt;
  return ActionMagic::magicInfo{*fPos, *fHeapId, *tHeapId};
}

std::unique_ptr<IAction> ParseBody(ActionType type, std::string_view body) {
  switch (type) {
    case ActionType::Play:
      if (const auto v = ParseFour(body)) return std::make_unique<ActionPlay>((*v)[0], (*v)[1], (*v)[2], (*v)[3] == 1);
      return nullptr;
    case ActionType::Complete:
      // "3-0 5 1 7" reads as slot 0, column 5, a card turned up and 7 steps. A flag other than 1
      // counts as false.
      if (const auto v = ParseFour(body))
        return std::make_unique<ActionComplete>((*v)[0], (*v)[1], (*v)[2] == 1, (*v)[3]);
      return nullptr;
    case ActionType::Standby:
      if (const auto v = ParseInt(body)) return std::make_unique<ActionStandby>(*v);
      return nullptr;
    case ActionType::Magic: {
      std::vector<ActionMagic::magicInfo> infos;
      // Splitting at spaces works because ToData writes no spaces inside an object; an object with
      // inner spaces breaks into pieces that fail to parse. An empty body gives one empty piece
      // and fails as well.
      for (const std::string_view piece : Split(body, ' ')) {
        const auto info = ParseMagicInfo(piece);
        if (!info) return nullptr;
        infos.push_back(*info);
      }
      return std::make_unique<ActionMagic>(std::move(infos));
    }
  }
  return nullptr;
}

}  // namespace

ReadActionResult ReadAction(std::string_view str) {
  ReadActionResult read = ReadActionQuietly(str);
  if (read.status == Status::UnknownKind) eng::LogError("Read action erro");
  return read;
}

ReadActionResult ReadActionQuietly(std::string_view str) {
  // Only the first hyphen separates, so the body may hold negative numbers. A text that begins
  // with a hyphen has an empty kind and is malformed.
  const size_t hyphen = str.find('-');
  if (hyphen == std::string_view::npos) return {Status::Malformed, nullptr};
  const auto kind = ParseInt(str.substr(0, hyphen));
  if (!kind) return {Status::Malformed, nullptr};
  // Checked before the cast, so ParseBody gets only the four declared kinds.
  if (*kind < 0 || *kind > static_cast<int>(ActionType::Complete)) return {Status::UnknownKind, nullptr};
  auto action = ParseBody(static_cast<ActionType>(*kind), str.substr(hyphen + 1));
  if (!action) return {Status::Malformed, nullptr};
  return {Status::Record, std::move(action)};
}

std::string GetUndoInfoStr(const ActionLog& actions) {
  std::string text;
  for (size_t i = 0; i < actions.size(); ++i) {
    if (i > 0) text += '\n';
    text += actions[i]->ToData();
  }
  return text;
}

std::optional<ActionLog> ReadUndoInfo(std::string_view text) {
  ActionLog actions;
  int unknown = 0;
  for (const StoredLine& line : StoredLines(text)) {
    // ParseFour and the magic reader refuse empty pieces, so runs of spaces must be reduced first.
    const std::string record = SingleSpaced(line.text);
    ReadActionResult read = ReadActionQuietly(record);
    // A log of many unknown records says so once, then how many there were.
    if (read.status == Status::UnknownKind && unknown++ == 0) eng::LogError("Read action erro");
    if (read.status == Status::Malformed) {
      eng::LogError("saved action log refused: line " + std::to_string(line.number) + " is not a record: \"" +
                    std::string(line.text) + "\"");
      return std::nullopt;
    }
    // Empty for an unknown kind, which is how such a record is skipped.
    if (read.action) actions.push_back(std::move(read.action));
  }
  // The first one is already logged above, so a total is added only from two upward.
  if (unknown > 1) eng::LogError("saved action log: " + std::to_string(unknown) + " records of unknown kinds skipped");
  return actions;
}
