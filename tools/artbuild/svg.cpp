/*
 * Loads SVG text, merges included pieces into one document, and draws or measures documents with
 * librsvg. ReadSvg expands includes recursively through ReadText and SvgBody; the resulting string
 * can go to RenderSvg, IntrinsicSize or InkBox, each of which parses it afresh, so nothing is kept
 * between calls. Failures are thrown as std::runtime_error naming the file or `what`.
 */
#include "svg.h"

#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artbuild {
namespace {

struct HandleDeleter {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Takes ownership of the error: the message is copied before the GError is freed, so callers must
// not use the pointer afterwards.
std::string TakeMessage(GError* error) {
  std::string message = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return message;
}

Handle Parse(const std::string& svg, const std::string& what) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) throw std::runtime_error(fmt::format("{}: {}", what, TakeMessage(error)));
  return Handle(handle);
}

}  // namespace

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("cannot read {}", file.string()));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::string ReadSvgNested(const std::filesystem::path& file, int depth) {
  // The outermost file has depth 0, so eight levels of includes are accepted. A file that includes
  // itself ends here instead of recursing forever.
  if (depth > 8) throw std::runtime_error(fmt::format("{}: includes nest too deep", file.string()));
  std::string text = ReadText(file);
  const std::string open = "<!-- include ", close = " -->";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    const size_t end = text.find(close, at);
    if (end == std::string::npos) throw std::runtime_error(fmt::format("{}: unclosed include", file.string()));
    // The name is everything between the two markers, so an extra space would become part of it.
    // In art/a.svg, the name suits.svg resolves to art/suits.svg.
    const std::filesystem::path included = file.parent_path() / text.substr(at + open.size(), end - at - open.size());
    const std::string body = SvgBody(ReadSvgNested(included, depth + 1), included.string());
    text.replace(at, end + close.size() - at, body);
    // The body was already expanded by the recursive call, so the search resumes behind it.
    at += body.size();
  }
  return text;
}

}  // namespace

std::string ReadSvg(const std::filesystem::path& file) { return ReadSvgNested(file, 0); }

Picture RenderSvg(const std::string& svg, Size size, const std::string& what) {
  Handle handle = Parse(svg, what);
  Picture picture = MakePicture(size);
  cairo_t* cr = cairo_create(picture.get());
  const RsvgRectangle viewport{0, 0, static_cast<double>(size.w), static_cast<double>(size.h)};
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  cairo_destroy(cr);
  if (!ok) throw std::runtime_error(fmt::format("{}: {}", what, TakeMessage(error)));
  // Completes pending drawing before anyone reads the pixels directly.
  cairo_surface_flush(picture.get());
  return picture;
}

Size IntrinsicSize(const std::string& svg, const std::string& what) {
  Handle handle = Parse(svg, what);
  double w = 0, h = 0;
  // This fails for relative units such as percentages, and the viewBox then supplies the size.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) && w > 0 && h > 0) {
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
  }
  gboolean has_viewbox = false;
  RsvgRectangle viewbox{};
  rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr, &has_viewbox, &viewbox);
  if (!has_viewbox || viewbox.width <= 0 || viewbox.height <= 0) {
    throw std::runtime_error(fmt::format("{}: no pixel size (give width and height)", what));
  }
  return {static_cast<int>(std::lround(viewbox.width)), static_cast<int>(std::lround(viewbox.height))};
}

Box InkBox(const std::string& svg, const std::string& id, Size viewport, const std::string& what) {
  Handle handle = Parse(svg, what);
  const RsvgRectangle area{0, 0, static_cast<double>(viewport.w), static_cast<double>(viewport.h)};
  RsvgRectangle ink{}, logical{};
  GError* error = nullptr;
  // librsvg expects the id in fragment form, with a leading "#".
  const std::string ref = "#" + id;
  if (!rsvg_handle_get_geometry_for_layer(handle.get(), ref.c_str(), &area, &ink, &logical, &error)) {
    throw std::runtime_error(fmt::format("{}: {}", what, TakeMessage(error)));
  }
  return {ink.x, ink.y, ink.width, ink.height};
}

// The root tag's attributes are dropped, so the composing document must itself declare any
// namespace prefixes the piece uses. The search from the end keeps nested svg elements inside the
// body. With the root tag's '>' at index 10 and the closing tag at 15, the result is the 4
// characters from index 11.
std::string SvgBody(const std::string& svg, const std::string& what) {
  const size_t open = svg.find("<svg");
  const size_t open_end = open == std::string::npos ? open : svg.find('>', open);
  const size_t close = svg.rfind("</svg>");
  if (open_end == std::string::npos || close == std::string::npos || close < open_end) {
    throw std::runtime_error(fmt::format("{}: not an <svg> document", what));
  }
  return svg.substr(open_end + 1, close - open_end - 1);
}

}  // namespace artbuild
