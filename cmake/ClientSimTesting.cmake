# clientsim_add_test(<name> <target> [TIMEOUT <seconds>] [ARGS ...])
# Registers a test that runs without a display and with a bounded run time.
set(CLIENTSIM_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)

function(clientsim_add_test name target)
    cmake_parse_arguments(ARG "" "TIMEOUT" "ARGS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${target} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LSAN_OPTIONS=suppressions=${CLIENTSIM_LSAN_SUPPRESSIONS}:print_suppressions=0;ASAN_OPTIONS=detect_odr_violation=0:fast_unwind_on_malloc=0;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENVIRONMENT}")
endfunction()
