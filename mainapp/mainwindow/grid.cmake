# The grid cell editor every editable table of the program uses.
add_library(kv_grid STATIC ${CMAKE_CURRENT_LIST_DIR}/GRID.cpp ${CMAKE_CURRENT_LIST_DIR}/GRID.h)
target_include_directories(kv_grid PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(kv_grid PUBLIC kv_common Qt6::Widgets)

if(KV_BUILD_TESTS)
  kv_add_test(grid_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GridTest.cpp
    LIBS kv_grid)
endif()
