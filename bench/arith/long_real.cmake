# The LONG and REAL operations beside the host's hardware operations.
# Included from bench/arith/CMakeLists.txt.
add_executable(arith_long_real_bench ${CMAKE_CURRENT_LIST_DIR}/LongRealBench.cpp)
target_link_libraries(arith_long_real_bench PRIVATE rts86_module benchmark::benchmark)
