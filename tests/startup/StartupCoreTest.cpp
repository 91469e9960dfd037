// The announcement's fields, the version resource, the notice's cipher and
// digests, the gate's decision and the web-address rule, without widgets.
#include <gtest/gtest.h>

#include <filesystem>

#include "startup/Announcement.h"
#include "startup/HexDigest.h"
#include "startup/NoticeCipher.h"
#include "startup/NoticeKey.h"
#include "startup/VersionGate.h"
#include "startup/VersionResource.h"
#include "startup/WebAddressShell.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// Fields are GBK text, so each comparison converts them to UTF-8 to match the UTF-8 literals.
std::string Utf8(const Text& gbk) { return GbkToUtf8(gbk); }

// A page with the block between "<p>--------" and sixteen hyphens.
std::string Page(const std::string& block) {
  return "<html><body><p>header</p><p>--------" + block + "----------------</p><p>after</p></body></html>";
}

// Each row gives a whole page and the five expected fields. A field missing from the block, or a
// page without the opening marker, reads as empty text.
TEST(Announcement, FieldsOfTheBlock) {
  struct {
    const char* name;
    std::string page;
    std::string latest, picture, notes, update, open;
  } cases[] = {
      {"only version and notes",
       Page("</p><p>【最新版本号】1.0.0.0--------</p><p>【软件说明】新课上线--------</p><p>"), "1.0.0.0", "",
       "新课上线", "", ""},
      {"every field, in another order",
       Page("</p><p>【adress】https://o.example/--------</p><p>【更新地址】https://u.example/--------</p><p>"
            "【图片地址】https://p.example/a.png--------</p><p>【更新时间】2026--------</p><p>"
            "【最新版本号】2.0--------</p><p>【软件说明】说明--------</p><p>"),
       "2.0", "https://p.example/a.png", "说明", "https://u.example/", "https://o.example/"},
      {"version at the very end, without <p", Page("</p><p>【最新版本号】1.0.0.0--------</p>"), "", "", "",
       "", ""},
      {"adress right before the closing run", Page("</p><p>【adress】https://o.example/"), "", "", "", "",
       ""},
      {"no block", "<p>【最新版本号】1.0.0.0--------</p><p>", "", "", "", "", ""},
      {"percent-encoded",
       Page("%3C/p%3E%3Cp%3E%E3%80%90%E6%9C%80%E6%96%B0%E7%89%88%E6%9C%AC%E5%8F%B7%E3%80%911.0.0.0"
            "%2D%2D%2D%2D%2D%2D%2D%2D%3C/"
            "p%3E%3Cp%3E%E3%80%90%E8%BD%AF%E4%BB%B6%E8%AF%B4%E6%98%8E%E3%80%91%E6%96%B0"
            "--------</p><p>"),
       "1.0.0.0", "", "新", "", ""},
      {"empty page", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Announcement fields = ParseAnnouncement(c.page);
    EXPECT_EQ(Utf8(fields.latestVersion), c.latest);
    EXPECT_EQ(Utf8(fields.pictureAddress), c.picture);
    EXPECT_EQ(Utf8(fields.notes), c.notes);
    EXPECT_EQ(Utf8(fields.updateAddress), c.update);
    EXPECT_EQ(Utf8(fields.openAddress), c.open);
  }
  // With no version the text is the bare title. With "1.2" the version is appended directly, with
  // no separator.
  EXPECT_EQ(Utf8(AnnouncedVersionText({})), "Lumik课堂全站解析工具");
  EXPECT_EQ(Utf8(AnnouncedVersionText({"1.2"})), "Lumik课堂全站解析工具1.2");
}

// The block's markers are ASCII and searched byte by byte in the UTF-8 page:
// a run of Chinese characters of odd byte length before them must not hide them.
TEST(Announcement, TheBlockIsFoundAfterTextOfAnyByteLength) {
  const std::string block = "</p><p>【最新版本号】1.0.0.0--------</p><p>【软件说明】新课--------</p><p>";
  // The prefixes differ in byte length, the last being two bytes alone, so the opening marker can
  // sit at any byte offset.
  for (const std::string& before :
       {std::string("公告："), std::string("公告"), std::string("公告：x"), std::string("\xE5\x85")}) {
    SCOPED_TRACE(before);
    const std::string page = "<html><body>" + before + "<p>--------" + block + "----------------</p>";
    Announcement fields = ParseAnnouncement(page);
    EXPECT_EQ(Utf8(fields.latestVersion), "1.0.0.0");
    EXPECT_EQ(Utf8(fields.notes), "新课");
  }
  // Odd bytes before the closing run do not hide it either.
  Announcement fields = ParseAnnouncement(
      "<p>--------</p><p>【最新版本号】2.0--------</p><p>【adress】https://o.example/--------</p>"
      "<p>公告：----------------</p><p>【软件说明】outside--------</p><p>");
  // The block ends at the sixteen hyphens after the odd-length prefix, and the notes field lies
  // past them.
  EXPECT_EQ(Utf8(fields.latestVersion), "2.0");
  EXPECT_EQ(Utf8(fields.openAddress), "https://o.example/");
  EXPECT_EQ(Utf8(fields.notes), "") << "beyond the block";
}

// The picture address is percent-decoded: an escaped CR LF in it reaches the
// picture request's default Referer, where it must not start a header line.
TEST(Announcement, ThePictureAddressStartsNoHeaderLine) {
  test::RawHttpServer pictures([](const test::RecordedRequest&, test::RawConnection& connection) {
    connection.Write(test::HttpResponse(200, "pic"));
  });
  // Captured by reference so the page can be filled in once both servers exist, because it must
  // embed the picture server's address.
  std::string page;
  test::RawHttpServer notices([&page](const test::RecordedRequest&, test::RawConnection& connection) {
    connection.Write(test::HttpResponse(200, page));
  });
  // The address carries a percent-escaped CR LF followed by what would be a header line.
  page = Page("</p><p>【图片地址】" + pictures.Url("/p.png?a=1%0D%0AX-Injected:%201") + "--------</p><p>");
  const Announcement fields = ReadAnnouncement(notices.Url("/notice.html"));
  // Reading the notice decodes the escape, so the field holds a real CR LF and a space.
  EXPECT_EQ(Utf8(fields.pictureAddress), pictures.Url("/p.png?a=1\r\nX-Injected: 1"));
  EXPECT_EQ(ToText(FetchAnnouncedPicture(fields)), "pic");
  const auto requests = pictures.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.CountHeaders("X-Injected"), 0);
  // In the Referer the CR LF is escaped back to %0D%0A while the decoded space stays as it is.
  EXPECT_EQ(request.Header("Referer"), pictures.Url("/p.png?a=1%0D%0AX-Injected: 1"));
}

TEST(HexDigest, DigestsAndHexReadings) {
  EXPECT_EQ(Md5Hex(ToBytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex(ToBytes("abc"), true), "900150983CD24FB0D6963F7D28E17F72");
  // The second argument gives upper-case digits. The third keeps only the middle 16 of the 32
  // digits, characters 9 through 24.
  EXPECT_EQ(Md5Hex(ToBytes("abc"), false, true), "3cd24fb0d6963f7d");
  EXPECT_EQ(HashHex(ToBytes("abc"), kAlgorithmSha1, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(HashHex(ToBytes("abc"), kAlgorithmSha256, 32),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // HashHex yields empty text for an unknown algorithm or for a length that is not the algorithm's
  // digest size, as with MD5 and 20.
  EXPECT_EQ(HashHex(ToBytes("abc"), 0x8001, 16), "") << "an unknown algorithm";
  EXPECT_EQ(HashHex(ToBytes("abc"), kAlgorithmMd5, 20), "") << "a digest length not the algorithm's";

  // A non-hex character does not end the reading, and an odd number of characters still yields a
  // last byte.
  EXPECT_EQ(HexToBytes("41g42"), (ByteSet{0x41, 0x04, 0x02}));
  EXPECT_EQ(HexToBytes(""), ByteSet{});
  EXPECT_EQ(HexToNumber("xyz"), 0);
  EXPECT_EQ(HexToNumber("1f"), 31);
  // Non-hex characters are skipped, so "a-b" reads as 0xab; text with no hex digit reads as 0.
  EXPECT_EQ(HexToNumber("a-b"), 0xAB);
  // Eighteen digits overflow 64 bits: the first two shift out, leaving 0x2233445566778899.
  EXPECT_EQ(HexToNumber("112233445566778899"),
            static_cast<std::int64_t>(0x33445566778899ULL | (0x22ULL << 56)))
      << "the last 16 digits";
}

TEST(NoticeCipher, TheStoredNoticeUnmasksWithItsKeyOnly) {
  const Text notice = GateNoticeText();
  EXPECT_FALSE(notice.empty());
  EXPECT_NE(Utf8(notice).find("是否"), std::string::npos) << "a Yes/No question";
  const Text data = NoticeEncipher(notice, kNoticeKey, kNoticeMask);
  EXPECT_EQ(NoticeDecipher(data, kNoticeKey, kNoticeMask), notice);
  // A different key gives a different check, so deciphering yields empty text rather than garbled
  // text; input too short for a check does the same.
  EXPECT_EQ(NoticeDecipher(data, "another key of 17", kNoticeMask), "") << "a wrong check";
  EXPECT_EQ(NoticeDecipher("12", kNoticeKey, kNoticeMask), "");
}

// "是否" in GBK under the program's key and mask, made without this code:
//   printf '\xCA\xC7\xB7\xF1' | perl -0777 -pe 's/./chr(ord($&)^0x3C)/gse' | xxd -p -u
//     (each byte XOR the mask's low 8 bits) gives F6FB8BCD;
//   printf 'Lumiq\xBF\xCE\xCC\xC3\xB8\xFC\xD0\xC2\xC3\xDC\xD4\xBF' | openssl md5 -r | cut -c3-11 | tr a-f A-F
//     (the check: characters 3 to 11 of the key's digest) gives 2004414CB.
TEST(NoticeCipher, AFixedVectorMadeOutsideTheCode) {
  const Text gbk = "\xCA\xC7\xB7\xF1";
  const Text data = "F6FB8BCD2004414CB";
  EXPECT_EQ(NoticeDecipher(data, kNoticeKey, kNoticeMask), gbk);
  EXPECT_EQ(NoticeEncipher(gbk, kNoticeKey, kNoticeMask), data);
  // Only the masked part is in lower case here; the check keeps its upper-case letters.
  EXPECT_EQ(NoticeDecipher("f6fb8bcd2004414CB", kNoticeKey, kNoticeMask), gbk)
      << "lower-case digits read alike";
}

TEST(VersionGate, DecidesByTheWholeText) {
  struct {
    const char* latest;
    const char* own;
    GateDecision decision;
  } cases[] = {
      {"1.0.0.0", "1.0.0.0", GateDecision::GoOn},
      {"1.0", "1.0.0.0", GateDecision::NoticeAndEnd},
      {"1.0.0.0 ", "1.0.0.0", GateDecision::NoticeAndEnd},
      {"1.0.0.1", "1.0.0.0", GateDecision::NoticeAndEnd},
      {"1.0.0.0", "", GateDecision::NoticeAndEnd},
      {"", "1.0.0.0", GateDecision::GoOn},  // unknown, not different
      {"", "", GateDecision::GoOn},
  };
  // The two texts are compared character for character, with no numeric reading. An empty latest
  // version counts as unknown and goes on; any other difference, even a trailing space or a
  // shorter form, ends with the notice.
  for (const auto& c : cases)
    EXPECT_EQ(DecideVersion(c.latest, c.own), c.decision) << c.latest << "|" << c.own;
}

// The program's own file, where this tree builds it.
#ifdef LUMIQ_PROGRAM_FILE
constexpr const char* kProgramFile = LUMIQ_PROGRAM_FILE;
#else
constexpr const char* kProgramFile = nullptr;
#endif

TEST(VersionResource, ReadFromTheBuiltProgram) {
  if (!kProgramFile) GTEST_SKIP() << "this tree builds no program to read";
  // Seeded so the test can see that a successful read leaves the error text untouched.
  Text error = "kept";
  EXPECT_EQ(ReadFileVersion(kProgramFile, &error), "1.0.0.0");
  EXPECT_EQ(error, "kept");
  // By default a four-part version is cut to its first two parts; passing false keeps all four.
  EXPECT_EQ(OwnFileVersion(kProgramFile, &error), "1.0");
  EXPECT_EQ(OwnFileVersion(kProgramFile, &error, false), "1.0.0.0");
}

TEST(VersionResource, ReadFromProgramFiles) {
  Text error = "kept";
  // A program with no version resource fails at the first step, which the error text names.
  EXPECT_EQ(ReadFileVersion("/bin/true", &error), "");
  EXPECT_EQ(Utf8(error), "GetFileVersionInfoSize（获取信息长度）失败");
  EXPECT_EQ(ReadFileVersion("/no/such/file", &error), "");
  // A relative path is refused before any reading, with its own error text.
  EXPECT_EQ(OwnFileVersion("relative/file", &error), "");
  EXPECT_EQ(Utf8(error), "当前文件名不符合规范");

  // Files given resources of their own.
  test::TempDir folder;
  // Copies /bin/true with the given bytes added as a .lumiq_version section and returns the copy's
  // path, or empty text when objcopy fails.
  auto withResource = [&](const std::string& name, const ByteSet& resource) {
    test::WriteWholeFile(folder / (name + ".res"), std::string(resource.begin(), resource.end()));
    std::string command = "objcopy --add-section .lumiq_version=" + folder / (name + ".res") + " /bin/true " +
                          folder / name + " 2>/dev/null";
    return std::system(command.c_str()) == 0 ? folder / name : std::string();
  };
  std::string four = withResource("four", MakeVersionResource("1.2.3.4"));
  std::string three = withResource("three", MakeVersionResource("1.2.3"));
  ASSERT_FALSE(four.empty());
  EXPECT_EQ(OwnFileVersion(four, &error), "1.2");
  // A three-part version is kept whole: only four parts are cut to two.
  EXPECT_EQ(OwnFileVersion(three, &error), "1.2.3");
  ByteSet cut = MakeVersionResource("1.0.0.0");
  // Ten bytes are too few for the resource, so the second step fails.
  cut.resize(10);
  error.clear();
  EXPECT_EQ(ReadFileVersion(withResource("cut", cut), &error), "");
  EXPECT_EQ(Utf8(error), "GetFileVersionInfo（获取信息）失败");
  ByteSet noTranslation = MakeVersionResource("1.0.0.0");
  noTranslation[8] = 0;  // zero translations
  EXPECT_EQ(ReadFileVersion(withResource("none", noTranslation), &error), "");
  EXPECT_EQ(Utf8(error), "VerQueryValue（查询Version）失败");
}

// rejectRoot makes a bare root such as "/" or "C:\\", even with a doubled backslash, count as not
// full.
TEST(VersionResource, FullPaths) {
  struct {
    const char* path;
    bool rejectRoot;
    bool full;
  } cases[] = {
      {"/usr/bin/lumiq", false, true},
      {"//usr//bin", false, true},
      {"/", false, true},
      {"/", true, false},
      {"C:\\x\\a.exe", false, true},
      {"c:/x", false, true},
      {"C:\\", false, true},
      {"C:\\", true, false},
      {"C:\\\\", true, false},
      {"\\x\\a.exe", false, false},
      {"1:\\x", false, false},
      {"a.exe", false, false},
      {"", false, false},
  };
  // A full path starts at "/" or at a letter drive with either slash. A path rooted without a
  // drive, a digit drive, a bare name and empty text are not full.
  for (const auto& c : cases)
    EXPECT_EQ(IsFullPath(c.path, c.rejectRoot), c.full) << c.path << " " << c.rejectRoot;
}

TEST(WebAddressShell, OnlyWebAddressesAreOpened) {
  // Records each address it is handed instead of opening anything.
  struct Recording : Shell {
    std::vector<Text> opened;
    void Open(const Text& address) override { opened.push_back(address); }
  } shell;
  // http and https with a host are opened, in any letter case.
  for (const char* address : {"https://u.example/", "http://u.example/a?b=1", "HTTPS://U.EXAMPLE"})
    EXPECT_TRUE(OpenWebAddress(shell, address)) << address;
  for (const char* address :
       {"file:///etc/passwd", "/usr/bin/xterm", "/usr/share/applications/evil.desktop", "evil.desktop",
        "javascript:alert(1)", "https://", "http:///x", "ftp://f.example/", "https://a.example/\nb", ""})
    EXPECT_FALSE(OpenWebAddress(shell, address)) << address;
  // Exactly the three accepted addresses were opened, so no refused address reached Shell::Open.
  EXPECT_EQ(shell.opened.size(), 3u);
}

}  // namespace
}  // namespace lumiq
