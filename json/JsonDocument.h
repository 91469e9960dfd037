#pragma once
// One JSON value held under a variable name ("da") and read and changed by
// member paths such as "data.items[3].name". Each operation builds the
// script expression of its path, joined to the variable name the way that
// operation joins it, and evaluates it; a path that cannot be read gives
// empty text, 0 or false, as a script error would. Texts are GBK.
#include <memory>
#include <vector>

#include "json/JsonKind.h"
#include "text/Text.h"

namespace lumiq {

class MemberPathEvaluator;

class JsonDocument final {
 public:
  // A document named "da" holding an empty object.
  JsonDocument();
  ~JsonDocument();
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // A document sharing this one's evaluator, so both see the same value until
  // either parses anew.
  JsonDocument Copy() const;
  void Init();
  // Replaces the value with the parsed text, in a fresh evaluator. A text that
  // is not JSON leaves the document null. True when it is not null afterwards.
  bool Parse(std::string_view jsonText);
  // The same for a UTF-8 text, read as Parse reads its GBK conversion,
  // without converting the whole text there and back.
  bool ParseUtf8(std::string_view utf8JsonText);
  Text ToJson() const;

  void SetMemberText(std::string_view path, std::string_view value, bool asJson = false);
  void SetMemberJson(std::string_view path, std::string_view json);
  void SetMemberNumber(std::string_view path, double value);
  double GetMemberNumber(std::string_view path) const;
  Text GetMemberJson(std::string_view path) const;
  Text GetMemberText(std::string_view path, bool asJson = false) const;
  JsonDocument GetMemberDocument(std::string_view path) const;
  long CountMembers(std::string_view path = {}) const;
  void AppendToArray(std::string_view value, std::string_view path = {}, bool raw = false);
  JsonDocument GetElementDocument(long index, std::string_view path = {}) const;
  Text GetElementText(long index, std::string_view path = {}, bool asJson = false) const;
  void SetElement(long index, std::string_view value, bool raw = false);
  void RemoveElement(long index);
  // `path` of the form a.b[n]: removes element n of the array a.b.
  void RemoveElementAt(std::string_view path);
  void ResetAs(JsonKind kind);
  void SetRoot(std::string_view value, bool raw = false);
  bool HasMember(std::string_view path) const;
  // Replaces *names with the member names (array indexes for an array); returns their number.
  long MemberNames(std::vector<Text>* names, std::string_view path = {}) const;
  JsonKind MemberKind(std::string_view path = {}) const;
  void ClearDocument();

  const Text& VariableName() const { return variableName_; }

 private:
  bool ParseValidUtf8(std::string_view utf8JsonText);

  Text variableName_;
  std::shared_ptr<MemberPathEvaluator> evaluator_;
};

}  // namespace lumiq
