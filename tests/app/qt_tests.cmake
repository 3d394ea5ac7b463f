# Windows under the real (offscreen) Qt. Each runs in seconds: a window that waits for an
# answer nobody gives fails within the timeout instead of holding the run.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(CMAKE_AUTOMOC ON)
foreach(name tst_kovran tst_shell_windows tst_row_table_model)
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE kovran_ui kovran_data_testing kovran_test_support Qt6::Test)
    target_compile_definitions(${name} PRIVATE KOVRAN_PICT_DIR="${KOVRAN_PICT_DIR}")
    add_dependencies(${name} kovran_pictures)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()

# With the estimate side and the data tool built: a start on a real data directory.
add_executable(tst_estimate_start tst_estimate_start.cpp)
target_link_libraries(tst_estimate_start PRIVATE kovran_program kovran_datatool kovran_data_testing kovran_test_support Qt6::Test)
target_compile_definitions(tst_estimate_start PRIVATE KOVRAN_PICT_DIR="${KOVRAN_PICT_DIR}")
add_dependencies(tst_estimate_start kovran_pictures)
add_test(NAME tst_estimate_start COMMAND tst_estimate_start)
set_tests_properties(tst_estimate_start PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The executable itself, started as a person starts it.
add_executable(tst_startup_process tst_startup_process.cpp)
target_link_libraries(tst_startup_process PRIVATE kovran_shell kovran_datatool kovran_test_support GTest::gtest_main)
target_compile_definitions(tst_startup_process PRIVATE KOVRAN_PICT_DIR="${KOVRAN_PICT_DIR}"
    KOVRAN_EXE="$<TARGET_FILE:kovran>")
add_dependencies(tst_startup_process kovran kovran_pictures)
add_test(NAME tst_startup_process COMMAND tst_startup_process)
set_tests_properties(tst_startup_process PROPERTIES TIMEOUT 120)

# The installation as `cmake --install` lays it out, installed twice.
add_test(NAME tst_install COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tst_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(tst_install PROPERTIES TIMEOUT 120)
