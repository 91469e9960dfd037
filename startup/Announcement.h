#pragma once
// The announcement page the maintainers publish: the fields cut out of it,
// and its reading at start-up (the page, then the announced picture).
#include "net/Cancellation.h"
#include "text/Text.h"

namespace lumiq {

struct Announcement {
  Text latestVersion;
  Text pictureAddress;
  Text notes;
  Text updateAddress;
  Text openAddress;
};

// The six labelled fields of the page's block (between the first
// "<p>--------" and the next sixteen hyphens), percent-decoded from UTF-8 to
// GBK; the update time is cut and dropped. Missing parts give empty fields.
Announcement ParseAnnouncement(std::string_view page);

struct AnnouncementRead {
  Announcement fields;
  ByteSet picture;  // the announced picture's bytes, as fetched
};

// Fetches the page at `address` and then the announced picture (also when its
// address is empty), each through the direct client with every option at its
// default; an unreachable page gives empty fields.
AnnouncementRead ReadAnnouncement(const Text& address, Cancellation* cancel = nullptr);

// Status bar part 1: the product's name followed directly by the announced version.
Text AnnouncedVersionText(const Announcement& announcement);

}  // namespace lumiq
