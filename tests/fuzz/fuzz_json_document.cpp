#include "json/JsonDocument.h"
#include "tests/fuzz/FuzzInput.h"
#include "text/CharsetConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pieces = FuzzPieces(data, size, 2);
  const std::string& text = pieces[0];
  const std::string& path = pieces[1];

  lumiq::JsonDocument document;
  bool parsed = document.Parse(text);
  FUZZ_CHECK(document.CountMembers(path) >= 0);
  document.GetMemberText(path);
  document.GetMemberText(path, true);
  document.GetMemberNumber(path);
  document.HasMember(path);
  document.MemberKind(path);
  document.GetElementText(static_cast<long>(size % 7) - 2, path);
  std::vector<lumiq::Text> names;
  FUZZ_CHECK(document.MemberNames(&names, path) == static_cast<long>(names.size()));

  // What a document writes, it reads back the same. A number beyond range
  // reads as Infinity and is written as null, as script writes it; a root
  // that is such a number writes "null", which parses to a null document.
  lumiq::Text json = document.ToJson();
  if (parsed) {
    lumiq::JsonDocument again;
    FUZZ_CHECK(again.Parse(json) || json == "null");
    FUZZ_CHECK(again.ToJson() == json);
  }

  // A UTF-8 text reads as its GBK conversion does.
  lumiq::JsonDocument fromUtf8;
  lumiq::JsonDocument fromGbk;
  FUZZ_CHECK(fromUtf8.ParseUtf8(text) == fromGbk.Parse(lumiq::Utf8ToGbk(text)));
  FUZZ_CHECK(fromUtf8.ToJson() == fromGbk.ToJson());
  FUZZ_CHECK(fromUtf8.GetMemberText(path) == fromGbk.GetMemberText(path));

  document.SetMemberText(path, text);
  document.AppendToArray(text, path, true);
  document.RemoveElementAt(path);
  document.GetMemberDocument(path).ToJson();
  return 0;
}
