// A click while another program holds the registry file's lock: the launcher waits a few
// seconds at most, calling its keep-answering hook meanwhile, then shows the registry's error
// box and stays open; nothing is written and nothing is started.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editions/EditionKey.h"
#include "platform/api/Registry.h"
#include "platform/posix/LockHolder.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/TempFolder.h"
#include "ui/UiFixture.h"

namespace {

std::string TextOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LockedRegistryClick : public UiTest {};

TEST_F(LockedRegistryClick, ShowsTheRegistrysErrorBoxAndWritesNothing) {
  const TempFolder folder;
  const std::filesystem::path file = folder.Path() / "registry.reg";
  RegFileHive registry(file);
  {
    // Both editions recorded and the client on Latino at its version: the start only reads.
    TRegistry setup(registry);
    setup.SetRootKey(HKEY_LOCAL_MACHINE);
    for (const Edition edition : AllEditions) {
      const EditionProfile& profile = ProfileOf(edition);
      std::vector<NamedValue> values;
      for (const EditionKeyValue& value : EditionKeyValues) {
        const std::string name(value.name);
        if (value.type != RegType::Sz)
          values.push_back({name, ProfileValue(value, profile)});
        else if (value.source == KeyValueSource::Folder)
          values.push_back({name, TextData("C:\\" + std::string(profile.subkeyName) + "\\")});
        else
          values.push_back(
              {name, TextData(name == "BuddyIP" ? std::string(profile.buddyHost)
                                                : std::string(profile.subkeyName) + " " + name)});
      }
      setup.WriteValues(EditionsKeyPath + EditionSuffix(edition), true, values);
    }
    setup.WriteValues(ActiveKeyPath, true,
                      {{"BuddyIP", TextData(ProfileOf(Edition::Latino).buddyHost)},
                       {"Version", IntegerData(427)}});
  }
  const std::string before = TextOf(file);
  const LockHolder holder(folder.Path());
  ASSERT_TRUE(holder.Held()) << "the other process did not get the lock within 10 s";
  int answered = 0;
  registry.SetWait({[&answered] { ++answered; }, std::chrono::milliseconds(300)});

  Then([this] { Click(Launcher, Launcher->SKLatino); });
  testing::internal::CaptureStderr();
  app = std::make_unique<TApplication>(host, fonts);
  app->SetTitle("Duarelle");
  Machine onFile{registry, files, profiles, programs, host, fonts};
  Launcher = app->CreateForm<TLauncher>(onFile);
  About = app->CreateForm<TAbout>();
  app->Run();
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Duarelle|stop|The game's settings are in use by another program, " +
                         holder.Described() +
                         ", so nothing was changed. Close that program or wait until it has "
                         "finished, then try again."});
  EXPECT_FALSE(app->Terminated());
  EXPECT_TRUE(programs.Started().empty());
  EXPECT_GE(answered, 1);
  EXPECT_NE(said.find("is in use by another program"), std::string::npos) << said;
  EXPECT_EQ(TextOf(file), before);
}

}  // namespace
