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
//   DecodeRun<kWrite>(s, available, out, room, units, non_ascii, stopped)
//       Of the first 64 bytes at s, the longest prefix of ASCII and two-byte sequences
//       that ends on a whole character; when kWrite its `units` UTF-16 units go to out,
//       which may be written up to kDecodeRoom units. Sets non_ascii when the prefix
//       holds a two-byte sequence, and `stopped` when the byte after the prefix may
//       start a sequence of another kind, or an ill-formed one. Takes nothing (and
//       stops) with fewer than 64 bytes, or when kWrite with room below kDecodeRoom.
//   EncodeRun(s, available, w, written)
//       With 16 units or more: all 16 when they are ASCII, otherwise the leading ones
//       of the first eight that are below U+0800 (none when the first is not); their
//       UTF-8 goes to w (`written` bytes kept, up to 16 written). Returns the units
//       taken.
//   CountUnits(s, n)
//       UTF-16 units that well-formed UTF-8 in s[0..n) decodes to: one per byte that
//       is not a continuation byte, one more per lead of four bytes.

#if !defined(KIRLATOR_SIMD)
#define KIRLATOR_SIMD 1
#endif

#include "search_scalar.h"
#include "units.h"
#include "utf8_scalar.h"

#if KIRLATOR_SIMD && defined(__SSE2__)
#define KIRLATOR_KERNELS_SSE2 1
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
