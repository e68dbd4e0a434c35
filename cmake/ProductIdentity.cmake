# Product identity and the report mail route are build settings: cache
# variables with the shipped values as defaults, written into a generated
# header that foundation/productidentity.cpp and the crash reporter read.
set(ZORVAN_MAKER_NAME "Morvec" CACHE STRING "Maker's short name (also the user data folder's name)")
set(ZORVAN_PRODUCT_NAME "Halvorin" CACHE STRING "Product name")
set(ZORVAN_TARGET_FAMILY "ARM" CACHE STRING "Processor family the build serves")
set(ZORVAN_TARGET_ID 8 CACHE STRING "Numeric identifier of the target family")
set(ZORVAN_MAKER_WEB_ADDRESS "https://www.morvec.example" CACHE STRING "Maker's web address")
set(ZORVAN_MAJOR_VERSION ${PROJECT_VERSION_MAJOR} CACHE STRING "Major version")
set(ZORVAN_MINOR_VERSION ${PROJECT_VERSION_MINOR} CACHE STRING "Minor version (printed with two digits)")
set(ZORVAN_BUILD_SERIAL 1 CACHE STRING "Serial of the build within its day (two digits)")
set(ZORVAN_BUILD_NUMBER 1 CACHE STRING "Build number")
set(ZORVAN_LLVM_VERSION "14.0.6" CACHE STRING "Version of the Clang/LLVM tools shown in About")
set(ZORVAN_GCC_VERSION "12.2.0" CACHE STRING "Version of the GNU toolchain shown in About")

# Where crash reports go. Used alike by the reporter's test mode and report mode.
set(ZORVAN_REPORT_HOST "mail.morvec.example" CACHE STRING "SMTP host that receives crash reports")
set(ZORVAN_REPORT_RECIPIENT "crash-reports@morvec.example" CACHE STRING "Recipient of crash reports")
set(ZORVAN_REPORT_SENDER "crashreport@morvec.example" CACHE STRING "Sender address of crash reports")
set(ZORVAN_REPORT_HELO_DOMAIN "morvec.example" CACHE STRING "Domain named in the SMTP greeting")

# Installing a package made for versions before 2 rewrites its "$(ZorvanDir)"
# references to files the product lacks into "$(PackagesDir)" references.
option(ZORVAN_REWRITE_PACKAGE_REFERENCES
       "Rewrite references of packages made for versions before 2 to files the product lacks" ON)

string(TIMESTAMP ZORVAN_BUILD_DATE "%Y%m%d" UTC)

function(zorvan_configure_identity target)
    math(EXPR _minor "${ZORVAN_MINOR_VERSION}")
    if(_minor LESS 10)
        set(ZORVAN_MINOR_TEXT "0${_minor}")
    else()
        set(ZORVAN_MINOR_TEXT "${_minor}")
    endif()
    math(EXPR _serial "${ZORVAN_BUILD_SERIAL}")
    if(_serial LESS 10)
        set(_serial "0${_serial}")
    endif()
    set(ZORVAN_BUILD_ID "${ZORVAN_BUILD_DATE}${_serial}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/productconfig.h.in
                   ${PROJECT_BINARY_DIR}/generated/productconfig.h @ONLY)
endfunction()
