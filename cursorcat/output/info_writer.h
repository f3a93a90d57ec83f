// The writers of --info's facts: "label: value" lines a person reads,
// nested ones indented and each item of a list on a line of its own, or
// one JSON object.
#ifndef VRIX_INFO_WRITER_H
#define VRIX_INFO_WRITER_H

#include <stdint.h>

#include <memory>
#include <string>

namespace cursorcat {

// Takes facts, groups and lists of items, and gives the whole text.
class InfoWriter {
 public:
  virtual ~InfoWriter() = default;
  // A fact: label as people read it, key as JSON names it; the value is
  // UTF-8 text, or a JSON number when number is set.
  virtual void Fact(const std::string &label, const char *key, const std::string &value,
                    bool number = false) = 0;
  void Fact(const std::string &label, const char *key, int64_t value) {
    Fact(label, key, std::to_string(value), true);
  }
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
