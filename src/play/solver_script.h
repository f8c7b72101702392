#pragma once
// The solver as the scripted mode shows it.
#include <nlohmann/json.hpp>

class SolverWatch;
class TableModel;

// Solves `table` now, on the calling thread, within the background check's budget:
// {"verdict":"winnable"|"lost"|"unknown","line":[{"from","to","count"} or {"deal":true}…],
//  "ms":…,"states":…}.
nlohmann::json SolveAnswer(const TableModel& table);
// The watch's latest verdict as text, null while none is known (or without a watch).
nlohmann::json VerdictJson(const SolverWatch* watch);
