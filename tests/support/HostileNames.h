#pragma once
// Names a site could give a course or a lesson (UTF-8), each trying to lead a
// file out of its folder, hide it, pass for another, or outgrow 255 bytes.
// The empty one stands seventh, so a list of lessons made of them has it in row 7.
#include <string>
#include <vector>

namespace lumiq::test {

inline std::vector<std::string> HostileNames() {
  std::string longChinese;
  for (int i = 0; i < 100; ++i) longChinese += "\xE4\xB8\xAD";  // 300 bytes on disk
  return {"../x",
          "..%2Fx",
          "/etc/x",
          "a/b",
          "..",
          ".",
          "",
          "ctl\x01\x1F\x7F",
          "evil\xE2\x80\xAE"
          "gpj.mp4",
          "...lead",
          "\xF0\x9F\x98\x80 emoji",
          longChinese + "1",
          longChinese + "2"};  // equal to the one before after the 255-byte cut
}

}  // namespace lumiq::test
