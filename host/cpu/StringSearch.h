#pragma once
// The searches behind bulk REPE/REPNE CMPS and SCAS: the first element, of `count`
// elements of T from `a`, that differs from (or agrees with) its counterpart, eight bytes
// at a time where the test is a difference. Each returns the element's index, or count.

#include <bit>
#include <cstdint>
#include <cstring>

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
// The first of `count` elements from `a` whose 8-byte-chunk comparison with `next(i)`
// shows a difference.
template <typename T, typename Chunk, typename Elem>
inline uint32_t firstDifference(const uint8_t* a, uint32_t count, Chunk chunk, Elem elem) {
  const uint32_t bytes = count * kSize<T>;
  uint32_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    const uint64_t diff = load64(a + i) ^ chunk(i);
    if (diff != 0) return (i + static_cast<uint32_t>(std::countr_zero(diff) >> 3)) / kSize<T>;
  }
  for (uint32_t e = i / kSize<T>; e < count; ++e) {
    if (element<T>(a, e) != elem(e)) return e;
  }
  return count;
}
}  // namespace search_detail

// The first element where a and b differ.
template <typename T>
uint32_t firstUnequal(const uint8_t* a, const uint8_t* b, uint32_t count) {
  using namespace search_detail;
  return firstDifference<T>(
      a, count, [b](uint32_t i) { return load64(b + i); },
      [b](uint32_t e) { return element<T>(b, e); });
}

// The first element that differs from v.
template <typename T>
uint32_t firstNotValue(const uint8_t* a, T v, uint32_t count) {
  using namespace search_detail;
  const uint64_t pattern = broadcast<T>(v);
  return firstDifference<T>(
      a, count, [pattern](uint32_t) { return pattern; }, [v](uint32_t) { return v; });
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
