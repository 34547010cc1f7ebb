# The numeric library and the value text beside the host's hardware operations.
# Included from bench/arith/CMakeLists.txt.
add_executable(arith_double_bench ${CMAKE_CURRENT_LIST_DIR}/DoubleBench.cpp)
target_link_libraries(arith_double_bench PRIVATE rts86_module benchmark::benchmark)
