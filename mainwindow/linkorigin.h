// Where a clicked link comes from. Links of the IDE's own pages may run any
// command; a page built from downloaded text may not be trusted to, so its
// command links are confirmed before they run.
#pragma once

enum class LinkOrigin {
    Trusted,   // the IDE's own help and pages
    Untrusted, // pages built from downloaded text, web pages, HTML given as text
};
