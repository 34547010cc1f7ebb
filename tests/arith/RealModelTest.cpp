// The fast REAL operations against the literal model of the resident's steps, on
// uniform patterns and on patterns where the paths part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "arith/Real.h"
#include "tests/arith/RealReference.h"
#include "tests/arith/RealSamples.h"

namespace rts86 {
namespace {

using testing::RealSamples;

std::string show(const RealResult& result) {
  if (!result) return "overflow";
  char text[12];
  std::snprintf(text, sizeof text, "%08X", *result);
  return text;
}

std::string describe(uint32_t left, uint32_t right, const RealResult& fast,
                     const RealResult& model) {
  return "left " + show(left) + " right " + show(right) + ": fast " + show(fast) + ", model " +
         show(model);
}

using Operation = RealResult (*)(uint32_t, uint32_t);

struct ModelCase {
  const char* name;
  Operation fast;
  Operation model;
};

const ModelCase kOperations[] = {
    {"add", realAdd, reference::realAdd},
    {"subtract", realSubtract, reference::realSubtract},
    {"multiply", realMultiply, reference::realMultiply},
    {"divide", realDivide, reference::realDivide},
};

// Operand pairs: uniform, both of interest, and the right near the left in exponent.
template <typename Check>
void forPairs(uint32_t seed, int count, Check check) {
  RealSamples samples(seed);
  for (int i = 0; i < count; ++i) {
    uint32_t left = 0;
    uint32_t right = 0;
    switch (i % 3) {
      case 0:
        left = samples.any();
        right = samples.any();
        break;
      case 1:
        left = samples.pick();
        right = samples.pick();
        break;
      default:
        left = samples.pick();
        right = samples.near(left, 26);
        break;
    }
    if (samples.coin()) std::swap(left, right);
    check(left, right);
  }
}

TEST(RealModel, ArithmeticGivesTheBitsOfTheResidentsSteps) {
  for (const ModelCase& op : kOperations) {
    SCOPED_TRACE(op.name);
    int mismatches = 0;
    forPairs(7919, 60000, [&](uint32_t left, uint32_t right) {
      const RealResult fast = op.fast(left, right);
      const RealResult model = op.model(left, right);
      if (fast != model && ++mismatches <= 5) {
        ADD_FAILURE() << describe(left, right, fast, model);
      }
    });
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(RealModel, CompareGivesTheFlagsOfTheResidentsSubtraction) {
  int mismatches = 0;
  forPairs(104729, 60000, [&](uint32_t left, uint32_t right) {
    if (realCompare(left, right) != reference::realCompare(left, right) && ++mismatches <= 5) {
      ADD_FAILURE() << std::hex << left << " against " << right;
    }
    // Equal patterns, and patterns one apart in the low word.
    for (const uint32_t other : {left, left ^ 1}) {
      if (realCompare(left, other) != reference::realCompare(left, other) && ++mismatches <= 5) {
        ADD_FAILURE() << std::hex << left << " against " << other;
      }
    }
  });
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace rts86
