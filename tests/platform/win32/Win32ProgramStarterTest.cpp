// Program start through CreateProcessA, checked by a probe program that reports how it was started.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/win32/ScratchFolder.h"
#include "platform/win32/Win32ProgramStarter.h"

namespace {

// Starts a copy of a probe program through Win32ProgramStarter and checks the report it writes
// about its own start. SetUp copies the probe and sets environment variables with the report's
// path and the names of two events, which must be done before the start. Tests that need the probe
// call Start and then Report, which lets it go on, waits for it and parses its lines. The last
// test instead checks the message of a start that fails.
std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // Keeps the closing backslash. With no backslash at all, npos plus one is 0 and the folder is
  // empty.
  return folder.substr(0, folder.rfind('\\') + 1);
}

// Windows paths ignore letter case, so the reported path may differ from the expected one in that
// alone.
bool SameTextPath(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// Hex digits without a prefix, so that a handle's value can travel to the probe as text.
std::string Hex(const void* handle) {
  std::ostringstream text;
  text << std::hex << reinterpret_cast<std::uintptr_t>(handle);
  return text.str();
}

// Owns one event handle; copying is barred because two owners would close it twice.
class Event {
 public:
  Event(const std::string& name, bool inheritable) {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, inheritable ? TRUE : FALSE};
    // The event is reset by hand and starts unset: once set it stays so, and Signalled, which
    // waits no time at all, can look at it without changing it. An empty name makes an event
    // without a name.
    handle_ = CreateEventA(&attributes, TRUE, FALSE, name.empty() ? nullptr : name.c_str());
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { CloseHandle(handle_); }
  HANDLE Handle() const { return handle_; }
  bool Signalled() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

 private:
  HANDLE handle_;
};

class Win32ProgramStarterTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = scratch.Path() + "dir with space\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    program = folder + "KelLauncher.exe";
    ASSERT_TRUE(
        CopyFileA((ModuleFolder() + "win32_start_probe.exe").c_str(), program.c_str(), TRUE));
    report = scratch.Path() + "report.txt";
    SetEnvironmentVariableA("DUARELLE_PROBE_REPORT", report.c_str());
    SetEnvironmentVariableA("DUARELLE_PROBE_GO", goName.c_str());
    SetEnvironmentVariableA("DUARELLE_PROBE_DONE", doneName.c_str());
  }

  // Lets the started probe go on, waits until it has reported and exited, and reads its report.
  std::map<std::string, std::string> Report() {
    // The go event must come before the wait, since the probe holds on until it is set.
    SetEvent(go.Handle());
    WaitForSingleObject(done.Handle(), INFINITE);
    std::map<std::string, std::string> fields;
    std::ifstream file(report);
    for (std::string line; std::getline(file, line);) {
      const std::size_t equals = line.find('=');
      // Only the first equals sign divides the line, so a value may hold more of them.
      if (equals != std::string::npos)
        fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // The done event comes before the probe's exit. Its program file cannot be deleted while it
    // runs, so the wait lets the scratch folder be removed. When the process is already gone there
    // may be nothing to open.
    if (HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(fields["pid"]))) {
      WaitForSingleObject(child, INFINITE);
      CloseHandle(child);
    }
    return fields;
  }

  ScratchFolder scratch{"start"};
  std::string folder, program, report;
  // Initialised in the order declared: the tag goes into the names, and the names into the events.
  // The process id keeps parallel runs from sharing events.
  const std::string tag = std::to_string(GetCurrentProcessId());
  const std::string goName = "DuarelleProbeGo" + tag, doneName = "DuarelleProbeDone" + tag;
  Event go{goName, false}, done{doneName, false};
  Win32ProgramStarter starter;
};

TEST_F(Win32ProgramStarterTest, StartsTheQuotedPathInItsFolderInANormalWindowWithoutWaiting) {
  char ownDirectory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, ownDirectory);
  ASSERT_FALSE(SameTextPath(std::string(ownDirectory) + "\\", folder))
      << "the test must run from another folder than the program's";
  const std::string commandLine = "\"" + program + "\"";

  // The probe holds on until it is let go, so a starter that waited for it would never return.
  starter.Start(program, commandLine, folder);
  const auto fields = Report();

  EXPECT_EQ(fields.at("commandLine"), commandLine);
  EXPECT_TRUE(SameTextPath(fields.at("module"), program)) << fields.at("module");
  // The folder it was given, not the launcher's.
  EXPECT_TRUE(SameTextPath(fields.at("directory") + "\\", folder)) << fields.at("directory");
  EXPECT_NE(std::stoul(fields.at("flags")) & STARTF_USESHOWWINDOW, 0u);
  EXPECT_EQ(std::stoul(fields.at("show")), static_cast<unsigned long>(SW_SHOWNORMAL));
}

TEST_F(Win32ProgramStarterTest, TheProgramInheritsNoHandles) {
  Event inheritable{"", true};
  SetEvent(inheritable.Handle());
  SetEnvironmentVariableA("DUARELLE_PROBE_INHERIT", Hex(inheritable.Handle()).c_str());
  starter.Start(program, "\"" + program + "\"", folder);
  Report();
  SetEnvironmentVariableA("DUARELLE_PROBE_INHERIT", nullptr);
  // Had the probe inherited the event, its reset would have reached this one.
  EXPECT_TRUE(inheritable.Signalled());
}

TEST_F(Win32ProgramStarterTest, TheProgramIsTheNamedFileWhateverTheCommandLineSays) {
  const std::string other = scratch.Path() + "other.exe";
  starter.Start(program, "\"" + other + "\" -x", folder);
  const auto fields = Report();
  EXPECT_EQ(fields.at("commandLine"), "\"" + other + "\" -x");
  EXPECT_TRUE(SameTextPath(fields.at("module"), program)) << fields.at("module");
}

// The system's text for `error`, its inserts filled with `program`.
std::string SystemMessage(DWORD error, const std::string& program) {
  // A system text may refer to numbered inserts, as in "%1 is not a valid Win32 application".
  // Every place points to the program, so whichever number the text uses finds a valid string.
  DWORD_PTR inserts[9];
  for (DWORD_PTR& insert : inserts)
    insert = reinterpret_cast<DWORD_PTR>(program.c_str());
  char text[1024] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, error, 0,
                 text, sizeof(text), reinterpret_cast<va_list*>(inserts));
  std::string message(text);
  // System texts end in a line break, which the expected message does not have.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
    message.pop_back();
  return message;
}

TEST_F(Win32ProgramStarterTest, AProgramThatCannotStartRaisesTheSystemsReason) {
  struct Case {
    std::string program;
    std::string folder;
    DWORD error;
  };
  const Case cases[] = {
      {folder + "Missing.exe", folder, ERROR_FILE_NOT_FOUND},
      {scratch.Path() + "no such folder\\KelLauncher.exe", folder, ERROR_PATH_NOT_FOUND},
      {"", folder, ERROR_PATH_NOT_FOUND},
      {folder + "Text.exe", folder, ERROR_BAD_EXE_FORMAT},
      // A folder that cannot be entered starts nothing, even where the program is there.
      {program, scratch.Path() + "no such folder\\", ERROR_DIRECTORY},
      {program, folder + "Text.exe\\", ERROR_DIRECTORY},
      {program, "", ERROR_DIRECTORY},
  };
  std::ofstream(folder + "Text.exe") << "neither a script nor a program\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " in '" + c.folder + "'");
    std::string message = "(started)";
    try {
      starter.Start(c.program, "\"" + c.program + "\"", c.folder);
    } catch (const EProgramStartError& failure) {
      message = failure.Message();
    }
    EXPECT_EQ(message, "Failed to start '" + c.program + "': " + SystemMessage(c.error, c.program));
  }
}

// Asked before anything is changed for a start: only a file of the program's path passes.
TEST_F(Win32ProgramStarterTest, TheCheckBeforeAStartRefusesWhatIsNoFile) {
  CreateDirectoryA((folder + "Folder.exe").c_str(), nullptr);
  struct Case {
    std::string program;
    DWORD error;  // 0: passes
  };
  const Case cases[] = {
      {program, 0},
      {folder + "Missing.exe", ERROR_FILE_NOT_FOUND},
      {scratch.Path() + "no such folder\\KelLauncher.exe", ERROR_PATH_NOT_FOUND},
      {folder + "Folder.exe", ERROR_ACCESS_DENIED},
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::string message = "(passes)";
    try {
      starter.CheckStartable(c.program);
    } catch (const EProgramStartError& failure) {
      message = failure.Message();
    }
    EXPECT_EQ(message, c.error == 0 ? "(passes)"
                                    : "Failed to start '" + c.program +
                                          "': " + SystemMessage(c.error, c.program));
  }
}

}  // namespace
