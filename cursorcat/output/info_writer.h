// The writers of --info's facts: "label: value" lines a person reads,
// nested ones indented and each item of a list on a line of its own, or
// one JSON object.
#ifndef VRIX_INFO_WRITER_H
#define VRIX_INFO_WRITER_H

#include <stdint.h>

#include <memory>
#include <string>

namespace cursorcat {

// A fact's value as each writer shows it: the words a person reads, and a
// JSON value (a number, a string, true, false or null). A fact may be one
// writer's only: a value a person reads in one line can be two keys of
// JSON, a number and its name.
struct InfoValue {
  std::string text;
  std::string json;
  bool in_text = true;
  bool in_json = true;
};

// UTF-8 text, a JSON string.
InfoValue Text(const std::string &text);
// A whole number, in both.
InfoValue Number(int64_t n);
// "yes" or "no"; true or false.
InfoValue Flag(bool yes);
// A fact that does not exist: left out of the text, null in JSON.
InfoValue None();
// The value in JSON only.
InfoValue JsonOnly(InfoValue value);
// The value in JSON, in the text as words of their own.
InfoValue Worded(InfoValue json, const std::string &text);

// Takes facts, groups and lists of items, and gives the whole text.
class InfoWriter {
 public:
  virtual ~InfoWriter() = default;
  // A fact: label as people read it, key as JSON names it. A group or a
  // list that does not exist is a fact of None().
  virtual void Fact(const std::string &label, const char *key, const InfoValue &value) = 0;
  // Opens a group of facts (list: a list of items) under label and key.
  virtual void Begin(const std::string &label, const char *key, bool list) = 0;
  // Opens an item of a list: an object in JSON, a line in text.
  virtual void BeginItem() = 0;
  // Closes the innermost item or group.
  virtual void End() = 0;
  // The whole text.
  virtual std::string Finish() = 0;
};

// The writer of text lines, or of one JSON object.
std::unique_ptr<InfoWriter> MakeInfoWriter(bool json);

}  // namespace cursorcat

#endif
