// The program file's version resource, in a section of its own that
// ReadFileVersion finds by name; the bytes are made at build time.
#include "startup/NoticeData.h"

[[gnu::section(".lumiq_version"), gnu::used]] extern const unsigned char kLumiqVersionSection[] = {
    LUMIQ_VERSION_RESOURCE_BYTES};
