// The text and the JSON writer of --info's facts.
#include "info_writer.h"

#include <string.h>

#include <vector>

#include "formats.h"

namespace cursorcat {

InfoValue Text(const std::string &text) {
  InfoValue v{text, ""};
  AppendJsonString(&v.json, text.data(), text.size());
  return v;
}

InfoValue Number(int64_t n) { return {std::to_string(n), std::to_string(n)}; }

InfoValue Flag(bool yes) { return {yes ? "yes" : "no", yes ? "true" : "false"}; }

InfoValue None() {
  InfoValue v{"", "null"};
  v.in_text = false;
  return v;
}

InfoValue JsonOnly(InfoValue value) {
  value.in_text = false;
  return value;
}

InfoValue Worded(InfoValue json, const std::string &text) {
  json.text = text;
  json.in_text = true;
  return json;
}

namespace {

// "label: value" lines, groups indented under their label, a list's items
// a line each with their facts as "label value" after commas.
class TextInfoWriter : public InfoWriter {
 public:
  TextInfoWriter() { first_.push_back(true); }

  void Fact(const std::string &label, const char *, const InfoValue &value) override {
    if (!value.in_text) return;
    if (!item_) {
      out_ += Indent() + label + ": " + value.text + "\n";
      return;
    }
    out_ += first_.back() ? "" : ", ";
    first_.back() = false;
    out_ += label + " " + value.text;
  }
  void Begin(const std::string &label, const char *, bool) override {
    out_ += Indent() + label + ":\n";
    first_.push_back(true);
  }
  void BeginItem() override {
    out_ += Indent();
    item_ = true;
    first_.push_back(true);
  }
  void End() override {
    first_.pop_back();
    if (!item_) return;
    out_ += "\n";
    item_ = false;
  }
  std::string Finish() override { return out_; }

 private:
  std::string Indent() const { return std::string(2 * (first_.size() - 1), ' '); }

  bool item_ = false;        // within an item's line
  std::vector<bool> first_;  // no fact yet at each depth
  std::string out_;
};

// One JSON object on one line: groups are objects, lists arrays of them.
class JsonInfoWriter : public InfoWriter {
 public:
  JsonInfoWriter() { Open('{'); }

  void Fact(const std::string &, const char *key, const InfoValue &value) override {
    if (!value.in_json) return;
    Key(key);
    out_ += value.json;
  }
  void Begin(const std::string &, const char *key, bool list) override {
    Key(key);
    Open(list ? '[' : '{');
  }
  void BeginItem() override {
    Separate();
    Open('{');
  }
  void End() override {
    first_.pop_back();
    out_ += closers_.back();
    closers_.pop_back();
  }
  std::string Finish() override {
    End();
    return out_ + "\n";
  }

 private:
  void Open(char bracket) {
    out_ += bracket;
    closers_.push_back(bracket == '{' ? '}' : ']');
    first_.push_back(true);
  }
  // A comma before all but the first member at this depth.
  void Separate() {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void Key(const char *key) {
    Separate();
    AppendJsonString(&out_, key, strlen(key));
    out_ += ':';
  }

  std::vector<bool> first_;  // no member yet at each depth
  std::string closers_;
  std::string out_;
};

}  // namespace

std::unique_ptr<InfoWriter> MakeInfoWriter(bool json) {
  if (json) return std::make_unique<JsonInfoWriter>();
  return std::make_unique<TextInfoWriter>();
}

}  // namespace cursorcat
