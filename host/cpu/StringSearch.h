#pragma once
// The searches behind bulk REPE/REPNE CMPS and SCAS: the first element, of `count`
// elements of T from `a`, that differs from (or agrees with) its counterpart. Each
// returns the element's index, or count. A difference between two blocks is looked for
// with memcmp over spans of decreasing size (the library's widest compare does the
// bulk of it), then eight bytes at a time inside the span that holds it; downward, the
// same from the blocks' ends.

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace rts86::host {

namespace search_detail {
template <typename T>
constexpr uint32_t kSize = sizeof(T);
template <typename T>
inline uint64_t broadcast(T v) {
  return sizeof(T) == 1 ? uint64_t{v} * 0x0101010101010101ull : uint64_t{v} * 0x0001000100010001ull;
}
inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
template <typename T>
inline T element(const uint8_t* p, uint32_t i) {
  T v;
  std::memcpy(&v, p + i * sizeof(T), sizeof(T));
  return v;
}
// The spans memcmp skips equal bytes by, widest first.
constexpr std::initializer_list<uint32_t> kSpans = {4096, 256};

// The first byte, of `bytes` from a and b, where they differ; or `bytes`.
inline uint32_t firstDifferentByte(const uint8_t* a, const uint8_t* b, uint32_t bytes) {
  uint32_t i = 0;
  for (const uint32_t span : kSpans) {
    while (i + span <= bytes && std::memcmp(a + i, b + i, span) == 0) i += span;
  }
  for (; i + 8 <= bytes; i += 8) {
    const uint64_t diff = load64(a + i) ^ load64(b + i);
    if (diff != 0) return i + static_cast<uint32_t>(std::countr_zero(diff) >> 3);
  }
  for (; i < bytes; ++i) {
    if (a[i] != b[i]) return i;
  }
  return bytes;
}

// How many bytes, of `bytes` before a and b's ends (a + bytes, b + bytes), agree before
// the first (from the end) where they differ; `bytes` if none does.
inline uint32_t equalBytesFromEnd(const uint8_t* a, const uint8_t* b, uint32_t bytes) {
  uint32_t n = 0;  // bytes from the end known equal
  for (const uint32_t span : kSpans) {
    while (n + span <= bytes &&
           std::memcmp(a + bytes - n - span, b + bytes - n - span, span) == 0) {
      n += span;
    }
  }
  for (; n + 8 <= bytes; n += 8) {
    const uint32_t at = bytes - n - 8;
    const uint64_t diff = load64(a + at) ^ load64(b + at);
    if (diff != 0) return n + static_cast<uint32_t>(std::countl_zero(diff) >> 3);
  }
  for (; n < bytes; ++n) {
    if (a[bytes - 1 - n] != b[bytes - 1 - n]) return n;
  }
  return bytes;
}

// The first of `count` elements from `a` that differs from `v`, eight bytes at a time.
template <typename T>
inline uint32_t firstNot(const uint8_t* a, T v, uint32_t count) {
  const uint64_t pattern = broadcast<T>(v);
  const uint32_t bytes = count * kSize<T>;
  uint32_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    const uint64_t diff = load64(a + i) ^ pattern;
    if (diff != 0) return (i + static_cast<uint32_t>(std::countr_zero(diff) >> 3)) / kSize<T>;
  }
  for (uint32_t e = i / kSize<T>; e < count; ++e) {
    if (element<T>(a, e) != v) return e;
  }
  return count;
}
}  // namespace search_detail

// The first element where a and b differ.
template <typename T>
uint32_t firstUnequal(const uint8_t* a, const uint8_t* b, uint32_t count) {
  return search_detail::firstDifferentByte(a, b, count * search_detail::kSize<T>) /
         search_detail::kSize<T>;
}

// Downward: a and b point at the lowest of `count` elements, which are compared from
// the highest down. The number of elements, from the highest, before the first that
// differs (the index of that element counted from the top), or count.
template <typename T>
uint32_t lastUnequal(const uint8_t* a, const uint8_t* b, uint32_t count) {
  return search_detail::equalBytesFromEnd(a, b, count * search_detail::kSize<T>) /
         search_detail::kSize<T>;
}

// The first element that differs from v.
template <typename T>
uint32_t firstNotValue(const uint8_t* a, T v, uint32_t count) {
  return search_detail::firstNot<T>(a, v, count);
}

// The first element where a and b agree.
template <typename T>
uint32_t firstEqual(const uint8_t* a, const uint8_t* b, uint32_t count) {
  using namespace search_detail;
  for (uint32_t e = 0; e < count; ++e) {
    if (element<T>(a, e) == element<T>(b, e)) return e;
  }
  return count;
}

// The first element equal to v.
template <typename T>
uint32_t firstValue(const uint8_t* a, T v, uint32_t count) {
  using namespace search_detail;
  if constexpr (sizeof(T) == 1) {
    const void* found = std::memchr(a, v, count);
    return found == nullptr ? count : static_cast<uint32_t>(static_cast<const uint8_t*>(found) - a);
  } else {
    for (uint32_t e = 0; e < count; ++e) {
      if (element<T>(a, e) == v) return e;
    }
    return count;
  }
}

}  // namespace rts86::host
