// The announcement page comes from a remote server: any bytes parse, and
// every field is a piece of the decoded block.
#include "startup/Announcement.h"
#include "tests/fuzz/FuzzInput.h"
#include "text/PercentDecode.h"
#include "text/TextPieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string page(reinterpret_cast<const char*>(data), size);
  lumiq::Announcement fields = lumiq::ParseAnnouncement(page);
  const lumiq::Text block =
      lumiq::PercentDecode(lumiq::TextBetween(page, "<p>--------", "----------------"), true);
  for (const lumiq::Text* field : {&fields.latestVersion, &fields.pictureAddress, &fields.notes,
                                   &fields.updateAddress, &fields.openAddress})
    FUZZ_CHECK(field->empty() || block.find(*field) != lumiq::Text::npos);
  return 0;
}
