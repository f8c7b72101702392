#include "engine/soft_raster.h"

#include "engine/picture_limits.h"
#include "engine/premultiply.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <pixman.h>
#ifdef __linux__
#include <sched.h>
#endif

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace eng {
namespace {

constexpr int kStripRows = 32;
// Changed columns of a strip closer than this are drawn as one run.
constexpr int kPartGap = 32;
// Turned quads smaller than this many pixels hide too little to look for their opaque box.
constexpr long kTurnedBoxPixels = 64 * 64;
constexpr int kMaxThreads = 8;
// Frames smaller than this are drawn on the calling thread alone.
constexpr long kParallelPixels = 1L << 17;
// Sampling positions are 16.16 fixed point; spans reaching further out, or stepping further per
// pixel, take the slow path.
constexpr double kFixedLimit = 16384.0;
constexpr double kStepLimit = 1024.0;
constexpr double kFixedOne = 65536.0;
// Mip levels switch a little before two texels per pixel, where bilinear taps start to skip
// texels: level = floor(log2(texels per pixel) + bias).
constexpr double kLevelBias = 0.32;


uint32_t Unpremultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  auto ch = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return a << 24 | ch((argb >> 16) & 255) << 16 | ch((argb >> 8) & 255) << 8 | ch(argb & 255);
}

// Reads `count` pixels of one surface row as straight ARGB8888.
using ArgbReader = void (*)(const uint8_t* in, int count, uint32_t* out);

void ReadArgb(const uint8_t* in, int count, uint32_t* out) { std::memcpy(out, in, static_cast<size_t>(count) * 4); }

void ReadXrgb(const uint8_t* in, int count, uint32_t* out) {
  std::memcpy(out, in, static_cast<size_t>(count) * 4);
  for (int i = 0; i < count; ++i) out[i] |= 0xff000000u;
}

void ReadAbgr(const uint8_t* in, int count, uint32_t* out) {
  std::memcpy(out, in, static_cast<size_t>(count) * 4);
  for (int i = 0; i < count; ++i) {
    const uint32_t p = out[i];
    out[i] = (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16;
  }
}

void ReadRgb24(const uint8_t* in, int count, uint32_t* out) {
  for (int i = 0; i < count; ++i, in += 3)
    out[i] = 0xff000000u | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | uint32_t{in[2]};
}

// The direct reader of a format, or null when SDL must convert it first.
ArgbReader ReaderFor(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_ARGB8888: return ReadArgb;
    case SDL_PIXELFORMAT_XRGB8888: return ReadXrgb;
    case SDL_PIXELFORMAT_ABGR8888: return ReadAbgr;
    case SDL_PIXELFORMAT_RGB24: return ReadRgb24;
    default: return nullptr;
  }
}

// Mean of four pixels, channel by channel, rounded.
uint32_t Mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  constexpr uint32_t kLo = 0x00FF00FF;
  const uint32_t lo = (a & kLo) + (b & kLo) + (c & kLo) + (d & kLo) + 0x00020002;
  const uint32_t hi = ((a >> 8) & kLo) + ((b >> 8) & kLo) + ((c >> 8) & kLo) + ((d >> 8) & kLo) + 0x00020002;
  return ((lo >> 2) & kLo) | ((hi << 6) & ~kLo);
}

// One or two pixels as 16-bit channel lanes (blue first): lanes 0-3 the first pixel, 4-7 the
// second. Channels stay within 0..255 between operations. Two forms with identical arithmetic:
// plain C++ (what phones and any CPU without SSE2 run, and what the tests compare against) and SSE2.
struct PlainLanes {
  struct Lanes {
    uint32_t c[8];
  };

  static Lanes Splat(int v) {
    Lanes l;
    std::fill_n(l.c, 8, static_cast<uint32_t>(v));
    return l;
  }
  static Lanes Unpack(uint32_t p) { return {{p & 255, (p >> 8) & 255, (p >> 16) & 255, p >> 24, 0, 0, 0, 0}}; }
  static Lanes Load2(const uint32_t* p) {
    const Lanes a = Unpack(p[0]), b = Unpack(p[1]);
    return {{a.c[0], a.c[1], a.c[2], a.c[3], b.c[0], b.c[1], b.c[2], b.c[3]}};
  }
  static uint32_t PackAt(const Lanes& v, int at) {
    auto sat = [&](int i) { return std::min<uint32_t>(v.c[at + i], 255); };
    return sat(0) | sat(1) << 8 | sat(2) << 16 | sat(3) << 24;
  }
  static uint32_t Pack(Lanes v) { return PackAt(v, 0); }
  static void Store2(uint32_t* p, Lanes v) {
    p[0] = PackAt(v, 0);
    p[1] = PackAt(v, 4);
  }
  static Lanes Mul(Lanes a, Lanes b) {
    for (int i = 0; i < 8; ++i) a.c[i] = Div255(a.c[i] * b.c[i]);
    return a;
  }
  static Lanes Over(Lanes src, Lanes dst) {
    for (int i = 0; i < 8; ++i) src.c[i] += Div255(dst.c[i] * (255 - src.c[i < 4 ? 3 : 7]));
    return src;
  }
  static Lanes Bilinear(const uint32_t* p, int stride, int fx, int fy) {
    const Lanes top = Load2(p), bottom = Load2(p + stride);
    const auto gx = static_cast<uint32_t>(fx), gy = static_cast<uint32_t>(fy);
    Lanes out = Splat(0);
    for (int i = 0; i < 4; ++i) {
      const uint32_t left = (top.c[i] * (256 - gy) + bottom.c[i] * gy + 128) >> 8;
      const uint32_t right = (top.c[i + 4] * (256 - gy) + bottom.c[i + 4] * gy + 128) >> 8;
      out.c[i] = (left * (256 - gx) + right * gx + 128) >> 8;
    }
    return out;
  }
  static Lanes Bilinear2(const uint32_t* pa, const uint32_t* pb, int stride, int fxa, int fya, int fxb, int fyb) {
    Lanes a = Bilinear(pa, stride, fxa, fya);
    const Lanes b = Bilinear(pb, stride, fxb, fyb);
    std::copy_n(b.c, 4, a.c + 4);
    return a;
  }
};

#if defined(__SSE2__)
struct SseLanes {
  using Lanes = __m128i;

  static Lanes Splat(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static Lanes Unpack(uint32_t p) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
  }
  static Lanes Load2(const uint32_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  }
  static uint32_t Pack(Lanes v) { return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }
  static void Store2(uint32_t* p, Lanes v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v)); }
  // a * b / 255, rounded.
  static Lanes Mul(Lanes a, Lanes b) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, b), Splat(128)), Splat(257));
  }
  static Lanes Over(Lanes src, Lanes dst) {
    const Lanes alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(src, Mul(dst, _mm_sub_epi16(Splat(255), alpha)));
  }
  // Weights (256 - f) in lanes 0-3 and f in lanes 4-7.
  static Lanes PairWeights(int f) {
    const Lanes w = _mm_cvtsi32_si128((f << 16) | (256 - f));
    return _mm_unpacklo_epi32(_mm_unpacklo_epi16(w, w), _mm_unpacklo_epi16(w, w));
  }
  // The top and bottom taps of a texel column pair blended by fy: lanes 0-3 left, 4-7 right.
  static Lanes Column(const uint32_t* p, int stride, int fy) {
    const Lanes top = Load2(p), bottom = Load2(p + stride);
    const Lanes mix = _mm_add_epi16(_mm_mullo_epi16(top, Splat(256 - fy)), _mm_mullo_epi16(bottom, Splat(fy)));
    return _mm_srli_epi16(_mm_add_epi16(mix, Splat(128)), 8);
  }
  // `p` points at the top-left tap; fx and fy are the 8-bit fractions towards the next texel.
  static Lanes Bilinear(const uint32_t* p, int stride, int fx, int fy) {
    const Lanes row = _mm_mullo_epi16(Column(p, stride, fy), PairWeights(fx));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(row, _mm_srli_si128(row, 8)), Splat(128)), 8);
  }
  static Lanes Bilinear2(const uint32_t* pa, const uint32_t* pb, int stride, int fxa, int fya, int fxb, int fyb) {
    const Lanes a = Column(pa, stride, fya), b = Column(pb, stride, fyb);
    const Lanes left = _mm_unpacklo_epi64(a, b), right = _mm_unpackhi_epi64(a, b);
    const Lanes fx = _mm_unpacklo_epi64(Splat(fxa), Splat(fxb));
    const Lanes mix = _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(Splat(256), fx)), _mm_mullo_epi16(right, fx));
    return _mm_srli_epi16(_mm_add_epi16(mix, Splat(128)), 8);
  }
};
#endif

// Clamps of the sampling position, 16.16 in texel-centre units of the sampled level.
struct Bounds {
  int32_t umin, umax, vmin, vmax;
};

inline const uint32_t* Tap(const SoftImage& img, int32_t u, int32_t v) { return img.row(v >> 16) + (u >> 16); }
inline int Fraction(int32_t f) { return (f >> 8) & 255; }

template <class L>
typename L::Lanes Twice(uint32_t p) {
  return L::Load2(std::array<uint32_t, 2>{p, p}.data());
}


template <class L>
typename L::Lanes Sample(const SoftImage& img, int32_t u, int32_t v) {
  return L::Bilinear(Tap(img, u, v), img.stride(), Fraction(u), Fraction(v));
}

template <class L, bool kClamp, bool kTint>
void TexturedSpan(uint32_t* dst, int n, const SoftImage& img, int32_t u, int32_t v, int32_t du, int32_t dv,
                  const Bounds& b, uint32_t color) {
  using Lanes = typename L::Lanes;
  const Lanes tint = Twice<L>(color);
  auto clamp = [&b](int32_t& su, int32_t& sv) {
    if constexpr (kClamp) {
      su = std::clamp(su, b.umin, b.umax);
      sv = std::clamp(sv, b.vmin, b.vmax);
    } else {
      (void)b, (void)su, (void)sv;  // spans that stay inside need no clamp
    }
  };
  int i = 0;
  for (; i + 1 < n; i += 2, u += 2 * du, v += 2 * dv) {
    int32_t ua = u, va = v, ub = u + du, vb = v + dv;
    clamp(ua, va);
    clamp(ub, vb);
    Lanes s = L::Bilinear2(Tap(img, ua, va), Tap(img, ub, vb), img.stride(), Fraction(ua), Fraction(va), Fraction(ub),
                        Fraction(vb));
    if constexpr (kTint) s = L::Mul(s, tint);
    L::Store2(dst + i, L::Over(s, L::Load2(dst + i)));
  }
  if (i < n) {
    clamp(u, v);
    Lanes s = Sample<L>(img, u, v);
    if constexpr (kTint) s = L::Mul(s, tint);
    dst[i] = L::Pack(L::Over(s, L::Unpack(dst[i])));
  }
}

// Texels one to one onto pixels (the picture at its own size, on whole pixels).
template <class L>
void UnitSpan(uint32_t* dst, int n, const uint32_t* texels, bool opaque, bool tinted, uint32_t color) {
  using Lanes = typename L::Lanes;
  const Lanes tint = Twice<L>(color);
  if (opaque) {
    std::copy_n(texels, n, dst);
    return;
  }
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const Lanes s = tinted ? L::Mul(L::Load2(texels + i), tint) : L::Load2(texels + i);
    L::Store2(dst + i, L::Over(s, L::Load2(dst + i)));
  }
  if (i < n) {
    const Lanes s = tinted ? L::Mul(L::Unpack(texels[i]), tint) : L::Unpack(texels[i]);
    dst[i] = L::Pack(L::Over(s, L::Unpack(dst[i])));
  }
}

template <class L>
void SolidSpan(uint32_t* dst, int n, uint32_t premultiplied) {
  using Lanes = typename L::Lanes;
  if ((premultiplied >> 24) == 255) {
    std::fill_n(dst, n, premultiplied);
    return;
  }
  const Lanes s = Twice<L>(premultiplied);
  int i = 0;
  for (; i + 1 < n; i += 2) L::Store2(dst + i, L::Over(s, L::Load2(dst + i)));
  if (i < n) dst[i] = L::Pack(L::Over(s, L::Unpack(dst[i])));
}

// One pixel of a quad's edge, `cover` of 255 of it inside the quad: the texel at (u, v) (16.16),
// or the solid colour when there is no picture, blended over the frame.
template <class L>
void EdgeBlend(uint32_t* dst, const SoftImage* image, int32_t u, int32_t v, uint32_t color, int cover) {
  using Lanes = typename L::Lanes;
  const Lanes coverage = L::Mul(L::Unpack(color), L::Splat(cover));
  const Lanes src = image ? L::Mul(Sample<L>(*image, u, v), coverage) : coverage;
  *dst = L::Pack(L::Over(src, L::Unpack(*dst)));
}

using SpanFn = void (*)(uint32_t*, int, const SoftImage&, int32_t, int32_t, int32_t, int32_t, const Bounds&, uint32_t);

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
bool CpuHasWideKernel() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The AVX2 form of TexturedSpan: four pixels per step with the same arithmetic, so both give
// identical pixels. 16-bit lanes hold pixels 0 and 1 in the low 128 bits, 2 and 3 in the high.

__attribute__((target("avx2"))) inline __m256i Mul4(__m256i a, __m256i b) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Lerp of 16-bit lanes: (a * (256 - w) + b * w + 128) >> 8.
__attribute__((target("avx2"))) inline __m256i Lerp4(__m256i a, __m256i b, __m256i w) {
  const __m256i mix = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), w)),
                                       _mm256_mullo_epi16(b, w));
  return _mm256_srli_epi16(_mm256_add_epi16(mix, _mm256_set1_epi16(128)), 8);
}

template <bool kClamp, bool kTint>
__attribute__((target("avx2"))) void TexturedSpanWide(uint32_t* dst, int n, const SoftImage& img, int32_t u,
                                                      int32_t v, int32_t du, int32_t dv, const Bounds& b,
                                                      uint32_t color) {
  const __m256i zero = _mm256_setzero_si256();
  // Word k of a four-word vector, spread as the lerps need it.
  const __m256i evenY = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                         4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i oddY = _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3,
                                        6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7);
  const __m256i spreadX = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,
                                           4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
  const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                          6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i tint = _mm256_broadcastsi128_si256(Twice<SseLanes>(color));
  const auto* top = reinterpret_cast<const long long*>(img.row(0));
  const auto* bottom = reinterpret_cast<const long long*>(img.row(1));
  const __m128i stride = _mm_set1_epi32(img.stride()), fractionMask = _mm_set1_epi32(255);
  const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
  __m128i us = _mm_add_epi32(_mm_set1_epi32(u), _mm_mullo_epi32(steps, _mm_set1_epi32(du)));
  __m128i vs = _mm_add_epi32(_mm_set1_epi32(v), _mm_mullo_epi32(steps, _mm_set1_epi32(dv)));
  const __m128i du4 = _mm_set1_epi32(4 * du), dv4 = _mm_set1_epi32(4 * dv);
  const __m128i umin = _mm_set1_epi32(b.umin), umax = _mm_set1_epi32(b.umax);
  const __m128i vmin = _mm_set1_epi32(b.vmin), vmax = _mm_set1_epi32(b.vmax);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  const __m256i quads = _mm256_setr_epi64x(0, 1, 2, 3);
  int i = 0;
  // The last step may hold fewer than four pixels: its other lanes gather nothing and neither
  // read from the frame nor write to it.
  for (; i < n; i += 4) {
    const bool full = n - i >= 4;
    const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(n - i), lanes);
    const __m256i gatherMask = _mm256_cmpgt_epi64(_mm256_set1_epi64x(n - i), quads);
    __m128i su = us, sv = vs;
    if constexpr (kClamp) {
      su = _mm_min_epi32(_mm_max_epi32(su, umin), umax);
      sv = _mm_min_epi32(_mm_max_epi32(sv, vmin), vmax);
    }
    us = _mm_add_epi32(us, du4);
    vs = _mm_add_epi32(vs, dv4);
    const __m128i index = _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(sv, 16), stride), _mm_srai_epi32(su, 16));
    // Words: the four x fractions, then the four y fractions.
    const __m128i fractions = _mm_packus_epi32(_mm_and_si128(_mm_srli_epi32(su, 8), fractionMask),
                                               _mm_and_si128(_mm_srli_epi32(sv, 8), fractionMask));
    const __m256i wx = _mm256_shuffle_epi8(_mm256_broadcastq_epi64(fractions), spreadX);
    const __m256i wy = _mm256_broadcastq_epi64(_mm_unpackhi_epi64(fractions, fractions));
    // Texel pairs of pixels 0, 1 in the low half and 2, 3 in the high.
    const __m256i t = full ? _mm256_i32gather_epi64(top, index, 4)
                           : _mm256_mask_i32gather_epi64(zero, top, index, gatherMask, 4);
    const __m256i bt = full ? _mm256_i32gather_epi64(bottom, index, 4)
                            : _mm256_mask_i32gather_epi64(zero, bottom, index, gatherMask, 4);
    // Columns of pixels 0 and 2 (even) and 1 and 3 (odd): left texel in words 0-3, right in 4-7.
    const __m256i even = Lerp4(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(bt, zero), _mm256_shuffle_epi8(wy, evenY));
    const __m256i odd = Lerp4(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(bt, zero), _mm256_shuffle_epi8(wy, oddY));
    __m256i s = Lerp4(_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd), wx);
    if constexpr (kTint) s = Mul4(s, tint);
    auto* at = reinterpret_cast<int*>(dst + i);
    const __m128i frame = full ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)) : _mm_maskload_epi32(at, mask);
    const __m256i d = _mm256_cvtepu8_epi16(frame);
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s, alphas));
    const __m256i out = _mm256_packus_epi16(_mm256_add_epi16(s, Mul4(d, inverse)), zero);
    const __m128i pixels = _mm256_castsi256_si128(_mm256_permute4x64_epi64(out, 0x08));
    if (full) _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels);
    else _mm_maskstore_epi32(at, mask, pixels);
  }
}

// TexturedSpanWide for a span along one texel row (an upright quad: dv is 0) stepping less than
// two texels a pixel, the common case of backgrounds, cards and panels: the taps of four pixels
// then lie within eight neighbouring texels of each row, so two plain loads and a shuffle take
// the place of the two gathers. The arithmetic is the same, and so are the pixels. With kOpaque
// (an untinted picture with no transparent texel) every sample is opaque and covers the frame's
// pixel whole, so the frame is not read.
template <bool kClamp, bool kTint, bool kOpaque = false>
__attribute__((target("avx2"))) void RowSpanWide(uint32_t* dst, int n, const SoftImage& img, int32_t u, int32_t v,
                                                 int32_t du, int32_t dv, const Bounds& b, uint32_t color) {
  constexpr int32_t kTwoTexels = 2 << 16;
  if (dv != 0 || du < 0 || du >= kTwoTexels) {
    TexturedSpanWide<kClamp, kTint>(dst, n, img, u, v, du, dv, b, color);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i spreadX = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,
                                           4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
  const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                          6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i tint = _mm256_broadcastsi128_si256(Twice<SseLanes>(color));
  const int32_t sv = kClamp ? std::clamp(v, b.vmin, b.vmax) : v;
  const uint32_t* top = img.row(sv >> 16);
  const uint32_t* bottom = top + img.stride();
  // The loads read eight texels from the first tap on; past the spare row's end is not ours.
  const ptrdiff_t room = static_cast<ptrdiff_t>(img.stride()) * (img.height() + 1) - (bottom - img.row(0)) - 8;
  const __m256i wy = _mm256_set1_epi16(static_cast<short>(Fraction(sv)));
  const __m128i fractionMask = _mm_set1_epi32(255), one = _mm_set1_epi32(1);
  const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
  __m128i us = _mm_add_epi32(_mm_set1_epi32(u), _mm_mullo_epi32(steps, _mm_set1_epi32(du)));
  const __m128i du4 = _mm_set1_epi32(4 * du);
  const __m128i umin = _mm_set1_epi32(b.umin), umax = _mm_set1_epi32(b.umax);
  int i = 0;
  for (; i + 3 < n; i += 4) {
    __m128i su = us;
    if constexpr (kClamp) su = _mm_min_epi32(_mm_max_epi32(su, umin), umax);
    const __m128i x = _mm_srai_epi32(su, 16);
    const int x0 = _mm_cvtsi128_si32(x);
    if (x0 > room) break;
    us = _mm_add_epi32(us, du4);
    // Each pixel's texel and the next, as the gather would have paired them.
    const __m128i rel = _mm_sub_epi32(x, _mm_set1_epi32(x0)), next = _mm_add_epi32(rel, one);
    const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi32(rel, next), _mm_unpacklo_epi32(rel, next));
    const __m256i t = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x0)), pairs);
    const __m256i bt = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x0)), pairs);
    const __m128i fractions = _mm_packus_epi32(_mm_and_si128(_mm_srli_epi32(su, 8), fractionMask), _mm_setzero_si128());
    const __m256i wx = _mm256_shuffle_epi8(_mm256_broadcastq_epi64(fractions), spreadX);
    const __m256i even = Lerp4(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(bt, zero), wy);
    const __m256i odd = Lerp4(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(bt, zero), wy);
    __m256i s = Lerp4(_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd), wx);
    if constexpr (kTint) s = Mul4(s, tint);
    __m256i out;
    if constexpr (kOpaque) {
      out = _mm256_packus_epi16(s, zero);
    } else {
      const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)));
      const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s, alphas));
      out = _mm256_packus_epi16(_mm256_add_epi16(s, Mul4(d, inverse)), zero);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm256_castsi256_si128(_mm256_permute4x64_epi64(out, 0x08)));
  }
  TexturedSpan<SseLanes, kClamp, kTint>(dst + i, n - i, img, u + i * du, v, du, 0, b, color);
}

bool CpuHasWiderKernel() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && CpuHasWideKernel();
}

#define MARROWFIN_AVX512 __attribute__((target("avx512f,avx512bw,avx2")))

// The 256 bits in the low half, zeros above (the unmasked forms of this leave GCC 12 warning of
// undefined lanes).
MARROWFIN_AVX512 inline __m512i Widen(__m256i low) {
  return _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), low, 0);
}

MARROWFIN_AVX512 inline __m512i Mul8(__m512i a, __m512i b) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(a, b), _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

MARROWFIN_AVX512 inline __m512i Lerp8(__m512i a, __m512i b, __m512i w) {
  const __m512i mix = _mm512_add_epi16(_mm512_mullo_epi16(a, _mm512_sub_epi16(_mm512_set1_epi16(256), w)),
                                       _mm512_mullo_epi16(b, w));
  return _mm512_srli_epi16(_mm512_add_epi16(mix, _mm512_set1_epi16(128)), 8);
}

// RowSpanWide eight pixels a step on AVX-512: the taps of eight pixels stepping less than two
// texels a pixel lie within sixteen neighbouring texels of each row. Each 128-bit lane holds two
// pixels, as in the four-pixel form, and the arithmetic is the same, so are the pixels.
template <bool kClamp, bool kTint, bool kOpaque = false>
MARROWFIN_AVX512 void RowSpanWider(uint32_t* dst, int n, const SoftImage& img, int32_t u, int32_t v, int32_t du,
                                   int32_t dv, const Bounds& b, uint32_t color) {
  constexpr int32_t kTwoTexels = 2 << 16;
  if (dv != 0 || du < 0 || du >= kTwoTexels) {
    RowSpanWide<kClamp, kTint, kOpaque>(dst, n, img, u, v, du, dv, b, color);
    return;
  }
  // Full masks: the unmasked forms of these leave GCC 12 warning of undefined lanes too.
  constexpr __mmask16 kAll = 0xFFFF;
  constexpr __mmask32 kAllWords = 0xFFFFFFFF;
  constexpr __mmask8 kAllQuads = 0xFF;
  const __m512i zero = _mm512_setzero_si512();
  const __m512i alphas = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15));
  // Word k of the lane pairs: the fraction of pixel k / 4, the low word of its doubleword.
  const __m512i spreadX = _mm512_set_epi16(14, 14, 14, 14, 12, 12, 12, 12, 10, 10, 10, 10, 8, 8, 8, 8,
                                           6, 6, 6, 6, 4, 4, 4, 4, 2, 2, 2, 2, 0, 0, 0, 0);
  const __m512i tint = _mm512_maskz_broadcast_i32x4(0xFFFF, Twice<SseLanes>(color));
  const int32_t sv = kClamp ? std::clamp(v, b.vmin, b.vmax) : v;
  const uint32_t* top = img.row(sv >> 16);
  const uint32_t* bottom = top + img.stride();
  // The loads read sixteen texels from the first tap on; past the spare row's end is not ours.
  const ptrdiff_t room = static_cast<ptrdiff_t>(img.stride()) * (img.height() + 1) - (bottom - img.row(0)) - 16;
  const __m512i wy = _mm512_set1_epi16(static_cast<short>(Fraction(sv)));
  const __m256i fractionMask = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i us = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
  const __m256i du8 = _mm256_set1_epi32(8 * du);
  const __m256i umin = _mm256_set1_epi32(b.umin), umax = _mm256_set1_epi32(b.umax);
  int i = 0;
  // The last step may hold fewer than eight pixels: the lanes past the span are computed from
  // texels the loads hold anyway, and neither read from the frame nor written. Full steps use
  // plain loads and stores: masked ones cost more on some processors.
  for (; i < n; i += 8) {
    const bool full = n - i >= 8;
    const auto mask = static_cast<__mmask16>(full ? 0xFF : (1 << (n - i)) - 1);
    __m256i su = us;
    if constexpr (kClamp) su = _mm256_min_epi32(_mm256_max_epi32(su, umin), umax);
    const __m256i x = _mm256_srai_epi32(su, 16);
    const int x0 = _mm256_cvtsi256_si32(x);
    if (x0 > room) break;
    us = _mm256_add_epi32(us, du8);
    // Each pixel's texel and the next, in pixel order.
    const __m256i rel = _mm256_sub_epi32(x, _mm256_set1_epi32(x0)), next = _mm256_add_epi32(rel, one);
    const __m256i lo = _mm256_unpacklo_epi32(rel, next), hi = _mm256_unpackhi_epi32(rel, next);
    const __m512i pairs = _mm512_maskz_inserti64x4(kAllQuads, Widen(_mm256_permute2x128_si256(lo, hi, 0x20)),
                                             _mm256_permute2x128_si256(lo, hi, 0x31), 1);
    const __m512i t = _mm512_maskz_permutexvar_epi32(kAll, pairs, _mm512_loadu_si512(top + x0));
    const __m512i bt = _mm512_maskz_permutexvar_epi32(kAll, pairs, _mm512_loadu_si512(bottom + x0));
    const __m256i fractions = _mm256_and_si256(_mm256_srli_epi32(su, 8), fractionMask);
    const __m512i wx = _mm512_maskz_permutexvar_epi16(kAllWords, spreadX, Widen(fractions));
    const __m512i even = Lerp8(_mm512_unpacklo_epi8(t, zero), _mm512_unpacklo_epi8(bt, zero), wy);
    const __m512i odd = Lerp8(_mm512_unpackhi_epi8(t, zero), _mm512_unpackhi_epi8(bt, zero), wy);
    __m512i s = Lerp8(_mm512_maskz_unpacklo_epi64(kAllQuads, even, odd), _mm512_maskz_unpackhi_epi64(kAllQuads, even, odd), wx);
    if constexpr (kTint) s = Mul8(s, tint);
    if constexpr (!kOpaque) {
      const __m256i frame = full ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i))
                                 : _mm512_maskz_extracti64x4_epi64(kAllQuads, _mm512_maskz_loadu_epi32(mask, dst + i), 0);
      const __m512i d = _mm512_cvtepu8_epi16(frame);
      const __m512i inverse = _mm512_sub_epi16(_mm512_set1_epi16(255), _mm512_shuffle_epi8(s, alphas));
      s = _mm512_add_epi16(s, Mul8(d, inverse));
    }
    const __m256i out = _mm512_maskz_cvtusepi16_epi8(0xFFFFFFFF, s);
    if (full) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    else _mm512_mask_storeu_epi32(dst + i, mask, Widen(out));
  }
  if (i >= n) return;
  RowSpanWide<kClamp, kTint, kOpaque>(dst + i, n - i, img, u + i * du, v, du, 0, b, color);
}
#undef MARROWFIN_AVX512
#endif

// The spans of one lane form, by whether a span must clamp and whether it is tinted.
struct SpanKernels {
  SpanFn textured[2][2];
  // Untinted samples known to be opaque (a picture with no transparent texel, or the quad's own
  // opaque box), by whether the span must clamp: the frame is not read.
  SpanFn opaque[2];
  void (*unit)(uint32_t*, int, const uint32_t*, bool, bool, uint32_t);
  void (*solid)(uint32_t*, int, uint32_t);
  void (*edge)(uint32_t*, const SoftImage*, int32_t, int32_t, uint32_t, int);
};

template <class L>
constexpr SpanKernels KernelsOf() {
  return {{{TexturedSpan<L, false, false>, TexturedSpan<L, false, true>}, {TexturedSpan<L, true, false>, TexturedSpan<L, true, true>}},
          {TexturedSpan<L, false, false>, TexturedSpan<L, true, false>},
          UnitSpan<L>, SolidSpan<L>, EdgeBlend<L>};
}

constexpr SpanKernels kPlainKernels = KernelsOf<PlainLanes>();
#if defined(__SSE2__)
constexpr SpanKernels kSseKernels = KernelsOf<SseLanes>();
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
constexpr SpanKernels kWideKernels = {{{RowSpanWide<false, false>, RowSpanWide<false, true>},
                                       {RowSpanWide<true, false>, RowSpanWide<true, true>}},
                                      {RowSpanWide<false, false, true>, RowSpanWide<true, false, true>},
                                      UnitSpan<SseLanes>, SolidSpan<SseLanes>, EdgeBlend<SseLanes>};
constexpr SpanKernels kWiderKernels = {{{RowSpanWider<false, false>, RowSpanWider<false, true>},
                                        {RowSpanWider<true, false>, RowSpanWider<true, true>}},
                                       {RowSpanWider<false, false, true>, RowSpanWider<true, false, true>},
                                       UnitSpan<SseLanes>, SolidSpan<SseLanes>, EdgeBlend<SseLanes>};
#else
bool CpuHasWideKernel() { return false; }
bool CpuHasWiderKernel() { return false; }
#endif

const SpanKernels& KernelsFor(SoftKernel kernel) {
  switch (kernel) {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    case SoftKernel::Avx2: return kWideKernels;
    case SoftKernel::Avx512: return kWiderKernels;
#endif
#if defined(__SSE2__)
    case SoftKernel::Sse2: return kSseKernels;
#endif
    default: return kPlainKernels;
  }
}


// Rounds to 16.16; callers keep |v| well below 2^15.
int32_t ToFixed(double v) {
  const double x = v * kFixedOne + 0.5;
  const auto t = static_cast<int32_t>(x);
  return t > x ? t - 1 : t;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Floor and ceiling of values clamped well inside the int range.
int Floor(double x) {
  const auto t = static_cast<int>(x);
  return t - (x < t);
}
int Ceil(double x) {
  const auto t = static_cast<int>(x);
  return t + (x > t);
}

// Pixels x0 <= x < x1 of one row, narrowed by the linear constraints of a quad. A constraint on
// f = base + k * (x + 0.5) crosses at x = (level - base) * inverse - 0.5, with inverse = 1 / k.
struct Span {
  int x0, x1;
  bool empty() const { return x1 <= x0; }
  // Keeps the pixels whose f is at least `level` (above it when strict).
  void AtLeast(double base, double k, double inverse, double level, bool strict) {
    if (k == 0) {
      if (strict ? !(base > level) : !(base >= level)) x1 = x0;
      return;
    }
    const double xc = std::clamp((level - base) * inverse - 0.5, -1e8, 1e8);
    if (k > 0) x0 = std::max(x0, strict ? Floor(xc) + 1 : Ceil(xc));
    else x1 = std::min(x1, strict ? Ceil(xc) : Floor(xc) + 1);
  }
  // Keeps the pixels whose f is below `level` (or equal to it when inclusive).
  void Below(double base, double k, double inverse, double level, bool inclusive) {
    if (k == 0) {
      if (inclusive ? !(base <= level) : !(base < level)) x1 = x0;
      return;
    }
    const double xc = std::clamp((level - base) * inverse - 0.5, -1e8, 1e8);
    if (k > 0) x1 = std::min(x1, inclusive ? Floor(xc) + 1 : Ceil(xc));
    else x0 = std::max(x0, inclusive ? Ceil(xc) : Floor(xc) + 1);
  }
};

// One axis (s or t) of a quad: the picture coordinate along it and the cell's range. A smoothed
// edge covers pixels by their distance to it; a hard one takes the pixels whose centres lie on
// its side. Neighbouring cells share base, dx, dy and the edge's level, so they compute the same
// crossing and tile without gaps or overlaps.
struct Axis {
  double base, dx, dy;  // value at pixel centre (X, Y) = base + dx * X + dy * Y
  double lo, hi;
  double half = 0;      // half a pixel in units of the axis
  double per_unit = 0;  // pixels per unit of the axis
  double inverse = 0;   // 1 / dx
  bool smooth_lo = false, smooth_hi = false;

  void Outer(double rowBase, Span& s) const {
    if (smooth_lo) s.AtLeast(rowBase, dx, inverse, lo - half, true);
    else s.AtLeast(rowBase, dx, inverse, lo, false);
    if (smooth_hi) s.Below(rowBase, dx, inverse, hi + half, false);
    else s.Below(rowBase, dx, inverse, hi, false);
  }
  void Inner(double rowBase, Span& s) const {
    if (smooth_lo) s.AtLeast(rowBase, dx, inverse, lo + half, false);
    if (smooth_hi) s.Below(rowBase, dx, inverse, hi - half, true);
  }
  // Coverage 0..1 of a pixel whose centre has value v, from the smoothed edges only.
  double Coverage(double v) const {
    double c = 1;
    if (smooth_lo) c -= 1 - std::clamp((v - lo) * per_unit + 0.5, 0.0, 1.0);
    if (smooth_hi) c -= 1 - std::clamp((hi - v) * per_unit + 0.5, 0.0, 1.0);
    return std::max(c, 0.0);
  }
};

}  // namespace

// --- SoftImage ---

SoftImage::SoftImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(width_ + 1),
      pixels_(static_cast<size_t>(stride_) * (height_ + 1), 0) {}

SoftImage SoftImage::FromSurface(SDL_Surface& surface) {
  if (!PictureSizeAllowed(surface.w, surface.h)) {
    SDL_SetError("%s", PictureSizeRefusal(surface.w, surface.h).c_str());
    return {};
  }
  SDL_Surface* src = &surface;
  SDL_Surface* converted = nullptr;
  // Decoded pictures come in a few formats that are read directly; a converted copy of a large
  // picture costs as much memory as the picture itself.
  const ArgbReader read = SDL_HasColorKey(&surface) ? nullptr : ReaderFor(surface.format->format);
  if (!read) {
    converted = SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted) return {};
    src = converted;
  }
  SoftImage img;
  if (!SDL_MUSTLOCK(src) || SDL_LockSurface(src) == 0) {
    img = SoftImage(src->w, src->h);
    img.opaque_ = true;
    const ArgbReader reader = read ? read : ReadArgb;
    for (int y = 0; y < src->h; ++y) {
      uint32_t* out = img.row(y);
      reader(static_cast<const uint8_t*>(src->pixels) + static_cast<ptrdiff_t>(y) * src->pitch, src->w, out);
      img.opaque_ = img.opaque_ && std::all_of(out, out + src->w, [](uint32_t p) { return p >> 24 == 255; });
      std::transform(out, out + src->w, out, Premultiply);
    }
    if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
  }
  if (converted) SDL_FreeSurface(converted);
  return img;
}

SoftImage SoftImage::Half() const {
  SoftImage out(std::max(1, width_ / 2), std::max(1, height_ / 2));
  out.opaque_ = opaque_;
  for (int y = 0; y < out.height_; ++y) {
    const uint32_t* a = row(std::min(2 * y, height_ - 1));
    const uint32_t* b = row(std::min(2 * y + 1, height_ - 1));
    uint32_t* o = out.row(y);
    for (int x = 0; x < out.width_; ++x) {
      const int x0 = std::min(2 * x, width_ - 1), x1 = std::min(2 * x + 1, width_ - 1);
      o[x] = Mean4(a[x0], a[x1], b[x0], b[x1]);
    }
  }
  return out;
}

SoftImage SoftImage::Part(int width, int height, SDL_Rect rect) {
  SoftImage part(rect.w, rect.h);
  part.width_ = width;
  part.height_ = height;
  part.shift_ = static_cast<ptrdiff_t>(rect.y) * part.stride_ + rect.x;
  return part;
}

void SoftImage::HalfOf(const SoftImage& finer, SDL_Rect rect) {
  opaque_ = finer.opaque_;
  const int fw = finer.width_, fh = finer.height_;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const uint32_t* a = finer.row(std::min(2 * y, fh - 1));
    const uint32_t* b = finer.row(std::min(2 * y + 1, fh - 1));
    uint32_t* o = row(y);
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const int x0 = std::min(2 * x, fw - 1), x1 = std::min(2 * x + 1, fw - 1);
      o[x] = Mean4(a[x0], a[x1], b[x0], b[x1]);
    }
  }
}

SoftImage SoftImage::Halved(int times) const {
  SoftImage out = Half();
  for (int i = 1; i < times; ++i) out = out.Half();
  return out;
}

SDL_Surface* SoftImage::ToSurface() const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < height_; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
    std::transform(row(y), row(y) + width_, out, Unpremultiply);
  }
  return s;
}

// --- SoftMips ---

SoftMips::SoftMips(SoftImage base) : SoftMips(std::move(base), 0, 0, 0) {}

namespace {
std::atomic<uint64_t> g_next_picture_serial{1};
}  // namespace

SoftMips::SoftMips(SoftImage base, int baseLevel, int width, int height)
    : width_(baseLevel > 0 ? width : base.width()), height_(baseLevel > 0 ? height : base.height()),
      base_level_(std::max(baseLevel, 0)), serial_(g_next_picture_serial.fetch_add(1)) {
  max_level_ = DeepestMipLevel(width_, height_);
  base_level_ = std::min(base_level_, max_level_);
  levels_.push_back(std::make_unique<SoftImage>(std::move(base)));
}

const SoftImage& SoftMips::Level(int level) {
  const auto wanted = static_cast<size_t>(std::clamp(level, base_level_, max_level_) - base_level_);
  while (levels_.size() <= wanted) levels_.push_back(std::make_unique<SoftImage>(levels_.back()->Half()));
  return *levels_[wanted];
}

namespace {
// Texels kept around a part's area: the second bilinear tap, and a cell edge that falls between
// texels of the level.
constexpr int kPartMargin = 2;
}  // namespace

int SoftMips::LevelWidth(int level) const {
  int w = levels_.front()->width();
  for (int l = base_level_; l < std::min(level, max_level_); ++l) w = std::max(1, w / 2);
  return w;
}

int SoftMips::LevelHeight(int level) const {
  int h = levels_.front()->height();
  for (int l = base_level_; l < std::min(level, max_level_); ++l) h = std::max(1, h / 2);
  return h;
}

SoftImage SoftMips::MakePart(int level, SDL_Rect rect) const {
  SoftImage part = SoftImage::Part(LevelWidth(level), LevelHeight(level), rect);
  const auto finer = static_cast<size_t>(level - 1 - base_level_);
  if (finer < levels_.size()) {
    part.HalfOf(*levels_[finer], rect);
    return part;
  }
  // The texels of the level above that these are the means of (Half's clamp at the far edges
  // stays inside: the rectangle then reaches that edge).
  const int fw = LevelWidth(level - 1), fh = LevelHeight(level - 1);
  const int x0 = std::min(2 * rect.x, fw - 1), y0 = std::min(2 * rect.y, fh - 1);
  const SDL_Rect above{x0, y0, std::min(2 * (rect.x + rect.w), fw) - x0, std::min(2 * (rect.y + rect.h), fh) - y0};
  part.HalfOf(MakePart(level - 1, above), rect);
  return part;
}

const SoftImage& SoftMips::LevelAround(int level, SDL_Rect area) {
  const int l = std::clamp(level, base_level_, max_level_);
  if (static_cast<size_t>(l - base_level_) < levels_.size()) return *levels_[static_cast<size_t>(l - base_level_)];
  const int w = LevelWidth(l), h = LevelHeight(l);
  const int x0 = std::clamp(area.x - kPartMargin, 0, w), x1 = std::clamp(area.x + area.w + kPartMargin, 0, w);
  const int y0 = std::clamp(area.y - kPartMargin, 0, h), y1 = std::clamp(area.y + area.h + kPartMargin, 0, h);
  const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
  // A part of a quarter of the level or more, made from the whole level above: the whole level
  // costs little more. Below a level not made whole, the levels between would be made whole too,
  // for the sake of a few texels (a nine-slice piece drawn a pixel wide takes the smallest).
  const bool aboveWhole = static_cast<size_t>(l - 1 - base_level_) < levels_.size();
  if (rect.w <= 0 || rect.h <= 0 ||
      (aboveWhole && static_cast<int64_t>(rect.w) * rect.h * 4 >= static_cast<int64_t>(w) * h))
    return Level(l);
  for (const Part& p : parts_)
    if (p.level == l && p.rect.x <= x0 && p.rect.y <= y0 && p.rect.x + p.rect.w >= x1 && p.rect.y + p.rect.h >= y1)
      return *p.image;
  parts_.push_back({l, rect, std::make_unique<SoftImage>(MakePart(l, rect))});
  return *parts_.back().image;
}

SDL_Rect SoftMips::OpaqueCore(int level, SDL_Rect area) {
  const std::array<int, 5> key{level, area.x, area.y, area.w, area.h};
  if (const auto found = cores_.find(key); found != cores_.end()) return found->second;
  SDL_Rect& core = cores_[key];
  core = {0, 0, 0, 0};
  const SoftImage& img = LevelAround(level, area);
  const int x0 = std::max(area.x, 0), x1 = std::min(area.x + area.w, img.width());
  const int y0 = std::max(area.y, 0), y1 = std::min(area.y + area.h, img.height());
  if (x1 - x0 < 4 || y1 - y0 < 4) return core;
  // Each row's run of opaque texels through the middle column.
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  std::vector<std::pair<int, int>> runs(static_cast<size_t>(y1 - y0), {0, 0});
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = img.row(y);
    if (row[cx] >> 24 != 255) continue;
    int l = cx, r = cx + 1;
    while (l > x0 && row[l - 1] >> 24 == 255) --l;
    while (r < x1 && row[r] >> 24 == 255) ++r;
    runs[static_cast<size_t>(y - y0)] = {l, r};
  }
  // The middle row's run narrowed by a few fractions of the width (rounded corners cost the
  // rows near the top and bottom), and the rows round the middle that cover it: the largest.
  const auto [ml, mr] = runs[static_cast<size_t>(cy - y0)];
  long best = 0;
  for (const int part : {0, 32, 16, 8, 4}) {
    const int inset = part ? (x1 - x0) / part : 0;
    const int l = ml + inset, r = mr - inset;
    if (r - l < 2) continue;
    const auto covers = [&](int y) {
      const auto [a, b] = runs[static_cast<size_t>(y - y0)];
      return a <= l && b >= r;
    };
    int top = cy, bottom = cy;
    while (top > y0 && covers(top - 1)) --top;
    while (bottom < y1 && covers(bottom)) ++bottom;
    const long size = static_cast<long>(r - l) * (bottom - top);
    if (size > best) best = size, core = {l, top, r - l, bottom - top};
  }
  return core;
}

int DeepestMipLevel(int width, int height) {
  int level = 0;
  for (int w = width, h = height; std::min(w, h) >= 2 && level < 12; w /= 2, h /= 2) ++level;
  return level;
}

int MipLevelFor(double texels, double pixels) {
  if (!(pixels > 0) || !(texels > pixels)) return 0;
  return std::max(0, static_cast<int>(std::floor(std::log2(texels / pixels) + kLevelBias)));
}

namespace {

// The first level from `level` on whose sides fit the 16.16 sampling positions; -1 when even
// the smallest does not (a picture far wider than tall).
int SampledLevel(SoftMips& mips, int level) {
  for (; level <= mips.max_level(); ++level) {
    if (mips.LevelWidth(level) <= kMaxPictureSide && mips.LevelHeight(level) <= kMaxPictureSide) return level;
  }
  return -1;
}

}  // namespace

// --- SoftRaster ---

struct SoftRaster::Command {
  const SoftImage* image = nullptr;  // null: a solid colour
  uint32_t color = 0;                // premultiplied: the solid colour, or the texel multiplier
  bool tinted = false;               // the multiplier is not opaque white
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Axis s{}, t{};
  double u0 = 0, ux = 0, uy = 0, v0 = 0, vx = 0, vy = 0;  // sampling position at pixel centre (X, Y)
  Bounds bounds{};
  bool upright = true;
  std::array<Vec2, 4> corners{};  // frame positions of the cell's corners, in order around it
  // Frame pixels [ox0, ox1) x [oy0, oy1) that this quad covers with opaque samples whatever lies
  // beneath: what an earlier quad draws there is hidden, so it is not drawn. Empty for most.
  int ox0 = 0, ox1 = 0, oy0 = 0, oy1 = 0;
  // A turned cover's sampling ranges: the pixels of the box whose samples fall inside them.
  bool turned_cover = false;
  double cover_u0 = 0, cover_u1 = 0, cover_v0 = 0, cover_v1 = 0;

  // Sets the frame pixels the quad may touch (its bounds grown by `margin`, clipped); false when
  // there are none.
  bool Place(const SoftQuad& q, double margin, int width, int height);
  void MapAxes(const SoftQuad& q, double det, bool smooth);
  void SetTint(Color tint);
  // Picks the level to sample; false when the picture has none within the sampling range.
  bool SetTexture(const SoftQuad& q);
  // Sets the opaque box from the picture's opaque core at `level` (a quad drawn with opaque
  // colour only).
  void SetOpaqueBox(const SoftQuad& q, int level);
  // The opaque part of a turned or mirrored quad: the parallelogram that the core (texels of the
  // sampled level) covers on the frame, row by row; the box is what bounds it.
  void SetTurnedCover(SDL_Rect core);
  // The pixels [a, b) of row y that the quad covers with opaque samples (empty: a >= b).
  void OpaqueRow(int y, int& a, int& b) const;
  // Whether the pixel centre (X, Y) samples both taps of every texel pair inside the core's
  // texel ranges [ulo, uhi] x [vlo, vhi] and lies in the quad's interior (not on a smoothed edge).
  bool SamplesInside(double X, double Y, double ulo, double uhi, double vlo, double vhi) const;
  // Pixels of [xa, xb) x [ya, yb) inside the opaque box.
  long Hidden(int xa, int xb, int ya, int yb) const {
    return static_cast<long>(std::max(0, std::min(xb, ox1) - std::max(xa, ox0))) * std::max(0, std::min(yb, oy1) - std::max(ya, oy0));
  }
  // Draws the quad's pixels of row y inside [clipX0, clipX1) but those in `cuts` (hidden by
  // later quads); each pixel drawn has exactly the value it has when the whole row is drawn.
  // With `ownBox`, the pixels of its own opaque box are written without reading the frame.
  void DrawRow(uint32_t* row, int y, const SpanKernels& k, int clipX0, int clipX1, const Cuts& cuts = {},
               bool ownBox = false) const;
  void EdgePixel(uint32_t* dst, double X, double Y, double coverage, const SpanKernels& k) const;
  // [ownA, ownB): the pixels of the row that the quad itself covers with opaque samples.
  void Interior(uint32_t* row, int x0, int x1, double Y, const SpanKernels& k, int clipX0, int clipX1,
                const Cuts& cuts, int ownA, int ownB) const;
};

// What a quad was asked to draw, and the rows it may touch: two frames whose quads compare
// equal draw the same pixels there.
struct SoftRaster::QuadKey {
  uint64_t picture = 0;  // the picture's serial; 0 for a solid colour
  std::array<float, 18> numbers{};
  std::array<int, 8> rects{};
  int y0 = 0, y1 = 0;
  int x0 = 0, x1 = 0;
  bool operator==(const QuadKey&) const = default;

  QuadKey(const SoftQuad& q, int top, int bottom, int left, int right)
      : picture(q.texture ? q.texture->serial() : 0), y0(top), y1(bottom), x0(left), x1(right) {
    const Affine& m = q.to_screen;
    numbers = {m.a, m.b, m.tx, m.c, m.d, m.ty, q.whole.x, q.whole.y, q.whole.w, q.whole.h,
               q.cell.s0, q.cell.s1, q.cell.t0, q.cell.t1, q.tint.r, q.tint.g, q.tint.b, q.tint.a};
    rects = {q.src.x, q.src.y, q.src.w, q.src.h, q.clip.x, q.clip.y, q.clip.w, q.clip.h};
  }
};

// Runs the strips of a frame on a few threads; the calling thread works too.
class SoftRaster::Workers {
 public:
  explicit Workers(int count) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Calls job(i) for every i below `jobs`, in any order and on any thread; returns when all ran.
  void Run(int jobs, const std::function<void(int)>& job) {
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      jobs_ = jobs;
      next_.store(0);
      running_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    Drain(job, jobs);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
  }

 private:
  void Drain(const std::function<void(int)>& job, int jobs) {
    for (int i = next_.fetch_add(1); i < jobs; i = next_.fetch_add(1)) job(i);
  }
  void Loop() {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job = nullptr;
      int jobs = 0;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        job = job_;
        jobs = jobs_;
      }
      Drain(*job, jobs);
      std::lock_guard lock(mutex_);
      if (--running_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int jobs_ = 0;
  int running_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::atomic<int> next_{0};
};

SoftKernel SoftRaster::Available(SoftKernel asked) {
  if (asked == SoftKernel::Best) asked = SoftKernel::Avx512;
  if (asked == SoftKernel::Avx512 && !CpuHasWiderKernel()) asked = SoftKernel::Avx2;
  if (asked == SoftKernel::Avx2 && !CpuHasWideKernel()) asked = SoftKernel::Sse2;
#if !defined(__SSE2__)
  if (asked == SoftKernel::Sse2) asked = SoftKernel::Plain;
#endif
  return asked;
}

namespace {

// The cores this process may run on (a container's or taskset's share), not all the machine
// has: more drawing threads than cores only wait for each other.
int UsableCores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = cores > 0 ? std::min(cores, CPU_COUNT(&set)) : CPU_COUNT(&set);
#endif
  return cores;
}

}  // namespace

SoftRaster::SoftRaster(int threads, SoftKernel kernel)
    : threads_(threads > 0 ? threads : std::clamp(UsableCores(), 1, kMaxThreads)), kernel_(Available(kernel)) {}

SoftRaster::~SoftRaster() = default;

void SoftRaster::Begin(int width, int height, uint32_t clear) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  clear_ = clear;
  commands_.clear();
  keys_.clear();
}

void SoftRaster::Add(const SoftQuad& q) {
  const Affine& m = q.to_screen;
  const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
  const SoftCell& cell = q.cell;
  if (!(std::fabs(det) > 1e-9) || !(q.whole.w > 0) || !(q.whole.h > 0)) return;
  if (!(cell.s1 > cell.s0) || !(cell.t1 > cell.t0) || ToByte(q.tint.a) == 0) return;
  if (q.texture && (q.src.w <= 0 || q.src.h <= 0)) return;
  Command c;
  const double scale = std::max(std::fabs(m.a), std::fabs(m.d)) + std::max(std::fabs(m.b), std::fabs(m.c));
  const bool upright = (std::fabs(m.b) <= 1e-6 * scale && std::fabs(m.c) <= 1e-6 * scale) ||
                       (std::fabs(m.a) <= 1e-6 * scale && std::fabs(m.d) <= 1e-6 * scale);
  if (!c.Place(q, upright ? 0 : 1, width_, height_)) return;
  c.upright = upright;
  if (kernel_ == SoftKernel::Pixman) c.corners = CellCorners(q);
  c.MapAxes(q, det, !upright);
  c.SetTint(q.tint);
  if (q.texture && !c.SetTexture(q)) return;
  commands_.push_back(c);
  keys_.emplace_back(q, c.y0, c.y1, c.x0, c.x1);
}

std::array<Vec2, 4> SoftRaster::CellCorners(const SoftQuad& q) {
  const Affine& m = q.to_screen;
  const double W = q.whole.w, H = q.whole.h;
  std::array<Vec2, 4> corners{};
  const std::array<std::pair<double, double>, 4> cell{{{q.cell.s0, q.cell.t0}, {q.cell.s1, q.cell.t0}, {q.cell.s1, q.cell.t1}, {q.cell.s0, q.cell.t1}}};
  for (size_t k = 0; k < 4; ++k) {
    const double lx = q.whole.x + cell[k].first * W, ly = q.whole.y + H - cell[k].second * H;
    corners[k] = {static_cast<float>(m.a * lx + m.b * ly + m.tx), static_cast<float>(m.c * lx + m.d * ly + m.ty)};
  }
  return corners;
}

bool SoftRaster::Command::Place(const SoftQuad& q, double margin, int width, int height) {
  const Affine& m = q.to_screen;
  const double W = q.whole.w, H = q.whole.h;
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const double cs : {q.cell.s0, q.cell.s1})
    for (const double ct : {q.cell.t0, q.cell.t1}) {
      const double lx = q.whole.x + cs * W, ly = q.whole.y + H - ct * H;
      const double X = m.a * lx + m.b * ly + m.tx, Y = m.c * lx + m.d * ly + m.ty;
      minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
  auto whole = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
  x0 = std::max({q.clip.x, 0, whole(std::floor(minX - margin))});
  x1 = std::min({q.clip.x + q.clip.w, width, whole(std::ceil(maxX + margin))});
  y0 = std::max({q.clip.y, 0, whole(std::floor(minY - margin))});
  y1 = std::min({q.clip.y + q.clip.h, height, whole(std::ceil(maxY + margin))});
  return x1 > x0 && y1 > y0;
}

void SoftRaster::Command::MapAxes(const SoftQuad& q, double det, bool smooth) {
  // Frame pixel to local units, then to the picture's s (from the left) and t (from the top).
  const Affine& m = q.to_screen;
  const double W = q.whole.w, H = q.whole.h;
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  const double itx = -(ia * m.tx + ib * m.ty), ity = -(ic * m.tx + id * m.ty);
  s = {(itx - q.whole.x) / W, ia / W, ib / W, q.cell.s0, q.cell.s1};
  t = {(q.whole.y + H - ity) / H, -ic / H, -id / H, q.cell.t0, q.cell.t1};
  for (Axis* axis : {&s, &t}) {
    axis->inverse = axis->dx != 0 ? 1 / axis->dx : 0;
    if (!smooth) continue;
    axis->half = 0.5 * std::hypot(axis->dx, axis->dy);
    axis->per_unit = 0.5 / axis->half;
    axis->smooth_lo = axis->lo <= 0;
    axis->smooth_hi = axis->hi >= 1;
  }
}

void SoftRaster::Command::SetTint(Color tint) {
  const float a = std::clamp(tint.a, 0.0f, 1.0f);
  const uint32_t r = ToByte(tint.r * a), g = ToByte(tint.g * a), b = ToByte(tint.b * a);
  color = static_cast<uint32_t>(ToByte(a)) << 24 | r << 16 | g << 8 | b;
  tinted = color != 0xFFFFFFFFu;
}

bool SoftRaster::Command::SetTexture(const SoftQuad& q) {
  // Level-0 texel edges: U = src.x + (s - s0) * ku, V = src.y + (t - t0) * kv.
  const double ku = q.src.w / (static_cast<double>(q.cell.s1) - q.cell.s0);
  const double kv = q.src.h / (static_cast<double>(q.cell.t1) - q.cell.t0);
  const double ua = q.src.x - q.cell.s0 * ku, va = q.src.y - q.cell.t0 * kv;
  const double texelsPerPixel = std::max(std::hypot(ku * s.dx, kv * t.dx), std::hypot(ku * s.dy, kv * t.dy));
  const int wanted = MipLevelFor(texelsPerPixel, 1.0);
  // A picture kept only from a coarser level is drawn from that level, scaled up: the texel
  // coordinates must be that level's too.
  const int level = SampledLevel(*q.texture, std::clamp(wanted, q.texture->base_level(), q.texture->max_level()));
  if (level < 0) return false;
  const double k = std::ldexp(1.0, -level);
  // Only the cell's texels of the level are read (the bounds below keep the taps on them).
  const int cx0 = Floor(q.src.x * k), cy0 = Floor(q.src.y * k);
  const int cx1 = Ceil((q.src.x + q.src.w) * k), cy1 = Ceil((q.src.y + q.src.h) * k);
  image = &q.texture->LevelAround(level, {cx0, cy0, cx1 - cx0, cy1 - cy0});
  u0 = (ua + ku * s.base) * k - 0.5, ux = ku * s.dx * k, uy = ku * s.dy * k;
  v0 = (va + kv * t.base) * k - 0.5, vx = kv * t.dx * k, vy = kv * t.dy * k;
  // Taps stay on the cell's own texels (texel centres lo .. hi - 1 of the level).
  auto range = [](double lo, double hi, int size, int32_t& min, int32_t& max) {
    double a0 = lo, a1 = hi - 1;
    if (a1 < a0) a0 = a1 = (lo + hi) * 0.5 - 0.5;
    min = ToFixed(std::clamp(a0, 0.0, size - 1.0)), max = ToFixed(std::clamp(a1, 0.0, size - 1.0));
  };
  range(q.src.x * k, (q.src.x + q.src.w) * k, image->width(), bounds.umin, bounds.umax);
  range(q.src.y * k, (q.src.y + q.src.h) * k, image->height(), bounds.vmin, bounds.vmax);
  SetOpaqueBox(q, level);
  return true;
}

void SoftRaster::Command::SetOpaqueBox(const SoftQuad& q, int level) {
  if (color >> 24 != 255) return;
  const bool straight = upright && uy == 0 && vx == 0 && ux > 0 && vy > 0;
  const double k = std::ldexp(1.0, -level);
  const int ax0 = Ceil(q.src.x * k), ax1 = Floor((q.src.x + q.src.w) * k);
  const int ay0 = Ceil(q.src.y * k), ay1 = Floor((q.src.y + q.src.h) * k);
  // A turned quad's box is worth finding only where it hides a good part of what lies beneath.
  if (!straight && static_cast<long>(x1 - x0) * (y1 - y0) < kTurnedBoxPixels) return;
  const SDL_Rect core = q.texture->OpaqueCore(level, {ax0, ay0, ax1 - ax0, ay1 - ay0});
  if (core.w < 2 || core.h < 2) return;
  if (!straight) {
    SetTurnedCover(core);
    return;
  }
  // Pixel centre X samples at u = u0 + ux X with taps floor(u) and the next: both opaque for u in
  // [left, right - 1). A pixel of margin on each side absorbs the fixed-point stepping.
  const auto first = [](double from, double u0, double du) { return Ceil((from - u0) / du - 0.5) + 1; };
  const auto end = [](double to, double u0, double du) { return Ceil((to - u0) / du - 0.5) - 1; };
  ox0 = std::max(x0, first(core.x, u0, ux));
  ox1 = std::min(x1, end(core.x + core.w - 1, u0, ux));
  oy0 = std::max(y0, first(core.y, v0, vy));
  oy1 = std::min(y1, end(core.y + core.h - 1, v0, vy));
  if (ox1 <= ox0 || oy1 <= oy0) ox0 = ox1 = oy0 = oy1 = 0;
}

bool SoftRaster::Command::SamplesInside(double X, double Y, double ulo, double uhi, double vlo, double vhi) const {
  const double u = u0 + ux * X + uy * Y, v = v0 + vx * X + vy * Y;
  if (!(u >= ulo && u <= uhi && v >= vlo && v <= vhi)) return false;
  // Off the smoothed edges (and inside the hard ones) by a margin that rounding cannot cross.
  const auto within = [X, Y](const Axis& a) {
    const double value = a.base + a.dx * X + a.dy * Y, margin = a.half + 0.01 * std::hypot(a.dx, a.dy);
    return value >= a.lo + margin && value <= a.hi - margin;
  };
  return within(s) && within(t);
}

void SoftRaster::Command::SetTurnedCover(SDL_Rect core) {
  // Both taps of a sample at u lie in [left, right - 1] when u does; a quarter texel of margin
  // absorbs the fixed-point stepping along a row.
  constexpr double kMargin = 0.25;
  const double ulo = core.x + kMargin, uhi = core.x + core.w - 1 - kMargin;
  const double vlo = core.y + kMargin, vhi = core.y + core.h - 1 - kMargin;
  const double det = ux * vy - uy * vx;
  if (!(uhi > ulo) || !(vhi > vlo) || !(std::fabs(det) > 1e-12)) return;
  // The parallelogram's corners on the frame. The pixels inside it are off the quad's smoothed
  // edges when its corners are (the edges are straight lines too).
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const double u : {ulo, uhi})
    for (const double v : {vlo, vhi}) {
      const double X = ((u - u0) * vy - uy * (v - v0)) / det, Y = (ux * (v - v0) - (u - u0) * vx) / det;
      if (!SamplesInside(X, Y, core.x, core.x + core.w - 1.0, core.y, core.y + core.h - 1.0)) return;
      minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
  const int bx0 = std::max(x0, Floor(minX)), bx1 = std::min(x1, Ceil(maxX) + 1);
  const int by0 = std::max(y0, Floor(minY)), by1 = std::min(y1, Ceil(maxY) + 1);
  if (bx1 - bx0 < 2 || by1 - by0 < 2) return;
  ox0 = bx0, ox1 = bx1, oy0 = by0, oy1 = by1;
  turned_cover = true;
  cover_u0 = ulo, cover_u1 = uhi, cover_v0 = vlo, cover_v1 = vhi;
}

void SoftRaster::Command::OpaqueRow(int y, int& a, int& b) const {
  a = b = 0;
  if (y < oy0 || y >= oy1) return;
  Span span{ox0, ox1};
  if (turned_cover) {
    // The pixel centres of the row whose samples lie in the cover's ranges.
    const double Y = y + 0.5, uRow = u0 + uy * Y, vRow = v0 + vy * Y;
    const double uInverse = ux != 0 ? 1 / ux : 0, vInverse = vx != 0 ? 1 / vx : 0;
    span.AtLeast(uRow, ux, uInverse, cover_u0, false);
    span.Below(uRow, ux, uInverse, cover_u1, true);
    span.AtLeast(vRow, vx, vInverse, cover_v0, false);
    span.Below(vRow, vx, vInverse, cover_v1, true);
  }
  if (!span.empty()) a = span.x0, b = span.x1;
}

void SoftRaster::Command::EdgePixel(uint32_t* dst, double X, double Y, double coverage, const SpanKernels& k) const {
  const int cover = static_cast<int>(coverage * 255 + 0.5);
  if (cover <= 0) return;
  if (!image) {
    k.edge(dst, nullptr, 0, 0, color, cover);
    return;
  }
  const double u = std::clamp(u0 + ux * X + uy * Y, bounds.umin / kFixedOne, bounds.umax / kFixedOne);
  const double v = std::clamp(v0 + vx * X + vy * Y, bounds.vmin / kFixedOne, bounds.vmax / kFixedOne);
  k.edge(dst, image, ToFixed(u), ToFixed(v), color, cover);
}

void SoftRaster::Command::Interior(uint32_t* row, int xa, int xb, double Y, const SpanKernels& k, int clipX0,
                                   int clipX1, const Cuts& cuts, int ownA, int ownB) const {
  const int n = xb - xa;
  // Every choice below is made for the whole span; only the pixels inside the clip and outside
  // the cuts are written, each with the texel position the whole span steps to there.
  const int ca = std::max(xa, clipX0), cb = std::min(xb, clipX1);
  if (ca >= cb) return;
  const auto pieces = [&](auto draw) {
    int from = ca;
    for (const auto& [a, b] : cuts) {
      if (b <= from) continue;
      if (a >= cb) break;
      if (a > from) draw(from, a);
      from = b;
    }
    if (from < cb) draw(from, cb);
  };
  if (!image) {
    pieces([&](int a, int b) { k.solid(row + a, b - a, color); });
    return;
  }
  const double X = xa + 0.5;
  const double ua = u0 + ux * X + uy * Y, va = v0 + vx * X + vy * Y;
  const double ub = ua + ux * (n - 1), vb = va + vx * (n - 1);
  const double reach = std::max({std::fabs(ua), std::fabs(ub), std::fabs(va), std::fabs(vb)});
  if (!(reach < kFixedLimit) || !(std::fabs(ux) < kStepLimit) || !(std::fabs(vx) < kStepLimit)) {
    pieces([&](int a, int b) {
      for (int x = a; x < b; ++x) EdgePixel(row + x, x + 0.5, Y, 1.0, k);
    });
    return;
  }
  const int32_t u = ToFixed(ua), v = ToFixed(va), du = ToFixed(ux), dv = ToFixed(vx);
  const int64_t uEnd = u + static_cast<int64_t>(du) * (n - 1), vEnd = v + static_cast<int64_t>(dv) * (n - 1);
  const bool inside = std::min<int64_t>(u, uEnd) >= bounds.umin && std::max<int64_t>(u, uEnd) <= bounds.umax &&
                      std::min<int64_t>(v, vEnd) >= bounds.vmin && std::max<int64_t>(v, vEnd) <= bounds.vmax;
  const bool unitStep = du == 1 << 16 && dv == 0 && (u & 0xFFFF) == 0 && (v & 0xFFFF) == 0;
  const auto draw = [&](int a, int b, bool opaque) {
    const int32_t pu = u + du * (a - xa), pv = v + dv * (a - xa);
    if (inside && unitStep) k.unit(row + a, b - a, Tap(*image, pu, pv), opaque, tinted, color);
    else if (opaque) k.opaque[!inside](row + a, b - a, *image, pu, pv, du, dv, bounds, color);
    else k.textured[!inside][tinted](row + a, b - a, *image, pu, pv, du, dv, bounds, color);
  };
  if (tinted || image->opaque() || ownA >= ownB) {
    pieces([&](int a, int b) { draw(a, b, !tinted && image->opaque()); });
    return;
  }
  // Inside its own opaque box every sample covers the frame whole: the frame is not read there.
  pieces([&](int a, int b) {
    const int boxA = std::clamp(ownA, a, b), boxB = std::clamp(ownB, boxA, b);
    if (boxA > a) draw(a, boxA, false);
    if (boxB > boxA) draw(boxA, boxB, true);
    if (b > boxB) draw(boxB, b, false);
  });
}

void SoftRaster::Command::DrawRow(uint32_t* row, int y, const SpanKernels& k, int clipX0, int clipX1,
                                  const Cuts& cuts, bool ownBox) const {
  const double Y = y + 0.5;
  const double sRow = s.base + s.dy * Y, tRow = t.base + t.dy * Y;
  Span outer{x0, x1};
  s.Outer(sRow, outer);
  t.Outer(tRow, outer);
  if (outer.empty()) return;
  Span inner = outer;
  s.Inner(sRow, inner);
  t.Inner(tRow, inner);
  if (inner.empty()) inner = {outer.x1, outer.x1};
  auto edges = [&](int from, int to) {
    auto cut = cuts.begin();
    for (int x = std::max(from, clipX0); x < std::min(to, clipX1); ++x) {
      while (cut != cuts.end() && cut->second <= x) ++cut;
      if (cut != cuts.end() && cut->first <= x) continue;
      const double X = x + 0.5;
      EdgePixel(row + x, X, Y, s.Coverage(sRow + s.dx * X) * t.Coverage(tRow + t.dx * X), k);
    }
  };
  edges(outer.x0, inner.x0);
  if (!inner.empty()) {
    int ownA = 0, ownB = 0;
    if (ownBox) OpaqueRow(y, ownA, ownB);
    Interior(row, inner.x0, inner.x1, Y, k, clipX0, clipX1, cuts, ownA, ownB);
  }
  edges(inner.x1, outer.x1);
}

void SoftRaster::DrawStrip(const StripPart& part, uint8_t* pixels, int pitch) const {
  const int ya = part.strip * kStripRows, yb = std::min(height_, ya + kStripRows);
  const int xa = std::clamp(part.x0, 0, width_), xb = std::clamp(part.x1, xa, width_);
  auto rowAt = [&](int y) { return reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * pitch); };
  if (kernel_ == SoftKernel::Pixman) {
    for (int y = ya; y < yb; ++y) std::fill_n(rowAt(y) + xa, xb - xa, clear_);
    DrawStripWithPixman(ya, yb, pixels, pitch);
    return;
  }
  // The quads whose opaque boxes reach into the strip, in drawing order: what anything drawn
  // before one of them puts inside its box is hidden, so it is not drawn (the clear included).
  std::vector<size_t> covers;
  if (skip_hidden_)
    for (size_t j = 0; j < commands_.size(); ++j)
      if (commands_[j].Hidden(xa, xb, ya, yb) > 0) covers.push_back(j);
  // Each turned cover's opaque pixels in each row of the strip, found once (an upright one's are
  // its box).
  Cuts spans(covers.size() * static_cast<size_t>(yb - ya));
  for (size_t k = 0; k < covers.size(); ++k)
    for (int y = ya; y < yb && commands_[covers[k]].turned_cover; ++y) {
      auto& [a, b] = spans[k * static_cast<size_t>(yb - ya) + static_cast<size_t>(y - ya)];
      commands_[covers[k]].OpaqueRow(y, a, b);
    }
  const StripCovers strip{covers, spans, ya, yb - ya};
  Cuts cuts;
  std::vector<size_t> mine;
  ForRowsOutsideCovers(strip, 0, xa, xb, ya, yb, mine, cuts, [&](int y, const Cuts& hidden) {
    uint32_t* row = rowAt(y);
    int from = xa;
    for (const auto& [a, b] : hidden) {
      std::fill(row + from, row + a, clear_);
      from = b;
    }
    std::fill(row + from, row + xb, clear_);
  });
  const SpanKernels& kernels = KernelsFor(kernel_);
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    const int from = std::max(ya, c.y0), to = std::min(yb, c.y1);
    const int left = std::max(xa, c.x0), right = std::min(xb, c.x1);
    if (from >= to || left >= right) continue;
    const auto later = static_cast<size_t>(std::upper_bound(covers.begin(), covers.end(), i) - covers.begin());
    ForRowsOutsideCovers(strip, later, left, right, from, to, mine, cuts,
                         [&](int y, const Cuts& hidden) { c.DrawRow(rowAt(y), y, kernels, xa, xb, hidden, skip_hidden_); });
  }
}

template <class Draw>
void SoftRaster::ForRowsOutsideCovers(const StripCovers& strip, size_t first, int xa, int xb, int ya, int yb,
                                      std::vector<size_t>& mine, Cuts& cuts, const Draw& draw) const {
  // The covers that reach into [xa, xb) x [ya, yb); the rows between the edges of their boxes
  // share one set of cuts, unless a turned cover changes them from row to row.
  mine.clear();
  bool turned = false;
  for (size_t k = first; k < strip.commands.size(); ++k) {
    const Command& c = commands_[strip.commands[k]];
    if (c.Hidden(xa, xb, ya, yb) > 0) mine.push_back(k), turned = turned || c.turned_cover;
  }
  for (int y = ya; y < yb;) {
    int until = turned ? y + 1 : yb;
    cuts.clear();
    for (const size_t k : mine) {
      const Command& c = commands_[strip.commands[k]];
      if (y < c.oy0) {
        until = std::min(until, c.oy0);
      } else if (y < c.oy1) {
        until = std::min(until, c.oy1);
        const auto& [a, b] = c.turned_cover ? strip.spans[k * static_cast<size_t>(strip.rows) + static_cast<size_t>(y - strip.y0)]
                                            : std::pair<int, int>{c.ox0, c.ox1};
        if (std::max(a, xa) < std::min(b, xb)) cuts.emplace_back(std::max(a, xa), std::min(b, xb));
      }
    }
    std::sort(cuts.begin(), cuts.end());
    size_t merged = 0;
    for (const auto& cut : cuts) {
      if (merged > 0 && cut.first <= cuts[merged - 1].second) cuts[merged - 1].second = std::max(cuts[merged - 1].second, cut.second);
      else cuts[merged++] = cut;
    }
    cuts.resize(merged);
    // A row hidden from end to end has nothing to draw.
    const bool hidden = merged == 1 && cuts[0].first == xa && cuts[0].second == xb;
    if (hidden) y = until;
    for (; y < until; ++y) draw(y, cuts);
  }
}

bool SoftRaster::SameFrameAsLast(const void* pixels, int pitch) const {
  return pixels && pixels == last_pixels_ && pitch == last_pitch_ && width_ == last_width_ &&
         height_ == last_height_ && clear_ == last_clear_;
}

void SoftRaster::ChangedParts(std::vector<StripPart>& parts) const {
  const std::vector<QuadKey>& was = last_keys_;
  const std::vector<QuadKey>& is = keys_;
  // Only the pixels that changed quads reach differ: a pixel no changed quad reaches sees the
  // same quads in the same order. With as many quads as before, the changed ones are those that
  // differ from the quad at their place; otherwise the quads the two frames share at their start
  // and at their end draw alike, and all between, in either frame, counts as changed. Each strip
  // is drawn again in the columns that its changed quads reach.
  const int count = (height_ + kStripRows - 1) / kStripRows;
  const auto mark = [&](const QuadKey& key) {
    const int from = std::max(key.y0, 0), to = std::min(key.y1, height_);
    const int left = std::max(key.x0, 0), right = std::min(key.x1, width_);
    if (left >= right) return;
    for (int k = from / kStripRows; k < count && k * kStripRows < to; ++k) parts.push_back({k, left, right});
  };
  if (was.size() == is.size()) {
    for (size_t i = 0; i < is.size(); ++i)
      if (!(was[i] == is[i])) mark(was[i]), mark(is[i]);
  } else {
    size_t head = 0;
    while (head < was.size() && head < is.size() && was[head] == is[head]) ++head;
    size_t tail = 0;
    while (tail < was.size() - head && tail < is.size() - head && was[was.size() - 1 - tail] == is[is.size() - 1 - tail]) ++tail;
    for (const auto* list : {&was, &is})
      for (size_t i = head; i < list->size() - tail; ++i) mark((*list)[i]);
  }
  std::sort(parts.begin(), parts.end(), [](const StripPart& a, const StripPart& b) {
    return a.strip != b.strip ? a.strip < b.strip : a.x0 < b.x0;
  });
  // Runs of one strip that overlap, or nearly meet, are drawn as one.
  size_t merged = 0;
  for (const StripPart& p : parts) {
    StripPart* last = merged > 0 ? &parts[merged - 1] : nullptr;
    if (last && last->strip == p.strip && p.x0 <= last->x1 + kPartGap) last->x1 = std::max(last->x1, p.x1);
    else parts[merged++] = p;
  }
  parts.resize(merged);
}

void SoftRaster::Finish(void* pixels, int pitch, bool kept) {
  auto* bytes = static_cast<uint8_t*>(pixels);
  parts_.clear();
  if (kept && SameFrameAsLast(pixels, pitch)) {
    ChangedParts(parts_);
    if (kernel_ == SoftKernel::Pixman) {
      // The pixman kernel draws whole rows: one part a strip.
      size_t strips = 0;
      for (const StripPart& p : parts_)
        if (strips == 0 || parts_[strips - 1].strip != p.strip) parts_[strips++] = {p.strip, 0, width_};
      parts_.resize(strips);
    }
  } else {
    for (int k = 0; k * kStripRows < height_; ++k) parts_.push_back({k, 0, width_});
  }
  const int jobs = static_cast<int>(parts_.size());
  rows_drawn_ = 0;
  long pixelsDrawn = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const int k = parts_[i].strip, rows = std::min(height_, (k + 1) * kStripRows) - k * kStripRows;
    if (i == 0 || parts_[i - 1].strip != k) rows_drawn_ += rows;
    pixelsDrawn += static_cast<long>(rows) * (parts_[i].x1 - parts_[i].x0);
  }
  const std::function<void(int)> job = [&](int i) { DrawStrip(parts_[static_cast<size_t>(i)], bytes, pitch); };
  if (threads_ > 1 && jobs > 1 && pixelsDrawn >= kParallelPixels) {
    if (!workers_) workers_ = std::make_unique<Workers>(threads_ - 1);
    workers_->Run(jobs, job);
  } else {
    for (int i = 0; i < jobs; ++i) job(i);
  }
  commands_.clear();
  last_keys_.swap(keys_);
  keys_.clear();
  last_pixels_ = pixels;
  last_pitch_ = pitch;
  last_width_ = width_;
  last_height_ = height_;
  last_clear_ = clear_;
}

namespace {

pixman_color_t PixmanColor(uint32_t premultiplied) {
  auto wide = [&](int shift) { return static_cast<uint16_t>(((premultiplied >> shift) & 255) * 257); };
  return {wide(16), wide(8), wide(0), wide(24)};
}

using PixmanImage = std::unique_ptr<pixman_image_t, decltype(&pixman_image_unref)>;

PixmanImage Solid(uint32_t premultiplied) {
  const pixman_color_t colour = PixmanColor(premultiplied);
  return {pixman_image_create_solid_fill(&colour), &pixman_image_unref};
}

// The command's cell of its mip level as a pixman picture sampled like ours: frame pixel centres
// mapped onto texel centres, bilinear; an upright cell extends its edge texels (the nine-slice
// cells meet without seams), a turned one fades to nothing past them (its smoothed edge).
template <class C>
PixmanImage CellPicture(const C& c) {
  const int tx0 = c.bounds.umin >> 16, ty0 = c.bounds.vmin >> 16;
  const int tw = (c.bounds.umax >> 16) - tx0 + 1, th = (c.bounds.vmax >> 16) - ty0 + 1;
  auto* bits = const_cast<uint32_t*>(c.image->row(ty0) + tx0);
  PixmanImage picture(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, tw, th, bits, c.image->stride() * 4), &pixman_image_unref);
  pixman_transform_t t;
  auto fixed = [](double v) { return pixman_double_to_fixed(v); };
  t.matrix[0][0] = fixed(c.ux), t.matrix[0][1] = fixed(c.uy), t.matrix[0][2] = fixed(c.u0 + 0.5 - tx0);
  t.matrix[1][0] = fixed(c.vx), t.matrix[1][1] = fixed(c.vy), t.matrix[1][2] = fixed(c.v0 + 0.5 - ty0);
  t.matrix[2][0] = 0, t.matrix[2][1] = 0, t.matrix[2][2] = pixman_fixed_1;
  pixman_image_set_transform(picture.get(), &t);
  pixman_image_set_filter(picture.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(picture.get(), c.upright ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
  return picture;
}

}  // namespace

void SoftRaster::DrawStripWithPixman(int ya, int yb, uint8_t* pixels, int pitch) const {
  PixmanImage frame(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, width_, yb - ya,
                                                      reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(ya) * pitch), pitch),
                    &pixman_image_unref);
  for (const Command& c : commands_) {
    const int from = std::max(ya, c.y0), to = std::min(yb, c.y1);
    if (from >= to) continue;
    if (!c.image && !c.upright) {
      // A turned solid quad: its two triangles, edges smoothed by pixman's coverage.
      PixmanImage colour = Solid(c.color);
      auto p = [&](size_t k) { return pixman_point_fixed_t{pixman_double_to_fixed(c.corners[k].x), pixman_double_to_fixed(c.corners[k].y - ya)}; };
      const pixman_triangle_t triangles[2] = {{p(0), p(1), p(2)}, {p(0), p(2), p(3)}};
      pixman_image_set_clip_region32(frame.get(), nullptr);
      pixman_region32_t clip;
      pixman_region32_init_rect(&clip, c.x0, from - ya, static_cast<unsigned>(c.x1 - c.x0), static_cast<unsigned>(to - from));
      pixman_image_set_clip_region32(frame.get(), &clip);
      pixman_composite_triangles(PIXMAN_OP_OVER, colour.get(), frame.get(), PIXMAN_a8, 0, 0, 0, 0, 2, triangles);
      pixman_image_set_clip_region32(frame.get(), nullptr);
      pixman_region32_fini(&clip);
      continue;
    }
    PixmanImage source = c.image ? CellPicture(c) : Solid(c.color);
    const int w = c.x1 - c.x0, h = to - from;
    if (!c.image || !c.tinted) {
      pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, frame.get(), c.x0, from, 0, 0, c.x0, from - ya, w, h);
      continue;
    }
    const uint32_t a = c.color >> 24;
    if (c.color == (a << 24 | a << 16 | a << 8 | a)) {
      // A white tint only fades the picture: one pass with the alpha as the mask.
      PixmanImage fade = Solid(c.color);
      pixman_image_composite32(PIXMAN_OP_OVER, source.get(), fade.get(), frame.get(), c.x0, from, 0, 0, c.x0, from - ya, w, h);
      continue;
    }
    // A coloured tint multiplies every channel, alpha included, before the blend: pixman needs
    // the product in a picture of its own first.
    PixmanImage tint = Solid(c.color);
    pixman_image_set_component_alpha(tint.get(), 1);
    PixmanImage product(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0), &pixman_image_unref);
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), tint.get(), product.get(), c.x0, from, 0, 0, 0, 0, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, product.get(), nullptr, frame.get(), 0, 0, 0, 0, c.x0, from - ya, w, h);
  }
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace eng
