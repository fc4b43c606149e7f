#pragma once

// The core's inner loops, each behind one small function. kernels::scalar holds them in
// plain C++, the reference; kernels::sse2 the same with SSE2 vector instructions, giving
// the same results. kernels::active is the set the build chose: the vector one where
// the processor has SSE2, unless the build was configured with KIRLATOR_SIMD off.
//
// Search (the 66 passes and the single scan), on texts followed by kSlack readable and
// writable units:
//   FindNext(s, n, from, search)  position of the first occurrence of `search` (not
//                                 empty) in s[0..n) at or after `from`, or n.
//   FindUnit(s, n, from, c)       position of the first c in s[from..n), or n; reads
//                                 nothing past s[n - 1], so it needs no slack.
//   FindEitherUnit(s, n, from, a, b)
//                                 position of the first a or b in s[from..n), or n;
//                                 reads nothing past s[n - 1].
//   CountUnit(s, n, c)            how many of s[0..n) equal c.
//   SubstituteUnit(s, n, first, from, to)
//                                 every `from` in s[first..n) becomes `to`; the text
//                                 starts 16-byte aligned and s[0..first) holds no `from`.
//   Rebuild(s, n, first, search, insert, out)
//                                 s[0..n) with each non-overlapping occurrence of
//                                 `search`, left to right, replaced by `insert`, into
//                                 `out` (room for the result and kSlack); the first
//                                 occurrence is at `first`. Returns the result's length.
//   SecondUnitHits(second, next)  bits 2k and 2k + 1 set where second[k] == next, for
//                                 the eight units of `second` (16-byte aligned).
//
// UTF-8:
//   DecodeRun<kWrite>(s, n, i, out, cap, o, non_ascii)
//       Of the first 64 bytes at s[i..n), the longest prefix of ASCII and two-byte
//       sequences that ends on a whole character: i moves past it and, when kWrite, its
//       UTF-16 units go to out[o..cap) and o past them (kDecodeRoom units may be written).
//       Sets non_ascii when the prefix holds a two-byte sequence. Returns true when the
//       byte after the prefix may start another such run, false when it may start a
//       sequence of another kind, or an ill-formed one. Takes nothing (and returns
//       false) with fewer than 64 bytes left, or when kWrite with room below kDecodeRoom.
//   EncodeRun(s, n, i, w, o)
//       With 16 units or more left at s[i..n): all 16 when they are ASCII, otherwise the
//       leading ones of the first eight that are below U+0800; their UTF-8 goes to w[o..]
//       (up to 16 bytes written), and i and o move past what was taken and kept.
//       Returns false, and takes nothing, when there are fewer units or the first one
//       is not below U+0800.
//   CountUnits(s, n)
//       UTF-16 units that well-formed UTF-8 in s[0..n) decodes to: one per byte that
//       is not a continuation byte, one more per lead of four bytes.
//
// Windows-1251, over whole blocks of 16 that hold only ASCII and the 64 letters А to я
// (what Russian text is made of, apart from Ё, ё and some signs); each returns how many
// bytes or units it took, a multiple of 16, leaving the rest to a table lookup:
//   Cp1251DecodeRun(s, n, out)    bytes of s[0..n) into units at out.
//   Cp1251EncodeRun(s, n, out)    units of s[0..n) into bytes at out.

#if !defined(KIRLATOR_SIMD)
#define KIRLATOR_SIMD 1
#endif

#include "cp1251_scalar.h"
#include "search_scalar.h"
#include "units.h"
#include "utf8_scalar.h"

#if KIRLATOR_SIMD && defined(__SSE2__)
#define KIRLATOR_KERNELS_SSE2 1
#include "cp1251_sse2.h"
#include "search_sse2.h"
#include "utf8_sse2.h"
#endif

namespace kirlator::kernels {

#if defined(KIRLATOR_KERNELS_SSE2)
namespace active = sse2;
#else
namespace active = scalar;
#endif

}  // namespace kirlator::kernels
