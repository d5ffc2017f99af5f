# clientsim_add_test(<name> <target> [TIMEOUT <seconds>] [FAST_UNWIND] [ARGS ...])
# Registers a test that runs without a display and with a bounded run time.
#
# Under ASan, allocation stacks are unwound fully by default: Debian's Qt has no
# frame pointers, and the leak suppressions must see the system library behind a
# Qt Gui or Qt Quick allocation. FAST_UNWIND is for tests that load neither: full
# unwinding on every allocation makes a test that moves many lines five times slower.
set(CLIENTSIM_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)

function(clientsim_add_test name target)
    cmake_parse_arguments(ARG "FAST_UNWIND" "TIMEOUT" "ARGS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(fast_unwind 0)
    if(ARG_FAST_UNWIND)
        set(fast_unwind 1)
    endif()
    add_test(NAME ${name} COMMAND ${target} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LSAN_OPTIONS=suppressions=${CLIENTSIM_LSAN_SUPPRESSIONS}:print_suppressions=0;ASAN_OPTIONS=detect_odr_violation=0:fast_unwind_on_malloc=${fast_unwind};UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENVIRONMENT}")
endfunction()
