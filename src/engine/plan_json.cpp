// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/plan_json.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "core/json_text.h"

namespace quillet {
namespace {

// Doubles as the shortest text that reads back as the same double.
std::string Number(double value) {
  // The shortest form of a double needs at most 24 characters, so 32 are enough. to_chars writes
  // no terminating zero, which is why the string is built from the returned end.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
std::string Number(std::int64_t value) { return std::to_string(value); }
std::string Number(int value) { return std::to_string(value); }
std::string Bool(bool value) { return value ? "true" : "false"; }

// Writes `"key":value` pairs in the order they are added.
class ObjectText {
 public:
  // Takes the number types that Number has an overload for. A bare string literal would also match
  // this template and not compile, so callers wrap literals in std::string.
  template <typename T>
  ObjectText& Add(const char* key, const T& value) {
    return Raw(key, Number(value));
  }
  ObjectText& Add(const char* key, bool value) { return Raw(key, Bool(value)); }
  ObjectText& Add(const char* key, const std::string& value) { return Raw(key, JsonString(value)); }
  // The value must already be JSON, and the key is written without escaping, so it must be plain
  // text. The other Add methods all end here, which keeps the commas right.
  ObjectText& Raw(const char* key, const std::string& json) {
    // The first pair opens the object, and each later one is set off by a comma.
    text_ += text_.empty() ? "{" : ",";
    text_ += '"';
    text_ += key;
    text_ += "\":";
    text_ += json;
    return *this;
  }
  // The closing brace goes on a copy, so the object can still be added to afterwards. With no
  // pairs there is no opening brace yet, hence the separate "{}".
  std::string Text() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

// For numbers; an empty list gives "[]".
template <typename T>
std::string List(const std::vector<T>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += Number(values[i]);
  }
  return text + "]";
}

// Strings need quoting and escaping, so they have an overload of their own; the compiler prefers
// it to the template.
std::string List(const std::vector<std::string>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += JsonString(values[i]);
  }
  return text + "]";
}

// The choice fields by name, in the order they are written.
struct ChoiceField {
  const char* key;
  // A pointer to the member, so that one table serves both JobText and ReadJob and the two cannot
  // disagree about a key.
  std::int32_t ProfileChoice::*field;
};
// A field added to this table is both written and demanded on reading: a plan without its key is
// then refused.
constexpr ChoiceField kChoiceFields[] = {
    {"showprofile", &ProfileChoice::showprofile},
    {"videoQuality", &ProfileChoice::video_quality},
    {"videoCodec", &ProfileChoice::video_codec},
    {"videoSize", &ProfileChoice::video_size},
    {"videoFrame", &ProfileChoice::video_frame},
    {"videoAspect", &ProfileChoice::video_aspect},
    {"videoLetterbox", &ProfileChoice::video_letterbox},
    {"videoTvType", &ProfileChoice::video_tvtype},
    {"audioQuality", &ProfileChoice::audio_quality},
    {"audioCodec", &ProfileChoice::audio_codec},
    {"audioSample", &ProfileChoice::audio_sample},
    {"customWidth", &ProfileChoice::custom_width},
    {"customHeight", &ProfileChoice::custom_height},
    {"copyCut", &ProfileChoice::copy_cut},
};

// Writes the settings of the job as one nested object. The source's path, size and time are not
// here but in the plan's head. Each key must match the one ReadJob asks for, in name and in kind,
// or the plan cannot be read back.
std::string JobText(const Plan& plan) {
  const Job& job = plan.job;
  ObjectText choices;
  for (const ChoiceField& c : kChoiceFields) choices.Add(c.key, job.choice.*c.field);
  std::string segments = "[";
  for (std::size_t i = 0; i < job.segments.size(); ++i) {
    if (i > 0) segments += ',';
    // Each segment is a complete object of its own, so the list is joined by hand and handed on
    // through Raw.
    segments += ObjectText()
                    .Add("start", job.segments[i].start)
                    .Add("end", job.segments[i].end)
                    .Add("name", job.segments[i].name)
                    .Text();
  }
  segments += "]";
  return ObjectText()
      .Add("markStart", job.markStart)
      .Add("markEnd", job.markEnd)
      .Add("mode", job.split.mode)
      .Add("clips", job.split.clips)
      .Add("seconds", job.split.seconds)
      .Add("fractionalSeconds", job.split.fractionalSeconds)
      .Add("megabytes", job.split.megabytes)
      .Raw("cutTimes", List(job.cutTimes))
      .Raw("segments", segments)
      .Add("profileIndex", job.profileIndex)
      .Add("profile", plan.profileName)
      .Raw("choices", choices.Text())
      .Add("decodeEngine", job.decodeEngine)
      .Add("volume", job.volume)
      .Add("outputFolder", job.outputFolder)
      .Add("discLabel", job.discLabel)
      .Add("cut", static_cast<int>(job.exactCutFallback))
      .Add("cpuUsage", job.cpuUsage)
      .Add("parallelTools", job.parallelTools)
      .Add("duration", job.source.durationSeconds)
      .Add("width", job.source.videoWidth)
      .Add("height", job.source.videoHeight)
      .Add("frameRate", job.source.frameRate)
      .Add("viaScript", job.source.loadedViaScript)
      .Add("soundOnly", job.source.soundOnly)
      .Text();
}

// A parsed JSON value; numbers keep their text so that reading loses nothing.
struct Value {
  // Tells which of the fields below holds the value; the others stay empty.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  std::string text;  // a number's digits, a string's bytes
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;

  // Searches from the front, so of two members with the same name the first counts. The pointer
  // leads into this Value and is good only as long as it lives unchanged.
  const Value* Member(const std::string& key) const {
    for (const auto& [name, value] : members) {
      if (name == key) return &value;
    }
    return nullptr;
  }
};

// A recursive descent parser for one line of the plan. All methods move the one cursor at_, and a
// failure at any depth comes back as nullopt through every level, with no attempt to go on. It
// views the text without copying it, so the text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The whole text as one value, nothing after it.
  std::optional<Value> Whole() {
    std::optional<Value> value = Parse(0);
    // Blanks after the value are allowed; anything else leaves the cursor short of the end, and a
    // line such as "{} x" is refused.
    Skip();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Line breaks are not skipped: ReadPlan has already cut the text at them. A carriage return left
  // at the end of a line makes the line fail.
  void Skip() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  // Blanks before the character are passed over even when it does not match, but the character
  // found there is left for the next test.
  bool Take(char c) {
    Skip();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Unlike Take, skips no blanks: the caller has done that. The cursor moves only on a match, so
  // the words can be tried one after another.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Value> Parse(int depth) {
    // Bounds the recursion, so deeply nested input cannot use up the stack. A plan needs far less:
    // a segment's start lies at depth 4, through the line, the job, the list and the segment.
    if (depth > 8) return std::nullopt;
    Skip();
    if (at_ >= text_.size()) return std::nullopt;
    Value value;
    // The first character settles the kind of value; a number is what remains when nothing else
    // fits.
    const char c = text_[at_];
    if (c == '"') {
      std::optional<std::string> bytes = ReadJsonString(text_, at_);
      if (!bytes) return std::nullopt;
      value.kind = Value::kString;
      value.text = std::move(*bytes);
    } else if (c == '{') {
      ++at_;
      value.kind = Value::kObject;
      // The empty object is settled here because the loop below demands at least one member. For
      // the same reason a comma before the closing brace is refused.
      if (Take('}')) return value;
      do {
        Skip();
        if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
        std::optional<std::string> key = ReadJsonString(text_, at_);
        if (!key || !Take(':')) return std::nullopt;
        std::optional<Value> member = Parse(depth + 1);
        if (!member) return std::nullopt;
        value.members.emplace_back(std::move(*key), std::move(*member));
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    } else if (c == '[') {
      ++at_;
      value.kind = Value::kArray;
      if (Take(']')) return value;
      do {
        std::optional<Value> item = Parse(depth + 1);
        if (!item) return std::nullopt;
        value.items.push_back(std::move(*item));
      } while (Take(','));
      if (!Take(']')) return std::nullopt;
    } else if (Word("true") || Word("false")) {
      value.kind = Value::kBool;
      // The cursor is already past the word, but c still holds its first letter.
      value.boolean = c == 't';
    } else if (Word("null")) {
      value.kind = Value::kNull;
    } else {
      // Only gathers the characters a number may have. Whether they form one, as "1-2" does not,
      // shows when Fields converts the text to the type the field needs.
      const std::size_t start = at_;
      while (at_ < text_.size() &&
             std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos) {
        ++at_;
      }
      // Nothing was gathered, so no value starts here. This also catches "[1,]", where the bracket
      // stands in the place of an item.
      if (at_ == start) return std::nullopt;
      value.kind = Value::kNumber;
      value.text = std::string(text_.substr(start, at_ - start));
    }
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads the members of one object into typed fields; the first that is missing or of the
// wrong kind is remembered.
class Fields {
 public:
  // Keeps a reference only, so the object must outlive this reader.
  explicit Fields(const Value& object) : object_(object) {}

  // For the integer types. The whole text must be used up, so "1.5" fails for an int, and a number
  // too large for the type fails too. A field that cannot be read keeps its earlier value, so the
  // results count only once Ok has been checked.
  template <typename T>
  void Get(const char* key, T& out) {
    const Value* v = Find(key, Value::kNumber);
    if (!v) return;
    const char* end = v->text.data() + v->text.size();
    const auto result = std::from_chars(v->text.data(), end, out);
    if (result.ec != std::errc() || result.ptr != end) Fail(key);
  }
  void Get(const char* key, double& out) {
    const Value* v = Find(key, Value::kNumber);
    if (!v) return;
    const char* end = v->text.data() + v->text.size();
    const auto result = std::from_chars(v->text.data(), end, out);
    // A number beyond the range of a double, such as 1e999, is refused as well.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(out)) Fail(key);
  }
  void Get(const char* key, bool& out) {
    if (const Value* v = Find(key, Value::kBool)) out = v->boolean;
  }
  void Get(const char* key, std::string& out) {
    if (const Value* v = Find(key, Value::kString)) out = v->text;
  }
  template <typename T>
  void Get(const char* key, std::vector<T>& out) {
    const Value* v = Find(key, Value::kArray);
    if (!v) return;
    out.clear();
    for (const Value& item : v->items) {
      // Each item is wrapped in an object with one member, so that the Get for its type does the
      // reading with the same checks as for a single field.
      Value holder;
      holder.kind = Value::kObject;
      holder.members.emplace_back("item", item);
      Fields one(holder);
      T element{};
      one.Get("item", element);
      // The failure is recorded under the list's key, as "item" would tell the user nothing. Items
      // read before it stay in the list.
      if (!one.Ok()) return Fail(key);
      out.push_back(std::move(element));
    }
  }
  const Value* Object(const char* key) { return Find(key, Value::kObject); }
  const Value* Array(const char* key) { return Find(key, Value::kArray); }

  bool Ok() const { return missing_.empty(); }
  const std::string& Missing() const { return missing_; }

 private:
  // A missing member and one of the wrong kind, null included, count as the same failure.
  const Value* Find(const char* key, Value::Kind kind) {
    const Value* v = object_.Member(key);
    if (!v || v->kind != kind) {
      Fail(key);
      return nullptr;
    }
    return v;
  }
  void Fail(const char* key) {
    // Later failures do not replace the first. Callers can therefore read a whole row of fields
    // and ask Ok once at the end.
    if (missing_.empty()) missing_ = key;
  }

  const Value& object_;
  std::string missing_;
};

// Fills plan.job and the profile's name from the object JobText wrote. On false, why holds the
// reason and the plan may be partly filled.
bool ReadJob(const Value& object, Plan& plan, std::string& why) {
  Job& job = plan.job;
  Fields f(object);
  f.Get("markStart", job.markStart);
  f.Get("markEnd", job.markEnd);
  f.Get("mode", job.split.mode);
  f.Get("clips", job.split.clips);
  f.Get("seconds", job.split.seconds);
  f.Get("fractionalSeconds", job.split.fractionalSeconds);
  f.Get("megabytes", job.split.megabytes);
  f.Get("cutTimes", job.cutTimes);
  job.segments.clear();
  // When the list is missing, the failure stays in f and is reported with the other fields further
  // down.
  if (const Value* segments = f.Array("segments")) {
    for (const Value& item : segments->items) {
      Segment segment;
      Fields s(item);
      s.Get("start", segment.start);
      s.Get("end", segment.end);
      s.Get("name", segment.name);
      if (item.kind != Value::kObject || !s.Ok()) {
        why = "a segment of the job is damaged";
        return false;
      }
      job.segments.push_back(std::move(segment));
    }
  }
  f.Get("profileIndex", job.profileIndex);
  f.Get("profile", plan.profileName);
  if (const Value* choices = f.Object("choices")) {
    // The choices have a reader of their own, so the message can say that the missing key belongs
    // to them.
    Fields c(*choices);
    for (const ChoiceField& field : kChoiceFields) c.Get(field.key, job.choice.*field.field);
    if (!c.Ok()) {
      why = "the job's choices lack \"" + c.Missing() + "\"";
      return false;
    }
  }
  f.Get("decodeEngine", job.decodeEngine);
  f.Get("volume", job.volume);
  f.Get("outputFolder", job.outputFolder);
  f.Get("discLabel", job.discLabel);
  // Read as a plain number first, so that its range can be checked before it becomes an enum
  // value.
  int fallback = 0;
  f.Get("cut", fallback);
  f.Get("cpuUsage", job.cpuUsage);
  f.Get("parallelTools", job.parallelTools);
  f.Get("duration", job.source.durationSeconds);
  f.Get("width", job.source.videoWidth);
  f.Get("height", job.source.videoHeight);
  f.Get("frameRate", job.source.frameRate);
  f.Get("viaScript", job.source.loadedViaScript);
  f.Get("soundOnly", job.source.soundOnly);
  if (!f.Ok()) {
    why = "the job lacks \"" + f.Missing() + "\" or it is damaged";
    return false;
  }
  // Takes kRefuse as the highest value: an enumerator added after it would be refused here until
  // this bound is moved.
  if (fallback < 0 || fallback > static_cast<int>(ExactCutFallback::kRefuse)) {
    why = "the job's cut is not one this program knows";
    return false;
  }
  job.exactCutFallback = static_cast<ExactCutFallback>(fallback);
  return true;
}

// Reads one unit line and checks it against its place in the plan. The unit count comes from the
// head, since the units after this one have not been read yet.
bool ReadUnit(const Value& object, int expectedIndex, int unitCount, PlanUnit& unit,
              std::string& why) {
  Fields f(object);
  std::string kind;
  int schema = 0;
  f.Get("kind", kind);
  f.Get("schema", schema);
  // Kind and schema are settled before the other fields, so a unit of another schema is reported
  // as that and not as lacking some field.
  if (!f.Ok() || kind != "unit") {
    why = "a unit line was expected";
    return false;
  }
  if (schema != kPlanSchema) {
    why = "a unit of schema " + std::to_string(schema) + "; this program reads schema " +
          std::to_string(kPlanSchema);
    return false;
  }
  std::string step;
  f.Get("index", unit.index);
  f.Get("output", unit.output);
  f.Get("startFrame", unit.startFrame);
  f.Get("endFrame", unit.endFrame);
  f.Get("startUs", unit.startUs);
  f.Get("endUs", unit.endUs);
  f.Get("heldStartUs", unit.heldStartUs);
  f.Get("heldEndUs", unit.heldEndUs);
  f.Get("pictures", unit.pictures);
  f.Get("soundUs", unit.soundUs);
  f.Get("argv", unit.argv);
  f.Get("dependsOn", unit.dependsOn);
  f.Get("step", step);
  f.Get("clip", unit.clip);
  f.Get("sizeLimitMB", unit.sizeLimitMB);
  if (!f.Ok()) {
    why = "the unit lacks \"" + f.Missing() + "\" or it is damaged";
    return false;
  }
  // Units must come in order and without gaps. A unit's index is then also its position in
  // plan.units, which is how other units refer to it.
  if (unit.index != expectedIndex) {
    why = "unit " + std::to_string(unit.index) + " where unit " + std::to_string(expectedIndex) +
          " belongs";
    return false;
  }
  if (step != "clip" && step != "disc") {
    why = "a unit's step is \"clip\" or \"disc\", not \"" + step + "\"";
    return false;
  }
  unit.step = step == "clip" ? PlanStep::kClip : PlanStep::kDiscImage;
  // For a disc image, clip is a unit's index and must lie within the plan. For a clip it is the
  // request's clip number, which can pass the unit count when a key-frame copy leaves clips out,
  // so it is not checked.
  if (unit.step == PlanStep::kDiscImage &&
      (unit.clip < 0 || unit.clip >= unitCount || unit.clip == unit.index)) {
    why = "the disc image's clip is no unit of the plan";
    return false;
  }
  // The bound is the announced count, not the units read so far, so a unit may name one that comes
  // later in the text.
  for (int before : unit.dependsOn) {
    if (before < 0 || before >= unitCount || before == unit.index) {
      why = "the unit depends on a unit the plan does not hold";
      return false;
    }
  }
  return true;
}

}  // namespace

// Writes one JSON object to a line: the head with the job, then the units in order. Every line,
// the last included, ends in a line break, and ReadPlan refuses a text without it.
std::string WritePlan(const Plan& plan) {
  std::string text = ObjectText()
                         .Add("schema", kPlanSchema)
                         .Add("kind", std::string("plan"))
                         .Add("units", static_cast<int>(plan.units.size()))
                         .Add("source", plan.job.sourcePath)
                         .Add("sourceBytes", plan.source.bytes)
                         .Add("sourceModifiedNs", plan.source.modifiedNs)
                         .Raw("job", JobText(plan))
                         .Text() +
                     "\n";
  for (const PlanUnit& unit : plan.units) {
    text += ObjectText()
                .Add("schema", kPlanSchema)
                .Add("kind", std::string("unit"))
                .Add("index", unit.index)
                .Add("output", unit.output)
                .Add("startFrame", unit.startFrame)
                .Add("endFrame", unit.endFrame)
                .Add("startUs", unit.startUs)
                .Add("endUs", unit.endUs)
                .Add("heldStartUs", unit.heldStartUs)
                .Add("heldEndUs", unit.heldEndUs)
                .Add("pictures", unit.pictures)
                .Add("soundUs", unit.soundUs)
                .Raw("argv", List(unit.argv))
                .Raw("dependsOn", List(unit.dependsOn))
                .Add("step", std::string(unit.step == PlanStep::kClip ? "clip" : "disc"))
                .Add("clip", unit.clip)
                .Add("sizeLimitMB", unit.sizeLimitMB)
                .Text() +
            "\n";
  }
  return text;
}

// Reads what WritePlan wrote, line by line, and stops at the first fault with its line number in
// error. The plan is emptied first and filled on the way, so after false it may hold a part of the
// plan and must not be used.
bool ReadPlan(const std::string& text, Plan& plan, std::string& error) {
  plan = Plan{};
  std::size_t at = 0;
  int lineNumber = 0;
  int unitCount = -1;
  // Gives back false so that a caller can report and return in one statement. It sees lineNumber
  // by reference and so names the line being read at that moment.
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (at < text.size()) {
    ++lineNumber;
    const std::size_t end = text.find('\n', at);
    // A last line without its line break is refused even if its JSON is complete, as the text may
    // have been cut off there.
    if (end == std::string::npos) return fail("the plan is cut short (its last line has no end)");
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    std::optional<Value> value = Parser(line).Whole();
    if (!value || value->kind != Value::kObject) {
      return fail(lineNumber == 1 ? "not a plan (no JSON object)" : "a damaged line");
    }
    if (lineNumber == 1) {
      Fields f(*value);
      std::string kind;
      int schema = 0;
      f.Get("kind", kind);
      // The kind is tested before the schema, so some other JSON file is called no plan rather
      // than a plan of the wrong schema.
      if (!f.Ok() || kind != "plan") return fail("not a plan (the first line is no plan's head)");
      f.Get("schema", schema);
      if (!f.Ok() || schema != kPlanSchema) {
        return fail("a plan of schema " + std::to_string(schema) + "; this program reads schema " +
                    std::to_string(kPlanSchema));
      }
      f.Get("units", unitCount);
      f.Get("source", plan.job.sourcePath);
      f.Get("sourceBytes", plan.source.bytes);
      f.Get("sourceModifiedNs", plan.source.modifiedNs);
      const Value* job = f.Object("job");
      // Ok also covers the "job" member, so the pointer is not null when ReadJob follows it below.
      if (!f.Ok() || unitCount < 0) {
        return fail("the plan's head lacks \"" + f.Missing() + "\" or it is damaged");
      }
      std::string why;
      if (!ReadJob(*job, plan, why)) return fail(why);
      continue;
    }
    // Tested before the unit is read, so a surplus line is reported as such whatever it holds.
    if (static_cast<int>(plan.units.size()) >= unitCount) {
      return fail("more units than the plan's head announces (" + std::to_string(unitCount) + ")");
    }
    PlanUnit unit;
    std::string why;
    // The number of units read so far is the index this one must have.
    if (!ReadUnit(*value, static_cast<int>(plan.units.size()), unitCount, unit, why)) {
      return fail(why);
    }
    plan.units.push_back(std::move(unit));
  }
  if (lineNumber == 0) {
    lineNumber = 1;
    return fail("not a plan (the file is empty)");
  }
  if (static_cast<int>(plan.units.size()) != unitCount) {
    ++lineNumber;
    return fail("the plan is cut short: " + std::to_string(plan.units.size()) + " of " +
                std::to_string(unitCount) + " units");
  }
  return true;
}

}  // namespace quillet
