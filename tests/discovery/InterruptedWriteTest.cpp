// A launcher killed at any value write of a click or an import, on a registry that stores a
// write's values one by one (as Wine's does, having no transactions): the next start finishes
// the write, so the client's key is wholly one edition's and every edition key wholly one
// installation's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientValues.h"
#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/Activation.h"
#include "editions/EditionFixture.h"
#include "editions/EditionKey.h"
#include "editions/WriteRecord.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

namespace {

struct Killed {};

// A registry whose process dies at its k-th value write: that write and every one after it never
// happen. It has no whole write of its own, so a write's values are stored one at a time.
class DyingHive : public RegistryHive {
 public:
  DyingHive(RegistryHive& inner, int killAt) : inner_(inner), killAt_(killAt) {}

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override {
    std::unique_ptr<RegistryKey> key = inner_.OpenKey(root, path, create);
    return key ? std::make_unique<Key>(std::move(key), *this) : nullptr;
  }
  bool Reached() const { return writes_ >= killAt_; }

 private:
  class Key : public RegistryKey {
   public:
    Key(std::unique_ptr<RegistryKey> inner, DyingHive& hive)
        : inner_(std::move(inner)), hive_(hive) {}
    std::optional<RegistryValue> QueryValue(std::string_view name) const override {
      return inner_->QueryValue(name);
    }
    bool SetValue(std::string_view name, const RegistryValue& value) override {
      if (++hive_.writes_ == hive_.killAt_)
        throw Killed{};
      return inner_->SetValue(name, value);
    }

   private:
    std::unique_ptr<RegistryKey> inner_;
    DyingHive& hive_;
  };

  RegistryHive& inner_;
  int killAt_;
  int writes_ = 0;
};

// An installation: its folder and a tag that its addresses carry.
struct Installation {
  Edition edition;
  std::string folder;
  std::string tag;
};

std::string Address(const Installation& file, std::string_view name) {
  return "http://" + std::string(name) + "." + file.tag + ".invalid/";
}

std::string IniOf(const Installation& file) {
  return "[KelLauncher]\r\nIp=" + std::string(ProfileOf(file.edition).brokerHost) +
         "\r\nUrl_Fetch=" + Address(file, "Url_Fetch") +
         "\r\nUrl_ForgotPwd=" + Address(file, "Url_ForgotPwd") +
         "\r\nUrl_Signup=" + Address(file, "Url_Signup") +
         "\r\n[Skarrow]\r\nUrl_Notice=" + Address(file, "Url_Notice") + "\r\n";
}

const Installation kLatino{Edition::Latino, "C:\\Juegos\\Latino\\", "lat"};
const Installation kLatinoMoved{Edition::Latino, "C:\\Otros\\Latino\\", "lat2"};
const Installation kInter{Edition::Internacional, "C:\\Juegos\\Inter\\", "int"};

class InterruptedWrite : public testing::Test, protected EditionFixture {
 protected:
  // The edition key as an import of `file` writes it, at `version`.
  void PutImported(const Installation& file, std::int32_t version) {
    PutEditionKey(file.edition, file.folder, version);
    for (const EditionKeyValue& value : EditionKeyValues) {
      if (value.source == KeyValueSource::File && value.iniKey != "Ip")
        hive.PutString(KeyOf(file.edition), value.name, Address(file, value.name));
    }
  }
  void PutClientOf(Edition edition) {
    for (const char* name : kClientValues)
      hive.PutValue(ActiveKeyPath, name, *hive.Value(KeyOf(edition), name));
  }

  std::vector<std::optional<RegistryValue>> Values(const std::string& key) const {
    std::vector<std::optional<RegistryValue>> values;
    for (const char* name : kClientValues)
      values.push_back(hive.Value(key, name));
    return values;
  }
  // Whether the client's key holds exactly one edition key's copied values.
  bool ClientWhollyOneEdition() const {
    for (const Edition edition : AllEditions) {
      if (Values(ActiveKeyPath) == Values(KeyOf(edition)))
        return true;
    }
    return false;
  }
  // Whether the edition's key is missing, or holds every value as an import of one of `files`
  // writes it.
  bool EditionKeyWholeOrMissing(Edition edition, const std::vector<Installation>& files) const {
    const std::string key = KeyOf(edition);
    if (!hive.KeyExists(key))
      return true;
    for (const Installation& file : files) {
      if (file.edition != edition)
        continue;
      bool whole = true;
      for (const EditionKeyValue& value : EditionKeyValues) {
        const std::optional<RegistryValue> held = hive.Value(key, value.name);
        std::optional<RegistryValue> expected;
        if (value.source == KeyValueSource::Folder)
          expected = TextData(file.folder);
        else if (value.source == KeyValueSource::File && value.iniKey != "Ip")
          expected = TextData(Address(file, value.name));
        whole = whole && held && held->type == value.type && (!expected || held == expected);
      }
      if (whole)
        return true;
    }
    return false;
  }
  bool RecordEmpty() const {
    const std::optional<RegistryValue> record = hive.Value(EditionsKeyPath, WriteRecordName);
    return !record || record->data.empty();
  }

  // Runs `step` on a registry that dies at each value write in turn, from the state `arrange`
  // makes, then starts again with `next` and checks the keys with `whole`; gives the number of
  // writes killed.
  int KillAtEachWrite(const std::function<void()>& arrange,
                      const std::function<void(RegistryHive&)>& step,
                      const std::function<void(RegistryHive&)>& next,
                      const std::function<void(int killedAt)>& whole) {
    int killed = 0;
    for (int k = 1;; ++k) {
      hive = MemoryHive();
      arrange();
      DyingHive dying(hive, k);
      bool died = false;
      try {
        step(dying);
      } catch (const Killed&) {
        died = true;
      }
      if (!died)
        break;
      ++killed;
      SCOPED_TRACE("killed at write " + std::to_string(k));
      next(hive);
      whole(k);
      EXPECT_TRUE(RecordEmpty());
      if (HasFailure())
        break;
    }
    return killed;
  }

  MemoryFileSystem drive;
  FileProfileReader profiles{drive};
};

TEST_F(InterruptedWrite, AClickKilledAtAnyWriteLeavesTheClientKeyWhollyOneEditionAtTheNextStart) {
  drive.AddFile(kLatino.folder + "KelLauncher.INI", IniOf(kLatino));
  drive.AddFile(kInter.folder + "KelLauncher.INI", IniOf(kInter));
  const int killed = KillAtEachWrite(
      [&] {
        PutImported(kLatino, 432);
        PutImported(kInter, 400);
        PutClientOf(Edition::Latino);
        hive.PutString(ActiveKeyPath, "Url_Signup", "client's own");
      },
      [](RegistryHive& registry) { ActivateEdition(registry, Edition::Internacional); },
      [&](RegistryHive& registry) { RecordedDetection(registry, drive, profiles).Run(); },
      [&](int killedAt) {
        EXPECT_TRUE(ClientWhollyOneEdition());
        EXPECT_EQ(hive.Value(ActiveKeyPath, "Url_Signup"), TextData("client's own"));
        // Once recorded, the switch is the one clicked; no version was raised from a mix.
        const Edition finished = killedAt == 1 ? Edition::Latino : Edition::Internacional;
        EXPECT_EQ(Values(ActiveKeyPath), Values(KeyOf(finished)));
        EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), 432);
        EXPECT_EQ(VersionOf(KeyOf(Edition::Internacional)), 400);
      });
  // The record, each of the seven values, the record emptied.
  EXPECT_EQ(killed, static_cast<int>(kClientValues.size()) + 2);
}

TEST_F(InterruptedWrite, ImportsKilledAtAnyWriteLeaveEveryEditionKeyWholeAtTheNextStart) {
  struct Case {
    const char* what;
    std::vector<Installation> keys;  // recorded before, each at its edition's version
    std::vector<Installation> files;
    bool searchAgain;
    int writes;  // of the run, each killed in turn
  };
  const int import = static_cast<int>(EditionKeyValues.size()) + 2;
  const Case cases[] = {
      {"a first run importing both editions", {}, {kLatino, kInter}, false, 2 * import},
      {"a search again after the installation's addresses changed",
       {kLatino, kInter},
       {kLatinoMoved, kInter},
       true,
       2 * import},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    for (const Installation& file : c.files)
      files.AddFile(file.folder + "KelLauncher.INI", IniOf(file));
    FileProfileReader reader{files};
    std::vector<Installation> sources = c.keys;
    sources.insert(sources.end(), c.files.begin(), c.files.end());
    const int killed = KillAtEachWrite(
        [&] {
          for (const Installation& key : c.keys)
            PutImported(key, ProfileOf(key.edition).versionAtDetection);
        },
        [&](RegistryHive& registry) {
          RecordedDetection detection(registry, files, reader);
          detection.searchAgain = c.searchAgain;
          detection.Run();
        },
        [&](RegistryHive& registry) { RecordedDetection(registry, files, reader).Run(); },
        [&](int) {
          for (const Edition edition : AllEditions)
            EXPECT_TRUE(EditionKeyWholeOrMissing(edition, sources))
                << ProfileOf(edition).subkeyName;
        });
    EXPECT_EQ(killed, c.writes);
  }
}

}  // namespace
