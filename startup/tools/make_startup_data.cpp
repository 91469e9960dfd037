// Build step: writes the header with the stored notice (masked, hex-encoded,
// with its check) and the bytes of the program's version resource.
//   make_startup_data OUTPUT_HEADER FILE_VERSION
#include <cstdio>
#include <fstream>

#include "startup/NoticeCipher.h"
#include "startup/NoticeKey.h"
#include "startup/VersionResource.h"
#include "text/CharsetConvert.h"

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  // The gate's question: Yes leads to the update address.
  const lumiq::Text notice = lumiq::Utf8ToGbk("发现新版本，本版本已停止使用。是否现在前往下载新版本？");
  const lumiq::Text data = lumiq::NoticeEncipher(notice, lumiq::kNoticeKey, lumiq::kNoticeMask);
  const lumiq::ByteSet resource = lumiq::MakeVersionResource(argv[2]);
  std::ofstream out(argv[1]);
  out << "#pragma once\n// Generated at build time by make_startup_data: do not edit.\nnamespace lumiq {\n\n"
      << "inline constexpr const char* kNoticeData = \"" << data << "\";\n\n}  // namespace lumiq\n\n"
      << "// The version resource's bytes, for the section of the program file.\n#define "
         "LUMIQ_VERSION_RESOURCE_BYTES ";
  for (std::size_t i = 0; i < resource.size(); ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%s0x%02X", i ? ", " : "", resource[i]);
    out << byte;
  }
  out << "\n";
  return out ? 0 : 1;
}
