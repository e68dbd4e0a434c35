# Installs the headers as a host gets them and fails when one of them
# includes a header that is not installed (a private NAME_p.h, say), or
# names a seam that only the tests use: those sit in the private headers.
#
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P CheckInstalledHeaders.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}
                        --component development
                RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${_rc}")
endif()
set(_root ${WORK_DIR}/include/zorvan)
if(NOT EXISTS ${_root}/ide/idewindow.h)
    message(FATAL_ERROR "no headers installed under ${_root}")
endif()

# The seams for tests: by name anywhere, and the old members by header.
set(_seams setThreadedDownloaderLoadHook setNetworkDownloaderLoadHook setFinishedFilePlacer
           setDownloadClock setTextProgressBarClock setContentsMenuChooser setReportRoute
           setInstallStepHook setInstallTransactionClock
           setBuildLogClock setBuildLogMenuChooser setCodeEditMenuChooser setCodeEditAutoRecoveryInterval
           setTextLogMenuChooser setFindComboMenuChooser setEnvironmentOptionsMenuChooser
           setDownloadsListMenuChooser setExportClock threadedDownloaderWorkerWaiting)
set(_members "downloads/finishedfileplacer.h=setInstance" "downloads/downloadclock.h=setInstance"
             "foundation/textprogressbar.h=elapsedMs" "help/contentslistview.h=setMenuChooser"
             "project/buildlog.h=setMenuChooser" "project/buildlog.h=setClock"
             "editor/codeedit.h=setMenuChooser" "editor/codeedit.h=setAutoRecoveryIntervalOverride"
             "gui/textlog/textlogwidget.h=setMenuChooser" "editortools/findcombobox.h=setMenuChooser"
             "projectwindow/environmentpropertyoptionswidget.h=setMenuChooser"
             "downloads/downloadslistview.h=setMenuChooser"
             "downloads/threadeddownloader.h=isWorkerWaiting")

set(_faults "")
file(GLOB_RECURSE _headers RELATIVE ${_root} ${_root}/*.h)
foreach(_header IN LISTS _headers)
    if(_header MATCHES "_p\\.h$")
        list(APPEND _faults "${_header} is a private header")
        continue()
    endif()
    file(READ ${_root}/${_header} _text)
    foreach(_seam IN LISTS _seams)
        string(FIND "${_text}" "${_seam}" _at)
        if(_at GREATER -1)
            list(APPEND _faults "${_header} names ${_seam}")
        endif()
    endforeach()
    foreach(_pair IN LISTS _members)
        string(REPLACE "=" ";" _pair "${_pair}")
        list(GET _pair 0 _file)
        list(GET _pair 1 _name)
        if(_header STREQUAL _file)
            string(FIND "${_text}" "${_name}" _at)
            if(_at GREATER -1)
                list(APPEND _faults "${_header} names ${_name}")
            endif()
        endif()
    endforeach()
    # A quoted include is found beside the header or under the include root.
    string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"" _includes "${_text}")
    get_filename_component(_folder ${_header} DIRECTORY)
    foreach(_include IN LISTS _includes)
        string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" _name "${_include}")
        if(NOT EXISTS ${_root}/${_name} AND NOT EXISTS ${_root}/${_folder}/${_name})
            list(APPEND _faults "${_header} includes ${_name}, which is not installed")
        endif()
    endforeach()
endforeach()
if(_faults)
    list(JOIN _faults "\n  " _text)
    message(FATAL_ERROR "the installed headers:\n  ${_text}")
endif()
list(LENGTH _headers _count)
message(STATUS "${_count} installed headers: none private, none naming a seam for tests")
