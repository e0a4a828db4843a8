#pragma once

#include <string>
#include <string_view>

#include "faults/FaultPlan.h"
#include "platform/ProfileReader.h"

// A profile reader that counts the INI reads and fails the one its plan names, as a file that
// cannot be read: the section has no keys, the value is the default.
class FaultyProfileReader : public ProfileReader {
 public:
  FaultyProfileReader(ProfileReader& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  bool SectionHasKeys(std::string_view file, std::string_view section) override {
    if (plan_.Fails("section " + std::string(section)))
      return false;
    return inner_.SectionHasKeys(file, section);
  }
  std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view defaultValue) override {
    if (plan_.Fails("read " + std::string(key))) {
      // What the reader gives for a file it cannot read.
      return inner_.ReadString("", section, key, defaultValue);
    }
    return inner_.ReadString(file, section, key, defaultValue);
  }

 private:
  ProfileReader& inner_;
  FaultPlan& plan_;
};
