// Runs the solver on a range of deal numbers for each difficulty and prints, per difficulty, how
// many deals it proved winnable, proved lost or left unknown within its budget of positions, and
// the median, 95th-percentile and worst solve times. Each solve runs on one core; --jobs runs
// several deals side by side.
//
//   winnability [--from N] [--to N] [--states N] [--suits 1,2,4] [--jobs N] [--csv FILE]
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <ctime>
#include <vector>

#include "core/deal_order.h"
#include "play/solver_table.h"
#include "solver/solver.h"

namespace {

// The deal range includes both ends, so the defaults cover 1000 deals. Each entry in suits is run
// and reported as its own row, in the order given.
struct Options {
  uint32_t from = 1;
  uint32_t to = 1000;
  uint64_t states = 1'000'000;
  std::vector<int> suits = {1, 2, 4};
  int jobs = 1;
  std::string csv;
};

// SolveDeal fills this by position, so the order of the fields matters: swapping ms and cpuMs
// would still compile and mix up the two times.
struct Outcome {
  solver::Verdict verdict = solver::Verdict::Unknown;
  double ms = 0;
  // The time the solving thread itself ran: on a busy machine it stays near what a quiet one takes.
  double cpuMs = 0;
  uint64_t states = 0;
};

// The clock belongs to the calling thread, so only the difference between two readings on the same
// thread means anything.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Accepts the text only if all of it is a number that fits T. from_chars stops at the first
// character it can't use, so "12x" parses as 12 but leaves end short of the text and is refused,
// as are empty text and values out of range.
template <typename T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes one number per pass and cuts it off with its comma: "1,4" gives 1, then 4. An empty item,
// as in "1,,4", fails in Number. Repeats are kept and run again.
std::optional<std::vector<int>> SuitList(std::string_view text) {
  std::vector<int> suits;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const auto n = Number<int>(text.substr(0, comma));
    if (!n || (*n != 1 && *n != 2 && *n != 4)) return std::nullopt;
    suits.push_back(*n);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  if (suits.empty()) return std::nullopt;
  return suits;
}

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Every option takes a value, so a last argument standing alone is an error whatever its name.
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--from") {
      const auto n = Number<uint32_t>(value);
      ok = n.has_value();
      if (ok) o.from = *n;
    } else if (arg == "--to") {
      const auto n = Number<uint32_t>(value);
      ok = n.has_value();
      if (ok) o.to = *n;
    } else if (arg == "--states") {
      const auto n = Number<uint64_t>(value);
      ok = n && *n > 0;
      if (ok) o.states = *n;
    } else if (arg == "--jobs") {
      const auto n = Number<int>(value);
      ok = n && *n > 0 && *n <= 64;
      if (ok) o.jobs = *n;
    } else if (arg == "--suits") {
      const auto s = SuitList(value);
      ok = s.has_value();
      if (ok) o.suits = *s;
    } else if (arg == "--csv") {
      o.csv = std::string(value);
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (o.to < o.from) return std::nullopt;
  return o;
}

// Maps 1, 2 and 4 suits to 0, 1 and 2. SuitList has already refused other counts.
int DifficultyOf(int suits) { return suits == 1 ? 0 : suits == 2 ? 1 : 2; }

Outcome SolveDeal(uint32_t number, int difficulty, uint64_t states) {
  const solver::Position position = PositionOfDeal(DealOrderForNumber(number), difficulty);
  solver::Limits limits;
  limits.maxStates = states;
  // The clocks start after the position is built, so dealing isn't counted in the solve time.
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuMs();
  const solver::Result result = solver::Solve(position, limits);
  const double cpuMs = ThreadCpuMs() - cpuStart;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {result.verdict, ms, cpuMs, result.states};
}

// Takes a copy because it sorts, which leaves the caller's values in deal order. It picks an
// actual value at the nearest rank and doesn't interpolate: for 1000 values and p = 0.95, 0.95 *
// 999 + 0.5 = 949.55, so index 949. With an even count the median is the upper of the middle two.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return values[at];
}

// Workers draw deal indexes from one atomic counter, so a slow deal holds up only its own thread.
// The vector has its full size beforehand and each index is handed out once, so the workers write
// to separate slots without a lock.
std::vector<Outcome> RunAll(const Options& o, int difficulty) {
  const size_t count = o.to - o.from + 1;
  std::vector<Outcome> outcomes(count);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < count; i = next++)
      outcomes[i] = SolveDeal(o.from + static_cast<uint32_t>(i), difficulty, o.states);
  };
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread works too; with one job no thread is started.
  for (int j = 1; j < o.jobs; ++j) threads.emplace_back(work);
  work();
  // The workers use this function's locals by reference, so they must finish before it returns.
  for (auto& t : threads) t.join();
  return outcomes;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = Parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: winnability [--from N] [--to N] [--states N] [--suits 1,2,4] [--jobs N] [--csv FILE]\n");
    return 2;
  }
  std::ofstream csv;
  if (!options->csv.empty()) {
    // Opened before any solving, so a bad path fails at once and not after a long run.
    csv.open(options->csv);
    if (!csv) {
      std::fprintf(stderr, "winnability: cannot write %s\n", options->csv.c_str());
      return 1;
    }
    csv << "suits,deal,verdict,states,ms,cpu_ms\n";
  }
  fmt::print("deals {}-{}, budget {} positions a deal\n\n", options->from, options->to, options->states);
  fmt::print(
      "| suits | deals | winnable | lost | unknown | decided | median ms | 95th pct ms | worst ms | median CPU ms | "
      "95th pct CPU ms | worst CPU ms | median positions |\n");
  fmt::print("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const int suits : options->suits) {
    const std::vector<Outcome> outcomes = RunAll(*options, DifficultyOf(suits));
    int won = 0, lost = 0, unknown = 0;
    std::vector<double> times, cpu, positions;
    // Outcomes are stored by deal index, so rows come out in deal order whichever thread finished
    // first.
    for (size_t i = 0; i < outcomes.size(); ++i) {
      const Outcome& out = outcomes[i];
      won += out.verdict == solver::Verdict::Winnable;
      lost += out.verdict == solver::Verdict::Lost;
      unknown += out.verdict == solver::Verdict::Unknown;
      times.push_back(out.ms);
      cpu.push_back(out.cpuMs);
      positions.push_back(static_cast<double>(out.states));
      if (csv)
        csv << fmt::format("{},{},{},{},{:.3f},{:.3f}\n", suits, options->from + i, solver::VerdictName(out.verdict),
                           out.states, out.ms, out.cpuMs);
    }
    // A double, so that the percentages below keep their fractions: 1 of 8 gives 12.5, not 12.
    const double n = static_cast<double>(outcomes.size());
    fmt::print(
        "| {} | {} | {} ({:.1f} %) | {} ({:.1f} %) | {} ({:.1f} %) | {:.1f} % | {:.2f} | {:.2f} | {:.1f} | {:.2f} | "
        "{:.2f} | {:.1f} | {:.0f} |\n",
        suits, outcomes.size(), won, 100 * won / n, lost, 100 * lost / n, unknown, 100 * unknown / n,
        100 * (won + lost) / n, Percentile(times, 0.5), Percentile(times, 0.95),
        *std::max_element(times.begin(), times.end()), Percentile(cpu, 0.5), Percentile(cpu, 0.95),
        *std::max_element(cpu.begin(), cpu.end()), Percentile(positions, 0.5));
    // Shows each finished row before the next difficulty starts, even when the output goes to a
    // pipe or file.
    std::fflush(stdout);
  }
  return 0;
}
