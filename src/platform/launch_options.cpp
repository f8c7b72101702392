/*
 * Turns the command line into LaunchOptions or into a refusal with its reason, and builds the
 * usage, help and version texts. The arguments are read once from left to right, and the first
 * mistake ends the parse with no options set, so a caller never receives half-filled ones. Help
 * and version end it at once too, before later arguments are looked at. Nothing is printed here:
 * the texts go back to the caller as strings.
 */
#include "platform/launch_options.h"

#include <charconv>

#include "core/deal_order.h"

namespace {

// Accepts the text only if the whole of it is a number: from_chars stops at the first character it
// cannot use, and the end test then refuses what is left. "12" gives 12, while "12x", " 12", "+12"
// and an empty text fail. A number too large for T fails as well and leaves `out` as it was.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

// Splits at the first x, so "1080x1920" gives 1080 and 1920, and "10x20x30" fails because "20x30"
// is no number. The sides are written before the range is checked, so after a false they may hold
// refused values.
bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  // The limits themselves are allowed: 64x64 passes and 63x64 does not.
  return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

}  // namespace

std::string LaunchUsage() {
  return "usage: marrowfin [--headless] [--size WxH] [--frames N] [--screenshot FILE.png]\n"
         "                 [--assets DIR] [--data-dir DIR] [--seed N] [--deal N] [--script FILE|-] [--lang CODE[_COUNTRY]]\n";
}

std::string LaunchHelp() {
  // The synopsis comes from LaunchUsage, so the help and a refusal show the same one.
  return "Marrowfin Spider: Spider solitaire with a short deck of 48 cards.\n\n" + LaunchUsage() +
         "\n"
         "Options:\n"
         "  --headless             run off-screen on the software renderer, 1/60 s a frame\n"
         "  --size WxH             the window's (or the off-screen screen's) size, 64 to 16384 a side\n"
         "  --frames N             play N frames, then quit\n"
         "  --screenshot FILE.png  write the last frame as a picture (the run fails if it cannot)\n"
         "  --assets DIR           the asset folder (else MARROWFIN_ASSETS, assets/ beside the\n"
         "                         program, or the installed share/marrowfin/assets)\n"
         "  --data-dir DIR         the saved game, settings and own pictures (else\n"
         "                         $XDG_DATA_HOME/marrowfin or ~/.local/share/marrowfin)\n"
         "  --seed N               seed the deals, for repeatable runs\n"
         "  --script FILE|-        drive the game with one command a line (- reads standard input)\n"
         "  --lang CODE[_COUNTRY]  play in this language (de, pt_BR, zh_TW, ...) instead of the system's\n"
         "  -h, --help             show this help and quit\n"
         "  -V, --version          show the version and quit\n"
         "\n"
         "Keys: N new game, R replay, Z or Ctrl+Z undo, Space or D deal, Escape back,\n"
         "F11 full screen, F3 frame time and the latest log lines; arrows pick a run or the stock and\n"
         "Enter plays it; Tab and Shift+Tab go over the buttons, Enter presses.\n";
}

std::string LaunchVersion() { return std::string("marrowfin ") + MARROWFIN_VERSION + "\n"; }

ParsedOptions ParseLaunchOptions(const std::vector<std::string>& args) {
  LaunchOptions o;
  ParsedOptions result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty value is a mistake (an unset shell variable, say), never a default: "--script ''"
    // would otherwise play on unscripted and headless for ever.
    auto value = [&](std::string& out) {
      // The bounds test must come first: the next argument is read only if there is one.
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      // Moves the loop's own index on, so the value is not read again as an option. A leading dash
      // does not matter: "--script --headless" takes "--headless" as the file.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // The options stay empty here although nothing was refused, so the caller must look at
      // `help` and `version` before it treats empty options as a mistake.
      result.help = true;
      return result;
    } else if (a == "--version" || a == "-V") {
      result.version = true;
      return result;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--size") {
      if (!value(v) || !ParseSize(v, o.width, o.height)) return {{}, "--size wants WxH, e.g. 1080x1920", false};
      o.size_given = true;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(v) || !ParseNumber(v, n) || n < 1) return {{}, "--frames wants a positive number", false};
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return {{}, "--screenshot wants a file", false};
    } else if (a == "--assets") {
      if (!value(o.assets_dir)) return {{}, "--assets wants a folder", false};
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return {{}, "--data-dir wants a folder", false};
    } else if (a == "--seed") {
      unsigned s = 0;
      // Parsed as unsigned, so "-1" is refused and not wrapped to a large seed.
      if (!value(v) || !ParseNumber(v, s)) return {{}, "--seed wants a number", false};
      o.seed = s;
    } else if (a == "--deal") {
      if (!value(v)) return {{}, "--deal wants a deal number", false};
      o.deal = ParseDealNumber(v);
      // An empty result means the text was no deal number. Deal 0 is valid, since the test asks
      // whether there is a value, not whether it is zero.
      if (!o.deal) return {{}, "--deal wants a deal number from 0 to 4294967295", false};
    } else if (a == "--script") {
      if (!value(o.script)) return {{}, "--script wants a file or -", false};
    } else if (a == "--lang") {
      if (!value(o.language)) return {{}, "--lang wants a language code", false};
    } else {
      return {{}, "unknown option " + a, false};
    }
  }
  // Reached only when every argument was accepted; an empty command line gives the defaults. When
  // an option is repeated, the last value stands.
  result.options = o;
  return result;
}
