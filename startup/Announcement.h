#pragma once
// The announcement page the maintainers publish: the fields cut out of it,
// and its reading at start-up (the page, and apart from it the announced picture).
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

// Fetches the page at `address` through the direct client with every option
// at its default; an unreachable page gives empty fields.
Announcement ReadAnnouncement(const Text& address, Cancellation* cancel = nullptr);

// Fetches the announced picture's bytes the same way (also when its address is
// empty): a step of its own, since its host may be slow and nothing waits for it.
ByteSet FetchAnnouncedPicture(const Announcement& announcement, Cancellation* cancel = nullptr);

// Status bar part 1: the product's name followed directly by the announced version.
Text AnnouncedVersionText(const Announcement& announcement);

}  // namespace lumiq
