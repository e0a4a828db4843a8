// A lock on the data folder held by another program: a write waits a bounded time, keeps
// calling the window's "keep answering" hook meanwhile, then is refused with nothing written and
// standard error naming the file and the holder. Reads do not wait.
#include <gtest/gtest.h>

#include <string>

#include "editions/Activation.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"
#include "platform/posix/LockHolder.h"
#include "platform/posix/RegFileFixture.h"

namespace {

using namespace std::string_literals;

using RegFileLockWait = RegFileFixture;

// The error box of a write refused while `holder` kept the lock.
std::string BusyBox(const LockHolder& holder) {
  return "The game's settings are in use by another program, " + holder.Described() +
         ", so nothing was changed. Close that program or wait until it has finished, then try "
         "again.";
}

TEST_F(RegFileLockWait, AClickWhileAnotherProgramHoldsTheLockIsRefusedAndWritesNothing) {
  {
    auto hive = FreshHive();
    TRegistry registry(*hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.WriteValues(EditionsKeyPath + "\\Latino", true,
                         {{"Location", TextData("C:\\Latino\\")}, {"Version", IntegerData(427)}});
    registry.WriteValues(ActiveKeyPath, true,
                         {{"Location", TextData("C:\\Antes\\")}, {"Version", IntegerData(400)}});
  }
  const std::string before = FileText();
  const LockHolder holder(folder.Path());
  ASSERT_TRUE(holder.Held()) << "the other process did not get the lock within 10 s";

  auto hive = FreshHive();
  int answered = 0;
  hive->SetWait({[&answered] { ++answered; }, std::chrono::milliseconds(300)});
  // Reads go on while the lock is held.
  EXPECT_EQ(Get(*hive, ActiveKeyPath, "Location"), (RegistryValue{RegType::Sz, "C:\\Antes\\\0"s}));

  testing::internal::CaptureStderr();
  std::string failure;
  try {
    ActivateEdition(*hive, Edition::Latino);
  } catch (const ERegistryException& error) {
    failure = error.Message();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failure, BusyBox(holder));
  EXPECT_NE(said.find(File().string() + " is in use by another program, process " +
                      std::to_string(holder.Pid())),
            std::string::npos)
      << said;
  EXPECT_GE(answered, 1);
  EXPECT_EQ(FileText(), before);
}

// The window's hook gives the wait up (the user closed the window): the writer hears of it,
// nothing is written, and the launcher holds nothing afterwards.
TEST_F(RegFileLockWait, AWaitGivenUpByItsHookWritesNothingAndHoldsNothing) {
  {
    auto hive = FreshHive();
    TRegistry registry(*hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.WriteValues(ActiveKeyPath, true, {{"Location", TextData("C:\\Antes\\")}});
  }
  const std::string before = FileText();
  auto hive = FreshHive();
  {
    const LockHolder holder(folder.Path());
    ASSERT_TRUE(holder.Held()) << "the other process did not get the lock within 10 s";
    hive->SetWait({[] { throw EAbort(); }, std::chrono::seconds(30)});
    TRegistry registry(*hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_THROW(
        registry.WriteValues(ActiveKeyPath, true, {{"Location", TextData("C:\\Latino\\")}}),
        EAbort);
    EXPECT_EQ(FileText(), before);
  }
  // The other program is gone: the next write takes the lock at once.
  hive->SetWait({nullptr, std::chrono::milliseconds(300)});
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.WriteValues(ActiveKeyPath, true, {{"Location", TextData("C:\\Latino\\")}});
  EXPECT_EQ(Get(*hive, ActiveKeyPath, "Location"), (RegistryValue{RegType::Sz, "C:\\Latino\\\0"s}));
}

}  // namespace

namespace {

// The wait the program uses, unshortened: a write gives up after 5 s. The keep-answering hook
// runs at most every 50 ms, so a longer wait would call it more than 100 times.
TEST_F(RegFileLockWait, TheProgramsOwnWaitGivesUpAfterFiveSeconds) {
  const LockHolder holder(folder.Path());
  ASSERT_TRUE(holder.Held()) << "the other process did not get the lock within 10 s";
  auto hive = FreshHive();
  int answered = 0;
  hive->WhileWaiting([&answered] { ++answered; });
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);

  testing::internal::CaptureStderr();
  std::string failure;
  try {
    registry.WriteValues(ActiveKeyPath, true, {{"Version", IntegerData(427)}});
  } catch (const ERegistryBusy& error) {
    failure = error.Message();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failure, BusyBox(holder));
  EXPECT_NE(said.find("after 5 s)"), std::string::npos) << said;
  EXPECT_GE(answered, 1);
  EXPECT_LE(answered, 101);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
