# cmake -DSOURCE_DIR=... -DTEMPLATE=... -DOUTPUT=... -DSTANDIN=... -P WriteRevision.cmake
# Writes the seven-digit git revision of SOURCE_DIR into OUTPUT; STANDIN when
# SOURCE_DIR is not itself the top of a git checkout (an unpacked source tree
# that happens to lie inside some other repository must not show its revision).
set(CLIENTSIM_REVISION "${STANDIN}")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel HEAD
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0)
        string(REPLACE "\n" ";" output "${output}")
        list(GET output 0 toplevel)
        list(GET output 1 head)
        get_filename_component(toplevel "${toplevel}" REALPATH)
        get_filename_component(source "${SOURCE_DIR}" REALPATH)
        if(toplevel STREQUAL source AND head MATCHES "^[0-9a-f]+$")
            string(SUBSTRING "${head}" 0 7 CLIENTSIM_REVISION)
        endif()
    endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
