// The JSON document read and changed by member paths.
#include <gtest/gtest.h>

#include "json/JsonDocument.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// "中文" and an emoji as the program holds them (GBK, GB18030 beyond it) and as the site sends them.
constexpr const char* kChineseGbk = "\xD6\xD0\xCE\xC4";
constexpr const char* kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
constexpr const char* kEmojiGbk = "\x94\x39\xFC\x36";

// The document of an answer as the site sends it: UTF-8, converted to GBK first as every caller does.
JsonDocument Parsed(std::string_view utf8Json) {
  JsonDocument document;
  document.Parse(Utf8ToGbk(utf8Json));
  return document;
}

TEST(JsonDocument, ParseAcceptsJsonOnly) {
  struct {
    const char* text;
    bool parsed;
  } cases[] = {
      {"{\"a\":1}", true},
      {" [1,2] ", true},
      {"\"text\"", true},
      {"0", true},
      {"null", false},
      {"", false},
      {"not json", false},
      {"{a:1}", false},
      {"(function(){return {a:1}})()", false},  // code is never run
      {"{\"a\":1} trailing", false},
  };
  // A bare null counts as a failed parse, and so does any text after the one value.
  for (const auto& c : cases) {
    JsonDocument document;
    EXPECT_EQ(document.Parse(c.text), c.parsed) << c.text;
    // After a refused parse the document serializes as null, and reads from it give zero counts
    // and empty text rather than errors.
    if (!c.parsed) {
      EXPECT_EQ(document.ToJson(), "null") << c.text;
      EXPECT_EQ(document.CountMembers("data.items"), 0);
      EXPECT_EQ(document.GetMemberText("data"), "");
    }
  }
  // The brackets match, so only the nesting depth can make this parse fail.
  std::string deep(100000, '[');
  JsonDocument document;
  EXPECT_FALSE(document.Parse(deep + std::string(100000, ']')));
}

TEST(JsonDocument, CountMembers) {
  struct {
    const char* json;
    const char* path;
    long count;
  } cases[] = {
      {"{\"data\":{\"items\":[{},{},{}]}}", "data.items", 3},
      {"{}", "data.items", 0},
      {"{\"data\":{}}", "data.items", 0},
      {"{\"data\":5}", "data.items", 0},
      {"{\"a\":1,\"b\":{\"c\":2}}", "", 2},
      {"[[1,2,3]]", "[0]", 3},
      {"{\"s\":\"text\"}", "s", 0},
  };
  // Objects count keys and arrays count elements; a missing path, a number or a string counts 0,
  // and the empty path means the root.
  for (const auto& c : cases)
    EXPECT_EQ(Parsed(c.json).CountMembers(c.path), c.count) << c.json << " " << c.path;
}

TEST(JsonDocument, MemberNamesListOwnKeysOnly) {
  // names starts out non-empty to show that MemberNames replaces the list rather than appending to
  // it.
  std::vector<Text> names{"stale"};
  EXPECT_EQ(Parsed("{\"a\":1,\"b\":2}").MemberNames(&names), 2);
  EXPECT_EQ(names, (std::vector<Text>{"a", "b"}));

  EXPECT_EQ(Parsed("{\"x\":{\"z\":1,\"y\":2}}").MemberNames(&names, "x"), 2);
  EXPECT_EQ(names, (std::vector<Text>{"z", "y"})) << "insertion order, as script keeps it";

  // Keys come back in the GBK form the document holds after Parsed converted the answer.
  EXPECT_EQ(Parsed(std::string("{\"") + kChineseUtf8 + "\":1}").MemberNames(&names), 1);
  EXPECT_EQ(names, (std::vector<Text>{kChineseGbk}));

  // An array's member names are its indexes written as text.
  EXPECT_EQ(Parsed("[5,6]").MemberNames(&names), 2);
  EXPECT_EQ(names, (std::vector<Text>{"0", "1"}));

  // A missing path gives 0 and also leaves the list empty.
  EXPECT_EQ(Parsed("{}").MemberNames(&names, "missing"), 0);
  EXPECT_TRUE(names.empty());
}

TEST(JsonDocument, GetMemberTextReadsTextsAndNumbers) {
  // One item holding every value kind; the name and the emoji arrive as UTF-8 and read back as
  // GBK.
  JsonDocument document = Parsed(std::string("{\"data\":{\"items\":[{\"name\":\"") + kChineseUtf8 +
                                 "\",\"id\":3,\"score\":2.5,\"big\":1e21,\"ok\":true,\"none\":null,"
                                 "\"emoji\":\"\xF0\x9F\x98\x80\",\"quote\":\"it's \\\"x\\\"\"}]}}");
  struct {
    const char* path;
    std::string text;
  } cases[] = {
      {"data.items[0].name", kChineseGbk},
      {"data.items[0].id", "3"},
      {"data.items[0].score", "2.5"},
      {"data.items[0].big", "1e+21"},
      {"data.items[0].ok", "true"},
      {"data.items[0].none", ""},
      {"data.items[0].missing", ""},
      {"data.items[1].name", ""},
      {"data.nothing.name", ""},
      {"data.items[0].emoji", kEmojiGbk},
      {"data.items[0].quote", "it's \"x\""},
      {"data.items[0]['name']", kChineseGbk},
      {"data[\"items\"][0].id", "3"},
      {"data.items[0];x=1", ""},
  };
  // null, absent members, out-of-range indexes and a path that is not a pure access expression all
  // read as empty text.
  for (const auto& c : cases) EXPECT_EQ(document.GetMemberText(c.path), c.text) << c.path;

  // With the second argument true, a number reads the same and an object reads as its compact JSON
  // text.
  EXPECT_EQ(document.GetMemberText("data.items[0].id", true), "3");
  EXPECT_EQ(Parsed("{\"a\":{\"b\":[1,\"x\"]}}").GetMemberText("a", true), "{\"b\":[1,\"x\"]}");
  EXPECT_EQ(Parsed("[\"first\"]").GetMemberText("[0]"), "first");
  EXPECT_DOUBLE_EQ(document.GetMemberNumber("data.items[0].score"), 2.5);
  // A numeric string is read with its surrounding spaces skipped, and text that is not a number
  // reads as 0.
  EXPECT_DOUBLE_EQ(Parsed("{\"n\":\" 12 \"}").GetMemberNumber("n"), 12);
  EXPECT_DOUBLE_EQ(Parsed("{\"n\":\"abc\"}").GetMemberNumber("n"), 0);
}

TEST(JsonDocument, MemberKind) {
  struct {
    const char* json;
    const char* path;
    JsonKind kind;
  } cases[] = {
      {"{\"v\":[]}", "v", JsonKind::Array},
      {"{\"v\":{}}", "v", JsonKind::Object},
      {"{\"v\":\"s\"}", "v", JsonKind::String},
      {"{\"v\":1}", "v", JsonKind::Number},
      {"{\"v\":false}", "v", JsonKind::Boolean},
      {"{\"v\":null}", "v", JsonKind::Missing},
      {"{}", "v", JsonKind::Missing},
      {"{}", "v.w", JsonKind::Other},  // reading a member of undefined is a script error
      {"[1]", "", JsonKind::Array},
  };
  // null counts as Missing, like an absent key, while a path that goes through an absent member is
  // Other.
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.json).MemberKind(c.path), c.kind) << c.json << " " << c.path;
}

TEST(JsonDocument, WritesStoreValuesAsGiven) {
  JsonDocument document;
  document.SetMemberText("title", "it's");
  document.SetMemberText("name", kChineseGbk);
  // The third argument stores the text as JSON, so an empty text becomes an empty object here.
  document.SetMemberText("obj", "", true);
  document.SetMemberJson("list", "[1,2,3]");
  document.SetMemberNumber("n", 3);
  document.SetMemberNumber("f", 0.5);
  // JSON that does not parse, and a write below an absent member, both leave the document
  // unchanged, as the expected output shows.
  document.SetMemberJson("bad", "alert(1)");
  document.SetMemberText("missing.deeper", "x");
  EXPECT_EQ(document.ToJson(), std::string("{\"title\":\"it's\",\"name\":\"") + kChineseGbk +
                                   "\",\"obj\":{},\"list\":[1,2,3],\"n\":3,\"f\":0.5}");

  // Removing index 1 shifts the later elements down.
  document.RemoveElementAt("list[1]");
  EXPECT_EQ(document.GetMemberJson("list"), "[1,3]");
  EXPECT_TRUE(document.HasMember("list"));
  EXPECT_FALSE(document.HasMember("nothing"));

  document.AppendToArray("a'b", "title");  // not an array: replaced by one
  // With the JSON flag the object is appended as a value, not as a string.
  document.AppendToArray("{\"k\":1}", "title", true);
  EXPECT_EQ(document.GetMemberJson("title"), "[\"a'b\",{\"k\":1}]");

  document.SetMemberJson("list", "");  // eval() of nothing: the member is gone
  EXPECT_FALSE(document.HasMember("list"));

  // Clearing leaves an empty object, not null.
  document.ClearDocument();
  EXPECT_EQ(document.ToJson(), "{}");
}

TEST(JsonDocument, RootAndElementOperations) {
  JsonDocument document;
  // Replaces the root with an empty array.
  document.ResetAs(JsonKind::Array);
  document.AppendToArray("a");
  document.AppendToArray("2", {}, true);
  // Index 2 is one past the end and appends; index 4 below leaves index 3 filled with null.
  document.SetElement(2, "c'");
  document.SetElement(4, "true", true);
  EXPECT_EQ(document.ToJson(), "[\"a\",2,\"c'\",null,true]");
  EXPECT_EQ(document.GetElementText(0), "a");
  EXPECT_EQ(document.GetElementText(1), "2");
  // With the JSON flag the element comes back in its JSON form, quotes included.
  EXPECT_EQ(document.GetElementText(2, {}, true), "\"c'\"");
  // A negative or out-of-range index removes nothing; only index 0 goes here.
  document.RemoveElement(-1);
  document.RemoveElement(0);
  document.RemoveElement(99);
  EXPECT_EQ(document.ToJson(), "[2,\"c'\",null]");

  document.ResetAs(JsonKind::String);  // not a kind to reset to: nothing happens
  EXPECT_EQ(document.CountMembers(), 3);
  // Missing resets the root to an empty object.
  document.ResetAs(JsonKind::Missing);
  EXPECT_EQ(document.ToJson(), "{}");

  // Without the JSON flag the root becomes a plain string value.
  document.SetRoot("plain'text");
  EXPECT_EQ(document.ToJson(), "\"plain'text\"");
  document.SetRoot("{\"items\":[{\"v\":1},{\"v\":2}]}", true);
  EXPECT_EQ(document.GetElementText(1, "items", true), "{\"v\":2}");
  EXPECT_EQ(document.GetElementDocument(1, "items").GetMemberText("v"), "2");
}

TEST(JsonDocument, CopiesShareTheValueUntilOneParses) {
  JsonDocument original = Parsed("{\"a\":1}");
  JsonDocument copy = original.Copy();
  EXPECT_EQ(copy.VariableName(), "da");
  // Copy shares the value, so a write through the copy shows in the original.
  copy.SetMemberNumber("a", 2);
  EXPECT_EQ(original.GetMemberText("a"), "2");

  // Parse gives the copy a value of its own; from then on the two are independent.
  copy.Parse("{\"b\":1}");
  EXPECT_EQ(original.ToJson(), "{\"a\":2}");
  EXPECT_EQ(copy.ToJson(), "{\"b\":1}");

  JsonDocument member = original.GetMemberDocument("a");
  member.SetRoot("9", true);
  EXPECT_EQ(original.GetMemberText("a"), "2") << "a member document is a separate value";
}

TEST(JsonDocument, ReadsTheLessonAnswer) {
  std::string answer = std::string("{\"code\":0,\"data\":{\"items\":[") +
                       "{\"name\":\"\xE7\xAC\xAC"
                       "1\xE8\xAF\xBE " +
                       kChineseUtf8 + "\",\"video_voice_url\":\"https://m.example/a/v.f1020.mp3\"}," +
                       "{\"name\":\"two\"},{\"video_voice_url\":\"https://m.example/c.mp3\"}]}}";
  JsonDocument document = Parsed(answer);
  // Mirrors a caller's loop: count the items, then read each one by a zero-based index built from
  // a one-based counter.
  long count = document.CountMembers("data.items");
  ASSERT_EQ(count, 3);
  std::vector<std::pair<Text, Text>> rows;
  for (long i = 1; i <= count; ++i) {
    std::string item = "data.items[" + std::to_string(i - 1) + "]";
    rows.emplace_back(document.GetMemberText(item + ".name"),
                      document.GetMemberText(item + ".video_voice_url"));
  }
  EXPECT_EQ(rows[0].first, std::string("\xB5\xDA"
                                       "1\xBF\xCE ") +
                               kChineseGbk);
  EXPECT_EQ(rows[0].second, "https://m.example/a/v.f1020.mp3");
  // Absent members read as empty texts, so each row keeps its place in the list.
  EXPECT_EQ(rows[1], (std::pair<Text, Text>{"two", ""}));
  EXPECT_EQ(rows[2], (std::pair<Text, Text>{"", "https://m.example/c.mp3"}));
}

}  // namespace
}  // namespace lumiq

namespace lumiq {
namespace {

// One odd value keeps the rest of an answer: read as a script engine reads it.
TEST(JsonDocument, OddValuesReadAsScriptReadsThem) {
  struct {
    const char* json;
    const char* path;
    const char* text;
  } cases[] = {
      {R"({"items":[{"name":"a\uD800b"},{"name":"ok"}]})", "items[0].name",
       "a\xEF\xBF\xBD"
       "b"},
      {R"({"items":[{"name":"a\uD800b"},{"name":"ok"}]})", "items[1].name", "ok"},
      {R"({"name":"x\uDC00"})", "name", "x\xEF\xBF\xBD"},
      {R"({"name":"\uD83D\uDE00"})", "name", "\xF0\x9F\x98\x80"},  // a whole pair stays one character
      {R"({"big":1e400,"n":2})", "big", "Infinity"},
      {R"({"big":-1e400,"n":2})", "big", "-Infinity"},
      {R"({"big":1e400,"n":2})", "n", "2"},
      {R"({"tiny":1e-400})", "tiny", "0"},
      {R"({"s":"1e400 \\uD800"})", "s", "1e400 \\uD800"},  // inside a string, text stays text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    JsonDocument document = Parsed(c.json);
    // Compared in UTF-8 after the GBK round trip. A lone surrogate reads as the replacement
    // character, and the rest of the answer still reads.
    EXPECT_EQ(GbkToUtf8(document.GetMemberText(c.path)), c.text);
  }
  // A number beyond the double range reads as Infinity but is written back as null.
  EXPECT_EQ(Parsed(R"({"big":1e400})").ToJson(), "{\"big\":null}") << "as JSON.stringify writes Infinity";
}

}  // namespace
}  // namespace lumiq
