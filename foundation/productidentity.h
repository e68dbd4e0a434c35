// Which product this is: names, version and build texts compiled in from the
// build settings (cmake/ProductIdentity.cmake). The crash report header, the
// About dialog, dialog captions and the preprocessor's variables read them.
#pragma once

const char *productName(); // "Morvec Halvorin"
const char *productTitle(); // "Morvec Halvorin for ARM"
const char *applicationTitle(); // the product title unless the host replaced it
void setApplicationTitle(const char *title);
const char *targetFamilyName(); // "ARM"
int targetId(); // 8
bool rewritesPackageReferences(); // the build setting ZORVAN_REWRITE_PACKAGE_REFERENCES
const char *makerName(); // "Morvec", also the user data folder's name
const char *makerWebAddress();
int majorVersion();
const char *minorVersionText(); // two decimal digits
const char *versionText(); // major "." minor text
const char *versionString(); // the same, built once into a static buffer
const char *fullVersionString();
const char *buildId(); // yyyymmdd and a two-digit serial
const char *buildNumber();
const char *addressFormat(); // "%08x"
// The About dialog's legal notice lines, ended by a null entry.
const char *const *legalNoticeLines();
const char *llvmVersion();
const char *gccToolchainVersion();
bool supportsCpp();
// A PNG image of 140 by 92 pixels; `size` receives its length in bytes.
const unsigned char *vendorLogoData(int &size);
