# The LONG and REAL operations and their services. Included from tests/arith/CMakeLists.txt.
add_executable(arith_long_tests
  ${CMAKE_CURRENT_LIST_DIR}/LongArithmeticTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LongReference.cpp)
target_link_libraries(arith_long_tests PRIVATE rts86_test_support GTest::gtest_main)
gtest_discover_tests(arith_long_tests)

add_executable(arith_real_tests
  ${CMAKE_CURRENT_LIST_DIR}/RealArithmeticTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealOracleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealReference.cpp)
target_link_libraries(arith_real_tests PRIVATE rts86_test_support GTest::gtest_main)
gtest_discover_tests(arith_real_tests)

add_executable(arith_long_real_services_tests
  ${CMAKE_CURRENT_LIST_DIR}/LongServicesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealServicesTest.cpp)
target_link_libraries(arith_long_real_services_tests PRIVATE rts86_test_support
  GTest::gtest_main)
gtest_discover_tests(arith_long_real_services_tests)
