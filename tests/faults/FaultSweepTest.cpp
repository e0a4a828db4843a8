// Every detection scenario, and a click on a choice, run again and again while one kind of
// operation fails at its first, second, third... occurrence, until a run no longer reaches the
// failure. After every run the program still runs (or has started the client), the failure was
// shown in the error box where the program reports it and nowhere else, the client's key holds
// what it held or the whole chosen edition, no edition key mixes two installations, and nothing
// was left open.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ClientValues.h"
#include "editions/WriteRecord.h"
#include "faults/FaultyFileSystem.h"
#include "faults/FaultyHive.h"
#include "faults/FaultyProfileReader.h"
#include "ui/UiFixture.h"

namespace {

enum class FaultKind { Registry, Listing, FileRead, IniRead };

const char* NameOf(FaultKind kind) {
  switch (kind) {
    case FaultKind::Registry:
      return "registry";
    case FaultKind::Listing:
      return "listing";
    case FaultKind::FileRead:
      return "file read";
    case FaultKind::IniRead:
      return "INI read";
  }
  return "";
}

// One installation of an edition: its folder and a tag that makes its file's addresses its own.
struct Installation {
  Edition edition;
  std::string folder;
  std::string tag;
};

const Installation kLatino{Edition::Latino, "C:\\Juegos\\Skarrow Latino\\", "lat"};
const Installation kLatinoCopy{Edition::Latino, "C:\\Otros\\Latino 2\\", "lat2"};
const Installation kInter{Edition::Internacional, "C:\\Juegos\\Skarrow Inter\\", "int"};

// The values an import of `file` writes that tell one installation from another.
constexpr std::array<const char*, 5> kFileValues{"Location", "Url_Fetch", "Url_Notice",
                                                 "Url_ForgotPwd", "Url_Signup"};
std::string FileValue(const Installation& file, std::string_view name) {
  if (name == "Location")
    return file.folder;
  return "http://" + std::string(name) + "." + file.tag + ".invalid/";
}

struct Scenario {
  const char* name;
  std::vector<Installation> files;  // KelLauncher.INI files on the drive
  std::vector<Installation> keys;   // edition keys present at the start, made from these
  Installation active;              // the edition whose values the client's key holds
  std::int32_t activeVersion;
  std::optional<Edition> click;     // the choice clicked after detection, if any
  std::vector<std::string> writes;  // what a run without faults writes, in order
};

void PrintTo(const Scenario& s, std::ostream* out) {
  *out << s.name;
}

// The writes of an import, and of a click, in the order they are made.
// Each is recorded in the launcher's key before its first value and the record emptied after.
const std::string kRecordWrite = "SkarWC\\" + std::string(WriteRecordName);
std::vector<std::string> ImportWrites(const char* subkey) {
  std::vector<std::string> writes{kRecordWrite};
  for (const char* name : kEditionValues)
    writes.push_back(std::string("SkarWC\\") + subkey + "\\" + name);
  writes.push_back(kRecordWrite);
  return writes;
}
std::vector<std::string> ClickWrites() {
  std::vector<std::string> writes{kRecordWrite};
  for (const char* name : kClientValues)
    writes.push_back(std::string("SkarrowWC\\") + name);
  writes.push_back(kRecordWrite);
  return writes;
}
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One run of the program on a machine whose backends fail as planned.
class SweepRun : public UiTest {
 public:
  SweepRun(const Scenario& scenario, FaultKind kind, int k) : scenario_(scenario) {
    PlanOf(kind).FailAt(k);
    files.AddFolder("C:\\Windows\\System32\\drivers");
    files.AddFile("C:\\Otros\\leeme.txt", "nada");
    for (const Installation& file : scenario.files)
      files.AddFile(file.folder + "KelLauncher.INI", IniText(file));
    for (const Installation& key : scenario.keys)
      PutImported(EditionKeys::KeyOf(key.edition), key);
    for (const char* name : kClientValues) {
      if (std::string_view(name) != "Version")
        keys.hive.PutString(ActiveKeyPath, name, ImportedValue(scenario.active, name));
    }
    keys.hive.PutInteger(ActiveKeyPath, "Version", scenario.activeVersion);
  }
  void TestBody() override {}

  FaultPlan& PlanOf(FaultKind kind) {
    switch (kind) {
      case FaultKind::Registry:
        return registryPlan;
      case FaultKind::Listing:
        return listingPlan;
      case FaultKind::FileRead:
        return readPlan;
      case FaultKind::IniRead:
        break;
    }
    return iniPlan;
  }

  // Start-up as the program does it, on the failing machine, then the click.
  void Run() {
    clientBefore_ = ClientValues();
    if (scenario_.click) {
      Then([this] {
        TLabel* choice =
            *scenario_.click == Edition::Latino ? Launcher->SKLatino : Launcher->SKInter;
        if (choice->Visible())
          Click(Launcher, choice);
      });
    }
    app = std::make_unique<TApplication>(host, fonts);
    app->SetTitle("Duarelle");
    Launcher = app->CreateForm<TLauncher>(faulty);
    About = app->CreateForm<TAbout>();
    app->Run();
  }

  // Checks what a run left; `kind` is the kind of operation that was failing.
  void Check(FaultKind kind) {
    const FaultPlan& plan = PlanOf(kind);
    SCOPED_TRACE(std::string(NameOf(kind)) + " fault at operation " + std::to_string(plan.Count()) +
                 ": " + plan.Failed());
    EXPECT_EQ(faultyHive.OpenKeys(), 0);
    EXPECT_EQ(faultyFiles.OpenListings(), 0);
    EXPECT_EQ(faultyFiles.OpenFiles(), 0);

    std::vector<std::string> stops;
    for (const RecordedMessageBox& box : host.MessageBoxes()) {
      if (box.icon == HostMessageIcon::Stop)
        stops.push_back(box.text);
    }
    const std::string& failed = plan.Failed();
    if (kind == FaultKind::Registry && failed.rfind("write ", 0) == 0) {
      // A record that cannot be stored fails the write it records on its first value.
      std::string name = failed.substr(failed.rfind('\\') + 1);
      if (name == WriteRecordName)
        name = "Location";
      EXPECT_EQ(stops, std::vector<std::string>{"Failed to set data for '" + name + "'"});
    } else if (kind == FaultKind::Registry && failed.rfind("create ", 0) == 0) {
      EXPECT_EQ(stops, std::vector<std::string>{"Failed to set data for 'Location'"});
    } else if (kind == FaultKind::Registry) {
      EXPECT_LE(stops.size(), 1u);  // an open whose result is not looked at may fail later
    } else {
      // These failures are silent. A file that was not found may still leave the client's
      // edition without a key, whose version then cannot be raised, as without that file.
      const std::optional<Edition> named = EditionByBuddyHost(ClientText("BuddyIP"));
      const bool namedKeyMissing = named && !keys.hive.KeyExists(EditionKeys::KeyOf(*named));
      if (!(namedKeyMissing &&
            stops == std::vector<std::string>{"Failed to get data for 'Version'"})) {
        EXPECT_TRUE(stops.empty()) << stops.front();
      }
    }

    // Running, unless the client was started.
    const bool started = !programs.Started().empty();
    EXPECT_LE(programs.Started().size(), 1u);
    EXPECT_EQ(app->Terminated(), started);

    const std::vector<std::optional<RegistryValue>> client = ClientValues();
    if (client != clientBefore_) {
      ASSERT_TRUE(scenario_.click);
      EXPECT_EQ(client, EditionValues(*scenario_.click)) << "the client's key is a mix";
    }
    if (started) {
      EXPECT_EQ(client, EditionValues(*scenario_.click));
      const std::string folder = ClientText("Location");
      EXPECT_TRUE(!folder.empty() &&
                  std::string(programs.Started().front()).find(folder + "KelLauncher.exe") !=
                      std::string::npos)
          << "started " << programs.Started().front();
    }

    for (const Edition edition : AllEditions)
      EXPECT_TRUE(FromOneInstallation(edition)) << EditionKeys::KeyOf(edition);
  }

  FaultPlan registryPlan, listingPlan, readPlan, iniPlan;
  FaultyHive faultyHive{keys.hive, registryPlan};
  FaultyFileSystem faultyFiles{files, listingPlan, readPlan};
  FileProfileReader fileProfiles{faultyFiles};
  FaultyProfileReader faultyProfiles{fileProfiles, iniPlan};
  Machine faulty{faultyHive, faultyFiles, faultyProfiles, programs, host, fonts};

 private:
  static std::string IniText(const Installation& file) {
    return "[KelLauncher]\r\nIp=" + std::string(ProfileOf(file.edition).brokerHost) +
           "\r\nUrl_Fetch=" + FileValue(file, "Url_Fetch") +
           "\r\nUrl_ForgotPwd=" + FileValue(file, "Url_ForgotPwd") +
           "\r\nUrl_Signup=" + FileValue(file, "Url_Signup") +
           "\r\n\r\n[Skarrow]\r\nUrl_Notice=" + FileValue(file, "Url_Notice") + "\r\n";
  }

  static std::string ImportedValue(const Installation& file, std::string_view name) {
    const EditionProfile& profile = ProfileOf(file.edition);
    if (name == "IP")
      return std::string(profile.brokerHost);
    if (name == "BuddyIP")
      return std::string(profile.buddyHost);
    return FileValue(file, name);
  }

  // An edition key as the import of `file` writes it.
  void PutImported(const std::string& key, const Installation& file) {
    for (const char* name : kFileValues)
      keys.hive.PutString(key, name, ImportedValue(file, name));
    keys.hive.PutString(key, "IP", ImportedValue(file, "IP"));
    keys.hive.PutString(key, "BuddyIP", ImportedValue(file, "BuddyIP"));
    keys.hive.PutInteger(key, "Version", ProfileOf(file.edition).versionAtDetection);
  }

  std::vector<std::optional<RegistryValue>> ValuesOf(const std::string& key) const {
    std::vector<std::optional<RegistryValue>> values;
    for (const char* name : kClientValues)
      values.push_back(keys.hive.Value(key, name));
    return values;
  }
  std::vector<std::optional<RegistryValue>> ClientValues() const { return ValuesOf(ActiveKeyPath); }
  std::string ClientText(std::string_view name) const {
    const auto value = keys.hive.Value(ActiveKeyPath, name);
    return value ? value->data.substr(0, value->data.find('\0')) : "";
  }
  std::vector<std::optional<RegistryValue>> EditionValues(Edition edition) const {
    return ValuesOf(EditionKeys::KeyOf(edition));
  }

  // Every value of the edition key that tells installations apart is that of one installation
  // of the edition (or the profile's default, where the file's value could not be read).
  bool FromOneInstallation(Edition edition) const {
    const std::string key = EditionKeys::KeyOf(edition);
    const EditionProfile& profile = ProfileOf(edition);
    const std::array<std::string_view, 5> defaults{
        "", profile.defaultUrlFetch, profile.defaultUrlNotice, profile.defaultUrlForgotPwd,
        profile.defaultUrlSignup};
    std::vector<Installation> sources = scenario_.keys;
    sources.insert(sources.end(), scenario_.files.begin(), scenario_.files.end());
    for (const Installation& file : sources) {
      if (file.edition != edition)
        continue;
      bool all = true;
      for (std::size_t i = 0; i < kFileValues.size() && all; ++i) {
        const auto value = keys.hive.Value(key, kFileValues[i]);
        if (!value)
          continue;
        const std::string text = value->data.substr(0, value->data.find('\0'));
        all = text == FileValue(file, kFileValues[i]) || (i > 0 && text == defaults[i]);
      }
      if (all)
        return true;
    }
    return !keys.hive.KeyExists(key) || keys.hive.ValueNames(key).empty();
  }

  const Scenario& scenario_;
  std::vector<std::optional<RegistryValue>> clientBefore_;
};

// A write as the sweep names it, below "Software\Kelvora\".
std::string ShortWrite(const std::string& failed) {
  const std::string prefix = "write Software\\Kelvora\\";
  return failed.rfind(prefix, 0) == 0 ? failed.substr(prefix.size()) : failed;
}

// Faults injected by this process's sweeps, per kind.
std::array<int, 4> faultsInjected{};

class FaultSweep : public ::testing::TestWithParam<Scenario> {
 protected:
  // Runs the scenario with the k-th operation of `kind` failing, for k = 1, 2, ... until a run
  // completes without reaching it; gives the operations so failed, in order.
  static std::vector<std::string> Sweep(FaultKind kind) {
    std::vector<std::string> failed;
    for (int k = 1;; ++k) {
      SweepRun run(GetParam(), kind, k);
      run.Run();
      if (!run.PlanOf(kind).Reached())
        break;
      ++faultsInjected[static_cast<std::size_t>(kind)];
      failed.push_back(run.PlanOf(kind).Failed());
      run.Check(kind);
      if (::testing::Test::HasFatalFailure() || k > 2000)
        break;
    }
    return failed;
  }
};

TEST_P(FaultSweep, RegistryFailures) {
  std::vector<std::string> writes;
  for (const std::string& failed : Sweep(FaultKind::Registry)) {
    if (failed.rfind("write ", 0) == 0)
      writes.push_back(ShortWrite(failed));
  }
  // Each write was failed once, so this is the order of the writes of a run without faults.
  EXPECT_EQ(writes, GetParam().writes);
}

// Only a run that searches the drive lists folders or reads files.
bool Searches(const Scenario& scenario) {
  return scenario.keys.size() < AllEditions.size();
}

TEST_P(FaultSweep, ListingFailures) {
  EXPECT_EQ(Sweep(FaultKind::Listing).empty(), !Searches(GetParam()));
}

TEST_P(FaultSweep, FileReadFailures) {
  EXPECT_EQ(Sweep(FaultKind::FileRead).empty(), !Searches(GetParam()) || GetParam().files.empty());
}

TEST_P(FaultSweep, IniReadFailures) {
  EXPECT_EQ(Sweep(FaultKind::IniRead).empty(), !Searches(GetParam()) || GetParam().files.empty());
}

const Scenario kScenarios[] = {
    {"BothKeysPresent",
     {kLatino, kInter},
     {kLatino, kInter},
     kLatino,
     431,
     std::nullopt,
     {"SkarWC\\Latino\\Version"}},
    {"NeitherKeyFilesOfBoth",
     {kLatino, kInter},
     {},
     kLatino,
     427,
     std::nullopt,
     Joined({ImportWrites("Latino"), ImportWrites("Internacional")})},
    {"OnlyLatinoKeyFilesOfBoth",
     {kLatino, kInter},
     {kLatino},
     kLatino,
     427,
     std::nullopt,
     ImportWrites("Internacional")},
    {"OnlyLatinoKeyInterFileOnly",
     {kInter},
     {kLatino},
     kLatino,
     427,
     std::nullopt,
     ImportWrites("Internacional")},
    {"OneFileAndAnOlderKeyVersion",
     {kLatino},
     {},
     kLatino,
     431,
     std::nullopt,
     Joined({ImportWrites("Latino"), {"SkarWC\\Latino\\Version"}})},
    {"TwoInstallationsOfOneEdition",
     {kLatino, kLatinoCopy},
     {},
     kLatino,
     427,
     std::nullopt,
     Joined({ImportWrites("Latino"), ImportWrites("Latino")})},
    {"NothingFound", {}, {}, kLatino, 427, std::nullopt, {}},
    // The client names the edition imported second: its version is looked at once it is.
    {"ClientsEditionImportedSecond",
     {kLatino, kInter},
     {},
     kInter,
     400,
     std::nullopt,
     Joined({ImportWrites("Latino"), ImportWrites("Internacional")})},
    {"ClickWithBothKeys",
     {kLatino, kInter},
     {kLatino, kInter},
     kLatino,
     427,
     Edition::Internacional,
     ClickWrites()},
    {"ClickAfterImport",
     {kLatino, kInter},
     {},
     kLatino,
     427,
     Edition::Latino,
     Joined({ImportWrites("Latino"), ImportWrites("Internacional"), ClickWrites()})},
};

INSTANTIATE_TEST_SUITE_P(Machine, FaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return std::string(param.param.name); });

// The figure for the record: how many faults the sweeps of this process injected.
class FaultCount : public ::testing::Environment {
 public:
  void TearDown() override {
    int total = 0;
    for (const FaultKind kind :
         {FaultKind::Registry, FaultKind::Listing, FaultKind::FileRead, FaultKind::IniRead}) {
      const int count = faultsInjected[static_cast<std::size_t>(kind)];
      std::cout << NameOf(kind) << " faults injected: " << count << "\n";
      total += count;
    }
    std::cout << "faults injected: " << total << "\n";
  }
};
const auto* const kCount = ::testing::AddGlobalTestEnvironment(new FaultCount);

}  // namespace
