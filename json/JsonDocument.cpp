/*
 * Holds one JSON value inside a MemberPathEvaluator under the variable name. Each get or set
 * builds an expression with the JsonPathJoin helpers and passes it to Evaluate or Assign. Texts
 * arrive and leave as GBK and are converted to and from the UTF-8 the evaluator uses at each call.
 * Parsing replaces the evaluator with a fresh one, so a Copy that shared it stops seeing later
 * changes. Every operation first checks evaluator_, which a moved-from document no longer holds.
 */
#include "json/JsonDocument.h"

#include <algorithm>
#include <cstdlib>

#include "json/JsNumber.h"
#include "json/JsonPathJoin.h"
#include "json/JsonValue.h"
#include "json/MemberPathEvaluator.h"
#include "text/CharsetConvert.h"
#include "text/TextPieces.h"
#include "text/TextSpaces.h"

namespace lumiq {
namespace {

// A text value as written into script: quoted, it is a string; raw, it is
// JSON read as a value (never run as code). nullopt where script would fail.
std::optional<JsonValue> ScriptValue(std::string_view value, bool raw) {
  // A quoted value becomes a JSON string of the converted text. A raw one must parse as JSON;
  // otherwise the result is nullopt, and callers then change nothing.
  if (!raw) return JsonValue(GbkToUtf8(value));
  return ParseJsonValue(GbkToUtf8(value));
}

Text StringifyEvaluation(const Evaluation& evaluation) {
  if (!evaluation.IsValue()) return {};  // JSON.stringify(undefined) gives nothing
  return Utf8ToGbk(StringifyJsonValue(*evaluation.value));
}

// The value as GBK text; a string is converted where it is held, not copied first.
Text TextOf(const JsonValue& value) {
  if (value.is_string()) return Utf8ToGbk(value.get_ref<const std::string&>());
  return Utf8ToGbk(JsonValueAsText(value));
}

// The leading integer of a text, as a script's integer conversion reads it.
long LeadingInteger(std::string_view text) {
  // Trimming first lets strtol skip surrounding blanks; it reads digits up to the first other
  // character, so " 2 " gives 2 and "x" gives 0.
  std::string digits(Trim(text));
  return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

JsonDocument::JsonDocument() : variableName_("da") { Init(); }
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

JsonDocument JsonDocument::Copy() const {
  JsonDocument copy;
  copy.variableName_ = variableName_;
  // The evaluator pointer is shared rather than its value copied, so changes through either
  // document show in both.
  copy.evaluator_ = evaluator_;
  return copy;
}

void JsonDocument::Init() {
  // The evaluator is always new, which detaches any copy that shared the old one. The variable
  // starts as an empty object.
  evaluator_ = std::make_shared<MemberPathEvaluator>();
  evaluator_->Declare(variableName_, JsonValue::object());
}

bool JsonDocument::Parse(std::string_view jsonText) { return ParseValidUtf8(GbkToUtf8(jsonText)); }

bool JsonDocument::ParseUtf8(std::string_view utf8JsonText) {
  if (IsCleanUtf8(utf8JsonText)) return ParseValidUtf8(utf8JsonText);  // nothing to copy
  return ParseValidUtf8(CleanUtf8(utf8JsonText));
}

bool JsonDocument::ParseValidUtf8(std::string_view utf8JsonText) {
  Init();
  std::optional<JsonValue> value = ParseJsonValue(utf8JsonText);
  // Text that is not JSON and the literal null both leave the variable null and return false.
  bool notNull = value.has_value() && !value->is_null();
  evaluator_->Declare(variableName_, value ? std::move(*value) : JsonValue());
  return notNull;
}

Text JsonDocument::ToJson() const {
  if (!evaluator_) return {};
  return StringifyEvaluation(evaluator_->Evaluate(variableName_));
}

void JsonDocument::SetMemberText(std::string_view path, std::string_view value, bool asJson) {
  if (!asJson) {
    if (evaluator_) evaluator_->Assign(JoinDot(variableName_, path), ScriptValue(value, false));
    return;
  }
  // With asJson, an empty value counts as an empty object. SetMemberText(path, "", true) therefore
  // stores {}, where SetMemberJson would leave the member undefined.
  SetMemberJson(path, value.empty() ? "{}" : value);
}

void JsonDocument::SetMemberJson(std::string_view path, std::string_view json) {
  if (!evaluator_) return;
  if (json.empty()) {  // eval() of nothing is undefined
    evaluator_->Assign(JoinDot(variableName_, path), std::nullopt);
    return;
  }
  // Text that is not JSON leaves the member unchanged.
  if (std::optional<JsonValue> value = ScriptValue(json, true)) {
    evaluator_->Assign(JoinDot(variableName_, path), std::move(*value));
  }
}

void JsonDocument::SetMemberNumber(std::string_view path, double value) {
  if (evaluator_) evaluator_->Assign(JoinDot(variableName_, path), JsonNumber(value));
}

double JsonDocument::GetMemberNumber(std::string_view path) const {
  if (!evaluator_) return 0;
  Evaluation evaluation = evaluator_->Evaluate(JoinDot(variableName_, path));
  return evaluation.IsValue() ? JsonValueAsNumber(*evaluation.value) : 0;
}

Text JsonDocument::GetMemberJson(std::string_view path) const {
  if (!evaluator_) return {};
  return StringifyEvaluation(evaluator_->Evaluate(JoinDot(variableName_, path)));
}

Text JsonDocument::GetMemberText(std::string_view path, bool asJson) const {
  if (!evaluator_) return {};
  Evaluation evaluation = evaluator_->Evaluate(JoinDotOrBracket(variableName_, path));
  if (asJson) return StringifyEvaluation(evaluation);
  // A number is read through MemberKind and GetMemberNumber, whose joins can
  // differ from this one; for a plain member path all three name the same value.
  bool sameJoin = !path.empty() && path.front() != '[';
  bool isNumber =
      sameJoin ? evaluation.IsValue() && evaluation.value->is_number() : MemberKind(path) == JsonKind::Number;
  if (isNumber) return JsNumberToString(sameJoin ? evaluation.value->get<double>() : GetMemberNumber(path));
  // A missing member gives empty text, and so does null, through JsonValueAsText.
  if (!evaluation.IsValue()) return {};
  return TextOf(*evaluation.value);
}

JsonDocument JsonDocument::GetMemberDocument(std::string_view path) const {
  JsonDocument document;
  // A missing member stringifies to empty text, which Parse refuses, so the result is a null
  // document.
  document.Parse(GetMemberText(path, true));
  return document;
}

long JsonDocument::CountMembers(std::string_view path) const {
  if (!evaluator_) return 0;
  Evaluation evaluation = evaluator_->Evaluate(JoinOptionalDotOrBracket(variableName_, path));
  if (!evaluation.IsValue()) return 0;
  const JsonValue& value = *evaluation.value;
  // Strings, numbers and booleans count as 0 members, like a missing path.
  return value.is_object() || value.is_array() ? static_cast<long>(value.size()) : 0;
}

void JsonDocument::AppendToArray(std::string_view value, std::string_view path, bool raw) {
  if (!evaluator_) return;
  Text target = JoinOptionalDot(variableName_, path);
  Evaluation evaluation = evaluator_->Evaluate(target);
  // An evaluation error stops here. An undefined or non-array target is first replaced by an empty
  // array.
  if (evaluation.state == Evaluation::State::Error) return;
  if (!evaluation.IsValue() || !evaluation.value->is_array()) {
    if (!evaluator_->Assign(target, JsonValue::array())) return;
    evaluation = evaluator_->Evaluate(target);
    if (!evaluation.IsValue()) return;  // assigned to a member of a text or number
  }
  // The element is pushed only after the array exists, so a raw value that is not JSON still
  // leaves that empty array in place.
  if (std::optional<JsonValue> element = ScriptValue(value, raw))
    evaluation.value->push_back(std::move(*element));
}

JsonDocument JsonDocument::GetElementDocument(long index, std::string_view path) const {
  JsonDocument document;
  document.Parse(GetElementText(index, path, true));
  return document;
}

Text JsonDocument::GetElementText(long index, std::string_view path, bool asJson) const {
  if (!evaluator_) return {};
  // Example: index 2 with path "items" evaluates "da.items[2]"; an empty path indexes the root
  // itself.
  Evaluation evaluation = evaluator_->Evaluate(JoinIndex(JoinOptionalDot(variableName_, path), index));
  if (asJson) return StringifyEvaluation(evaluation);
  if (!evaluation.IsValue()) return {};
  return TextOf(*evaluation.value);
}

void JsonDocument::SetElement(long index, std::string_view value, bool raw) {
  if (!evaluator_) return;
  if (std::optional<JsonValue> element = ScriptValue(value, raw)) {
    // Only the root is indexed here, as in da[2].
    evaluator_->Assign(JoinIndex(variableName_, index), std::move(*element));
  }
}

void JsonDocument::RemoveElement(long index) {
  if (!evaluator_) return;
  Evaluation evaluation = evaluator_->Evaluate(variableName_);
  if (!evaluation.IsValue() || !evaluation.value->is_array()) return;
  JsonValue::array_t& array = evaluation.value->get_ref<JsonValue::array_t&>();
  // splice counts a negative start from the end.
  long size = static_cast<long>(array.size());
  long start = index < 0 ? std::max(0L, size + index) : index;
  // Example: with size 5, index -2 removes element 3, and index -9 starts at 0 and removes the
  // first. An index of 5 or more removes nothing.
  if (start < size) array.erase(array.begin() + start);
}

void JsonDocument::RemoveElementAt(std::string_view path) {
  // Example: "a.b[2]" gives arrayPath "a.b" and index 2. The array goes out as JSON text into a
  // temporary document and is written back over the member, so the member afterwards holds a new
  // value.
  Text arrayPath = TextBefore(path, "[");
  long index = LeadingInteger(TextBetween(path, "[", "]"));
  JsonDocument temporary;
  temporary.Parse(GetMemberText(arrayPath, true));
  temporary.RemoveElement(index);
  SetMemberJson(arrayPath, temporary.ToJson());
}

void JsonDocument::ResetAs(JsonKind kind) {
  if (!evaluator_) return;
  // Kinds other than Missing, Object and Array leave the value as it is.
  if (kind == JsonKind::Missing || kind == JsonKind::Object)
    evaluator_->Declare(variableName_, JsonValue::object());
  if (kind == JsonKind::Array) evaluator_->Declare(variableName_, JsonValue::array());
}

void JsonDocument::SetRoot(std::string_view value, bool raw) {
  if (!evaluator_) return;
  if (std::optional<JsonValue> root = ScriptValue(value, raw))
    evaluator_->Assign(variableName_, std::move(*root));
}

bool JsonDocument::HasMember(std::string_view path) const {
  if (!evaluator_) return false;
  Evaluation evaluation = evaluator_->Evaluate(JoinDot(variableName_, path));
  // A member holding null counts as absent.
  return evaluation.IsValue() && !evaluation.value->is_null();
}

long JsonDocument::MemberNames(std::vector<Text>* names, std::string_view path) const {
  std::vector<Text> found;
  if (evaluator_) {
    Evaluation evaluation = evaluator_->Evaluate(JoinOptionalDotOrBracket(variableName_, path));
    if (evaluation.IsValue() && evaluation.value->is_object()) {
      for (const auto& [key, member] : evaluation.value->items()) found.push_back(Utf8ToGbk(key));
    } else if (evaluation.IsValue() && evaluation.value->is_array()) {
      // An array gives its indexes as decimal text, from "0" up to size minus one.
      for (std::size_t i = 0; i < evaluation.value->size(); ++i) found.push_back(std::to_string(i));
    }
  }
  long count = static_cast<long>(found.size());
  // names may be null when only the count is wanted.
  if (names) *names = std::move(found);
  return count;
}

JsonKind JsonDocument::MemberKind(std::string_view path) const {
  if (!evaluator_) return JsonKind::Other;
  Evaluation evaluation = evaluator_->Evaluate(JoinOptionalDot(variableName_, path));
  if (evaluation.state == Evaluation::State::Error) return JsonKind::Other;  // typeof of a script error
  // Undefined and null both count as Missing.
  if (!evaluation.IsValue() || evaluation.value->is_null()) return JsonKind::Missing;
  const JsonValue& value = *evaluation.value;
  if (value.is_string()) return JsonKind::String;
  if (value.is_number()) return JsonKind::Number;
  if (value.is_boolean()) return JsonKind::Boolean;
  if (value.is_array()) return JsonKind::Array;
  if (value.is_object()) return JsonKind::Object;
  return JsonKind::Other;
}

void JsonDocument::ClearDocument() {
  // This assigns rather than redeclares, so the evaluator stays in place and a copy sharing it
  // sees the empty object too.
  if (evaluator_) evaluator_->Assign(variableName_, JsonValue::object());
}

}  // namespace lumiq
