// The LONG and REAL operations beside the host's own hardware operation of the same
// kind, over the same operands: a pool of patterns, one operation per iteration.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "arith/Long.h"
#include "arith/Real.h"

namespace rts86 {
namespace {

constexpr size_t kPool = 1024;  // a power of two

// REALs of either sign whose sums, products and quotients stay normal (exponent fields
// 67 to 186), neighbours close enough in exponent for the addition to align, and LONGs
// of every size with divisors that are never zero.
struct Pool {
  std::vector<uint32_t> reals;
  std::vector<float> floats;
  std::vector<int32_t> longs;

  Pool() {
    std::mt19937 engine(0x4EA1);
    const auto next = [&engine] { return static_cast<uint32_t>(engine()); };
    for (size_t i = 0; i < kPool; ++i) {
      const uint32_t field = 67 + next() % 120;
      const uint32_t bits = (next() & 0x807FFFFF) | field << 23;
      reals.push_back(bits);
      floats.push_back(std::bit_cast<float>(bits));
      auto n = static_cast<int32_t>(next() >> (next() % 32));
      if (n == 0 || n == INT32_MIN) n = 1;
      longs.push_back(next() % 2 ? n : -n);
    }
  }
};

const Pool& pool() {
  static const Pool p;
  return p;
}

using RealBinary = RealResult (*)(uint32_t, uint32_t);

template <RealBinary operation>
void realPackage(benchmark::State& state) {
  const auto& p = pool().reals;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(p[i & (kPool - 1)], p[(i + 1) & (kPool - 1)]));
    ++i;
  }
}

template <typename Operation>
void hostFloat(benchmark::State& state, Operation operation) {
  const auto& p = pool().floats;
  size_t i = 0;
  for (auto _ : state) {
    float l = p[i & (kPool - 1)], r = p[(i + 1) & (kPool - 1)];
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(operation(l, r));
    ++i;
  }
}

void BM_RealAdd(benchmark::State& s) {
  realPackage<realAdd>(s);
}
void BM_RealSubtract(benchmark::State& s) {
  realPackage<realSubtract>(s);
}
void BM_RealMultiply(benchmark::State& s) {
  realPackage<realMultiply>(s);
}
void BM_RealDivide(benchmark::State& s) {
  realPackage<realDivide>(s);
}
void BM_HostFloatAdd(benchmark::State& s) {
  hostFloat(s, [](float l, float r) { return l + r; });
}
void BM_HostFloatSubtract(benchmark::State& s) {
  hostFloat(s, [](float l, float r) { return l - r; });
}
void BM_HostFloatMultiply(benchmark::State& s) {
  hostFloat(s, [](float l, float r) { return l * r; });
}
void BM_HostFloatDivide(benchmark::State& s) {
  hostFloat(s, [](float l, float r) { return l / r; });
}

void BM_RealCompare(benchmark::State& state) {
  const auto& p = pool().reals;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(realCompare(p[i & (kPool - 1)], p[(i + 1) & (kPool - 1)]));
    ++i;
  }
}
void BM_HostFloatCompare(benchmark::State& s) {
  hostFloat(s, [](float l, float r) { return l < r; });
}

void BM_RealNegate(benchmark::State& state) {
  const auto& p = pool().reals;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(realNegate(p[i & (kPool - 1)]));
    ++i;
  }
}
void BM_HostFloatNegate(benchmark::State& s) {
  hostFloat(s, [](float l, float) { return -l; });
}

void BM_LongMultiply(benchmark::State& state) {
  const auto& p = pool().longs;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(longMultiply(p[i & (kPool - 1)], p[(i + 1) & (kPool - 1)]));
    ++i;
  }
}

void BM_LongDivide(benchmark::State& state) {
  const auto& p = pool().longs;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(longDivide(p[i & (kPool - 1)], p[(i + 1) & (kPool - 1)]));
    ++i;
  }
}

template <typename Operation>
void hostLong(benchmark::State& state, Operation operation) {
  const auto& p = pool().longs;
  size_t i = 0;
  for (auto _ : state) {
    int32_t l = p[i & (kPool - 1)], r = p[(i + 1) & (kPool - 1)];
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(operation(l, r));
    ++i;
  }
}
void BM_HostLongMultiply(benchmark::State& s) {
  hostLong(s, [](int32_t l, int32_t r) {
    return static_cast<int32_t>(static_cast<uint32_t>(l) * static_cast<uint32_t>(r));
  });
}
void BM_HostLongDivide(benchmark::State& s) {
  hostLong(s, [](int32_t l, int32_t r) {
    // The pool has no -2147483648 / -1, so the host's division cannot trap.
    return std::pair{l / r, l % r};
  });
}

BENCHMARK(BM_RealAdd);
BENCHMARK(BM_HostFloatAdd);
BENCHMARK(BM_RealSubtract);
BENCHMARK(BM_HostFloatSubtract);
BENCHMARK(BM_RealMultiply);
BENCHMARK(BM_HostFloatMultiply);
BENCHMARK(BM_RealDivide);
BENCHMARK(BM_HostFloatDivide);
BENCHMARK(BM_RealCompare);
BENCHMARK(BM_HostFloatCompare);
BENCHMARK(BM_RealNegate);
BENCHMARK(BM_HostFloatNegate);
BENCHMARK(BM_LongMultiply);
BENCHMARK(BM_HostLongMultiply);
BENCHMARK(BM_LongDivide);
BENCHMARK(BM_HostLongDivide);

}  // namespace
}  // namespace rts86

BENCHMARK_MAIN();
