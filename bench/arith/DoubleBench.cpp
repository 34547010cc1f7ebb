// The numeric library beside the host's own hardware operation of the same kind, over the
// same operands: a pool of patterns across the exponent range, one operation per
// iteration.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <random>
#include <vector>

#include "arith/Double.h"
#include "arith/FormattedOutput.h"

namespace rts86 {
namespace {

constexpr size_t kPool = 1024;  // a power of two

// Normal doubles whose products and quotients stay normal, and their host values.
struct Pool {
  std::vector<uint64_t> bits;
  std::vector<double> values;
  std::vector<uint32_t> reals;
  std::vector<float> floats;
  std::vector<int32_t> longs;

  Pool() {
    std::mt19937_64 engine(0xBE4C);
    for (size_t i = 0; i < kPool; ++i) {
      const uint64_t field = 1023 - 300 + engine() % 600;
      const uint64_t b =
          (engine() & (uint64_t{1} << 63)) | (field << 52) | (engine() & (DOUBLE_HIDDEN_BIT - 1));
      bits.push_back(b);
      values.push_back(std::bit_cast<double>(b));
      const auto realField = static_cast<uint32_t>(127 - 60 + engine() % 120);
      const uint32_t r = (static_cast<uint32_t>(engine()) & 0x807FFFFF) | (realField << 23);
      reals.push_back(r);
      floats.push_back(std::bit_cast<float>(r));
      longs.push_back(static_cast<int32_t>(static_cast<uint32_t>(engine())));
    }
  }
};

const Pool& pool() {
  static const Pool p;
  return p;
}

// Values for the conversions to REAL and LONG: inside their ranges.
std::vector<uint64_t> narrowable(uint64_t lowField, uint64_t highField) {
  std::mt19937_64 engine(0xBE4D);
  std::vector<uint64_t> out;
  for (size_t i = 0; i < kPool; ++i) {
    const uint64_t field = lowField + engine() % (highField - lowField + 1);
    out.push_back((engine() & (uint64_t{1} << 63)) | (field << 52) |
                  (engine() & (DOUBLE_HIDDEN_BIT - 1)));
  }
  return out;
}

using Binary = DoubleValue (*)(const DoubleValue&, const DoubleValue&);

template <Binary operation>
void libraryBinary(benchmark::State& state) {
  const auto& p = pool().bits;
  size_t i = 0;
  for (auto _ : state) {
    const uint64_t l = p[i & (kPool - 1)], r = p[(i + 1) & (kPool - 1)];
    benchmark::DoNotOptimize(packDouble(operation(readDouble(l), readDouble(r))).bits);
    ++i;
  }
}

template <typename Operation>
void hostBinary(benchmark::State& state, Operation operation) {
  const auto& p = pool().values;
  size_t i = 0;
  for (auto _ : state) {
    double l = p[i & (kPool - 1)], r = p[(i + 1) & (kPool - 1)];
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(operation(l, r));
    ++i;
  }
}

void BM_DoubleAdd(benchmark::State& s) {
  libraryBinary<doubleAdd>(s);
}
void BM_HostDoubleAdd(benchmark::State& s) {
  hostBinary(s, [](double a, double b) { return a + b; });
}
void BM_DoubleSubtract(benchmark::State& s) {
  libraryBinary<doubleSubtract>(s);
}
void BM_HostDoubleSubtract(benchmark::State& s) {
  hostBinary(s, [](double a, double b) { return a - b; });
}
void BM_DoubleMultiply(benchmark::State& s) {
  libraryBinary<doubleMultiply>(s);
}
void BM_HostDoubleMultiply(benchmark::State& s) {
  hostBinary(s, [](double a, double b) { return a * b; });
}
void BM_DoubleDivide(benchmark::State& s) {
  libraryBinary<doubleDivide>(s);
}
void BM_HostDoubleDivide(benchmark::State& s) {
  hostBinary(s, [](double a, double b) { return a / b; });
}

void BM_DoubleCompare(benchmark::State& state) {
  const auto& p = pool().bits;
  size_t i = 0;
  for (auto _ : state) {
    const uint64_t l = p[i & (kPool - 1)], r = p[(i + 1) & (kPool - 1)];
    benchmark::DoNotOptimize(doubleCompare(readDouble(l), readDouble(r)) < 0);
    ++i;
  }
}
void BM_HostDoubleCompare(benchmark::State& s) {
  hostBinary(s, [](double a, double b) { return a < b; });
}

void BM_DoubleNegate(benchmark::State& state) {
  const auto& p = pool().bits;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(packDouble(doubleNegate(readDouble(p[i++ & (kPool - 1)]))).bits);
  }
}
void BM_HostDoubleNegate(benchmark::State& state) {
  const auto& p = pool().values;
  size_t i = 0;
  for (auto _ : state) {
    double x = p[i++ & (kPool - 1)];
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(-x);
  }
}

void BM_RealFromDouble(benchmark::State& state) {
  const std::vector<uint64_t> p = narrowable(1023 - 120, 1023 + 120);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(realFromDouble(readDouble(p[i++ & (kPool - 1)])).bits);
  }
}
void BM_HostDoubleToFloat(benchmark::State& state) {
  const std::vector<uint64_t> p = narrowable(1023 - 120, 1023 + 120);
  size_t i = 0;
  for (auto _ : state) {
    double x = std::bit_cast<double>(p[i++ & (kPool - 1)]);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(static_cast<float>(x));
  }
}

void BM_LongFromDouble(benchmark::State& state) {
  const std::vector<uint64_t> p = narrowable(1023 - 2, 1023 + 30);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(longFromDouble(readDouble(p[i++ & (kPool - 1)])).bits);
  }
}
void BM_HostDoubleToLong(benchmark::State& state) {
  const std::vector<uint64_t> p = narrowable(1023 - 2, 1023 + 30);
  size_t i = 0;
  for (auto _ : state) {
    double x = std::bit_cast<double>(p[i++ & (kPool - 1)]);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(static_cast<int32_t>(static_cast<int64_t>(x)));
  }
}

void BM_DoubleFromLong(benchmark::State& state) {
  const auto& p = pool().longs;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(packDouble(doubleFromLong(p[i++ & (kPool - 1)])).bits);
  }
}
void BM_HostLongToDouble(benchmark::State& state) {
  const auto& p = pool().longs;
  size_t i = 0;
  for (auto _ : state) {
    int32_t n = p[i++ & (kPool - 1)];
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(static_cast<double>(n));
  }
}

void BM_DoubleFromReal(benchmark::State& state) {
  const auto& p = pool().reals;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(packDouble(doubleFromReal(p[i++ & (kPool - 1)])).bits);
  }
}
void BM_HostFloatToDouble(benchmark::State& state) {
  const auto& p = pool().floats;
  size_t i = 0;
  for (auto _ : state) {
    float f = p[i++ & (kPool - 1)];
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(static_cast<double>(f));
  }
}

// The value text over a mix across the whole exponent range (both forms, every scaling
// length), beside snprintf("%g") of the same values.
std::vector<uint64_t> textMix() {
  return narrowable(1, 2046);
}

void BM_RenderGeneral(benchmark::State& state) {
  const std::vector<uint64_t> p = textMix();
  char text[GENERAL_TEXT_CAPACITY];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderGeneral(p[i++ & (kPool - 1)], text));
    benchmark::ClobberMemory();
  }
}
void BM_HostSnprintfG(benchmark::State& state) {
  const std::vector<uint64_t> p = textMix();
  char text[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(text, sizeof text, "%g", std::bit_cast<double>(p[i++ & (kPool - 1)])));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_HostDoubleAdd);
BENCHMARK(BM_DoubleSubtract);
BENCHMARK(BM_HostDoubleSubtract);
BENCHMARK(BM_DoubleMultiply);
BENCHMARK(BM_HostDoubleMultiply);
BENCHMARK(BM_DoubleDivide);
BENCHMARK(BM_HostDoubleDivide);
BENCHMARK(BM_DoubleCompare);
BENCHMARK(BM_HostDoubleCompare);
BENCHMARK(BM_DoubleNegate);
BENCHMARK(BM_HostDoubleNegate);
BENCHMARK(BM_RealFromDouble);
BENCHMARK(BM_HostDoubleToFloat);
BENCHMARK(BM_LongFromDouble);
BENCHMARK(BM_HostDoubleToLong);
BENCHMARK(BM_DoubleFromLong);
BENCHMARK(BM_HostLongToDouble);
BENCHMARK(BM_DoubleFromReal);
BENCHMARK(BM_HostFloatToDouble);
BENCHMARK(BM_RenderGeneral);
BENCHMARK(BM_HostSnprintfG);

}  // namespace
}  // namespace rts86

BENCHMARK_MAIN();
