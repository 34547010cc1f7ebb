#pragma once
// The numbers of the services reached through interrupt 60h, in AL.

#include <cstdint>

namespace rts86 {

enum ServiceId : uint8_t {
  SVC_STATEMENT = 0,
  SVC_STR_ALLOC = 1,
  SVC_STR_LOCATE = 2,
  SVC_STR_FREE = 3,
  SVC_STR_ASSIGN = 4,
  SVC_STR_COMPARE = 5,
  SVC_STR_CONCAT = 6,
  SVC_LONG_MUL = 7,  // 8 and 9 share its handler
  SVC_LONG_DIV = 10,
  SVC_REAL_TO_LONG = 11,  // 12, 13 and 17 share its handler
  SVC_ENTER_CHECK = 14,
  SVC_ERR_INDEX = 15,
  SVC_ERR_SUBSTRING = 16,
  SVC_LONG_TO_REAL = 18,
  SVC_REAL_NEG = 19,
  SVC_REAL_ADD = 20,
  SVC_REAL_SUB = 21,  // 35 to 40 share its handler
  SVC_REAL_MUL = 22,
  SVC_REAL_DIV = 23,
  SVC_REAL_CMP = 24,
  SVC_DOUBLE_TO_LONG = 25,
  SVC_LONG_TO_DOUBLE = 26,
  SVC_DOUBLE_NEG = 27,
  SVC_DOUBLE_ADD = 28,
  SVC_DOUBLE_SUB = 29,
  SVC_DOUBLE_MUL = 30,
  SVC_DOUBLE_DIV = 31,
  SVC_DOUBLE_CMP = 32,
  SVC_DOUBLE_TO_REAL = 33,
  SVC_REAL_TO_DOUBLE = 34,
  SVC_EXIT = 41,
  SVC_BREAK = 42,
};

constexpr uint8_t SERVICE_COUNT = 43;
constexpr uint8_t SERVICE_VECTOR = 0x60;
constexpr uint8_t STATEMENT_VECTOR = 0x61;

}  // namespace rts86
