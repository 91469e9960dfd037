// Where lessons and exports are saved: beside the program in a build tree,
// always in the user's download folder once installed (also where the user,
// root for one, could write into the program's folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ProgramDirectory.h"
#include "tests/support/TempDir.h"

namespace lumiq {
namespace {

namespace fs = std::filesystem;

// HOME and the desktop's config folder point into a folder of the test's own.
class UserHome final {
 public:
  UserHome() {
    fs::create_directories(dir_ / "home/.config");
    Set("HOME", dir_ / "home");
    Set("XDG_CONFIG_HOME", dir_ / "home/.config");
  }
  ~UserHome() {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", config_);
  }
  UserHome(const UserHome&) = delete;
  UserHome& operator=(const UserHome&) = delete;

  fs::path Path(const std::string& name) const { return fs::path(dir_ / name); }

 private:
  static std::string Saved(const char* name) { return std::getenv(name) ? std::getenv(name) : ""; }
  static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  static void Restore(const char* name, const std::string& value) {
    if (value.empty())
      unsetenv(name);
    else
      Set(name, value);
  }

  std::string home_ = Saved("HOME");
  std::string config_ = Saved("XDG_CONFIG_HOME");
  test::TempDir dir_;
};

TEST(ProgramDirectory, KeepsLessonsBesideABuildTreeProgramAndInTheDownloadFolderOnceInstalled) {
  struct Case {
    const char* what;
    const char* programFolder;  // under the test's folder; "program" exists and can be written
    bool marked;                // the build tree's marker lies beside the program
    SaveFolder saveFolder;
    const char* expected;  // under the test's folder
  };
  const Case cases[] = {
      {"a build tree's writable folder", "program", true, SaveFolder::kBesideProgram, "program"},
      {"a build tree's folder that is gone", "missing", false, SaveFolder::kBesideProgram, "home/Downloads"},
      {"an installed copy of a build-tree program, in a folder the user (root) can write", "program", false,
       SaveFolder::kBesideProgram, "home/Downloads"},
      {"a system install in a folder the user can write", "program", true, SaveFolder::kUserDownloads,
       "home/Downloads"},
      {"a system install elsewhere", "missing", false, SaveFolder::kUserDownloads, "home/Downloads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserHome home;
    fs::create_directory(home.Path("program"));
    if (c.marked) test::WriteWholeFile((home.Path("program") / kBuildTreeMarker).string(), "");
    EXPECT_EQ(WritableProgramDirectory(home.Path(c.programFolder), c.saveFolder), home.Path(c.expected));
    EXPECT_EQ(fs::is_directory(home.Path("home/Downloads")), std::string(c.expected) == "home/Downloads");
  }
}

// The desktop's setting is read as Qt reads it, verbatim: only an absolute
// folder is taken, and one that cannot be made gives way to the home folder.
TEST(ProgramDirectory, AnOddDownloadSettingNeverLeavesTheHomeFolder) {
  struct Case {
    const char* what;
    std::string setting;   // the line in user-dirs.dirs
    const char* expected;  // under the test's folder
  };
  const Case cases[] = {
      {"relative", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", "home/Downloads"},
      {"a tilde", "XDG_DOWNLOAD_DIR=\"~/Downloads\"\n", "home/Downloads"},
      {"empty", "XDG_DOWNLOAD_DIR=\"\"\n", "home/Downloads"},
      {"the root folder", "XDG_DOWNLOAD_DIR=\"/\"\n", "home/Downloads"},
      {"a folder that cannot be made", "XDG_DOWNLOAD_DIR=\"/proc/lumiq-downloads\"\n", "home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserHome home;
    test::WriteWholeFile(home.Path("home/.config/user-dirs.dirs").string(), c.setting);
    EXPECT_EQ(UserDownloadFolder(), home.Path(c.expected));
    EXPECT_FALSE(fs::exists(fs::current_path() / "Downloads"))
        << "nothing made where the program was started";
  }
}

TEST(ProgramDirectory, TheDownloadFolderIsTheOneTheDesktopNames) {
  UserHome home;
  test::WriteWholeFile(home.Path("home/.config/user-dirs.dirs").string(),
                       "XDG_DOWNLOAD_DIR=\"$HOME/\xE4\xB8\x8B\xE8\xBD\xBD\"\n");  // 下载
  EXPECT_EQ(UserDownloadFolder(), home.Path("home/\xE4\xB8\x8B\xE8\xBD\xBD"));
  EXPECT_TRUE(fs::is_directory(home.Path("home/\xE4\xB8\x8B\xE8\xBD\xBD")));
}

}  // namespace
}  // namespace lumiq
