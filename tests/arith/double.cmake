# The numeric library's DOUBLE arithmetic and conversions, its services and the value
# text. Included from tests/arith/CMakeLists.txt.
add_library(arith_double_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/DoubleReference.cpp)
target_link_libraries(arith_double_reference PUBLIC rts86_module)

add_executable(arith_double_tests
  ${CMAKE_CURRENT_LIST_DIR}/DoubleArithmeticTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DoubleConversionTest.cpp)
target_link_libraries(arith_double_tests PRIVATE arith_double_reference rts86_test_support
  GTest::gtest_main)
gtest_discover_tests(arith_double_tests)

add_executable(arith_value_text_tests ${CMAKE_CURRENT_LIST_DIR}/ValueTextTest.cpp)
target_link_libraries(arith_value_text_tests PRIVATE rts86_test_support GTest::gtest_main)
gtest_discover_tests(arith_value_text_tests)

add_executable(arith_double_service_tests ${CMAKE_CURRENT_LIST_DIR}/DoubleServiceTest.cpp)
target_link_libraries(arith_double_service_tests PRIVATE rts86_test_support GTest::gtest_main)
gtest_discover_tests(arith_double_service_tests)
