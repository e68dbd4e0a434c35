/*
 * Turns the build settings into texts and numbers that the rest of the program can query. The
 * returned pointers refer to storage that callers must not free. Only the application title can be
 * changed at run time.
 */
#include "foundation/productidentity.h"

#include "productconfig.h"

#include <cstdio>

// The # operator does not expand its argument, so the outer macro expands it first: a major
// version defined as 3 yields "3", not the macro's name.
#define ZORVAN_TEXT_OF(x) #x
#define ZORVAN_TEXT(x) ZORVAN_TEXT_OF(x)

namespace {

const char *g_applicationTitle = nullptr;

// The null entry ends the list for readers that get no count, so new lines belong before it.
const char *const legalNotice[] = {
    "Copyright (c) " ZORVAN_MAKER_NAME ". All rights reserved.",
    "This program uses Qt, Google Breakpad, zlib, bzip2 and Hunspell under their licences.",
    nullptr,
};

} // namespace

const char *productName()
{
    return ZORVAN_MAKER_NAME " " ZORVAN_PRODUCT_NAME;
}

const char *productTitle()
{
    return ZORVAN_MAKER_NAME " " ZORVAN_PRODUCT_NAME " for " ZORVAN_TARGET_FAMILY;
}

const char *applicationTitle()
{
    return g_applicationTitle ? g_applicationTitle : productTitle();
}

void setApplicationTitle(const char *title)
{
    // Only the pointer is kept, so the text must outlive its use; null brings back the product
    // title.
    g_applicationTitle = title;
}

const char *targetFamilyName()
{
    return ZORVAN_TARGET_FAMILY;
}

bool rewritesPackageReferences()
{
    return ZORVAN_REWRITE_PACKAGE_REFERENCES != 0;
}

int targetId()
{
    return ZORVAN_TARGET_ID;
}

const char *makerName()
{
    return ZORVAN_MAKER_NAME;
}

const char *makerWebAddress()
{
    return ZORVAN_MAKER_WEB_ADDRESS;
}

int majorVersion()
{
    return ZORVAN_MAJOR_VERSION;
}

const char *minorVersionText()
{
    return ZORVAN_MINOR_TEXT;
}

const char *versionText()
{
    return ZORVAN_TEXT(ZORVAN_MAJOR_VERSION) "." ZORVAN_MINOR_TEXT;
}

const char *versionString()
{
    static char buffer[1024] = {};
    // An empty first byte means the text is not built yet; later calls return the same buffer
    // unchanged.
    if (buffer[0] == '\0')
        std::snprintf(buffer, sizeof buffer, "%s%s", ZORVAN_TEXT(ZORVAN_MAJOR_VERSION) ".",
            ZORVAN_MINOR_TEXT);
    return buffer;
}

const char *fullVersionString()
{
    static char buffer[1024] = {};
    if (buffer[0] == '\0')
        std::snprintf(buffer, sizeof buffer, "%s", versionString());
    return buffer;
}

const char *buildId()
{
    return ZORVAN_BUILD_ID;
}

const char *buildNumber()
{
    return ZORVAN_BUILD_NUMBER;
}

const char *addressFormat()
{
    // Pads to at least eight lower-case hexadecimal digits, so 0x1A2B prints as 00001a2b.
    return "%08x";
}

const char *const *legalNoticeLines()
{
    return legalNotice;
}

const char *llvmVersion()
{
    return ZORVAN_LLVM_VERSION;
}

const char *gccToolchainVersion()
{
    return ZORVAN_GCC_VERSION;
}

bool supportsCpp()
{
    return true;
}
