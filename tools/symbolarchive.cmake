# Makes the installation's symbol archive at build time: Breakpad's dump_syms
# writes the text symbols of each binary, each file is placed in a symbol-store
# folder by its MODULE line (debug-file/identifier/name.sym), and packsymbols
# packs the folder.
#
#   cmake -DDUMP_SYMS=... -DPACKSYMBOLS=... -DSTORE=<folder> -DOUTPUT=<archive>
#         -DBINARIES=<a;b> -P symbolarchive.cmake
foreach(var DUMP_SYMS PACKSYMBOLS STORE OUTPUT BINARIES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "symbolarchive.cmake needs -D${var}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${STORE}")
file(MAKE_DIRECTORY "${STORE}")
foreach(binary IN LISTS BINARIES)
    get_filename_component(name "${binary}" NAME)
    set(raw "${STORE}/${name}.raw")
    execute_process(COMMAND "${DUMP_SYMS}" "${binary}"
                    OUTPUT_FILE "${raw}" ERROR_VARIABLE dump_errors RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dump_syms ${binary} failed:\n${dump_errors}")
    endif()
    # "MODULE <os> <arch> <identifier> <debug file>"
    file(STRINGS "${raw}" module_line LIMIT_COUNT 1)
    if(NOT module_line MATCHES "^MODULE [^ ]+ [^ ]+ ([0-9A-Fa-f]+) (.+)$")
        message(FATAL_ERROR "dump_syms ${binary}: no MODULE line")
    endif()
    set(identifier "${CMAKE_MATCH_1}")
    set(debug_file "${CMAKE_MATCH_2}")
    if(debug_file MATCHES "^(.*)\\.pdb$")
        set(symbol_name "${CMAKE_MATCH_1}.sym")
    else()
        set(symbol_name "${debug_file}.sym")
    endif()
    file(MAKE_DIRECTORY "${STORE}/${debug_file}/${identifier}")
    file(RENAME "${raw}" "${STORE}/${debug_file}/${identifier}/${symbol_name}")
endforeach()

execute_process(COMMAND "${PACKSYMBOLS}" "${STORE}" "${OUTPUT}"
                OUTPUT_QUIET ERROR_VARIABLE pack_errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "packsymbols failed:\n${pack_errors}")
endif()
