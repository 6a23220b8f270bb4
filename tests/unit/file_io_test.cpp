// The file layer against whatever a folder can hold: only regular files are
// read or replaced, nothing waits, and no read grows past what it asked for.

#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "tests/unit/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::FileFailure;

// stat follows links, so a link gives the mode of its target. The mask drops the file type; if
// stat fails, the zeroed struct yields 0.
mode_t ModeOf(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_mode & 07777;
}

// One thing a name can stand for besides a regular file. A read and a save must both report
// `failure`, and `untouched` is asked after them, so it has to tell the original from a regular
// file put in its place.
struct KindCase {
  const char* what;
  std::function<void(const fs::path&)> make;  // makes the name `file`
  FileFailure failure;
  std::function<bool(const fs::path&)> untouched;
};

const KindCase kKindCases[] = {
    {"a pipe", MakeFifo, FileFailure::IsPipe, [](const fs::path& f) { return fs::is_fifo(f); }},
    {"a socket", MakeSocket, FileFailure::IsSocket,
     [](const fs::path& f) { return fs::is_socket(f); }},
    {"a folder", [](const fs::path& f) { fs::create_directory(f); }, FileFailure::IsDirectory,
     [](const fs::path& f) { return fs::is_directory(f); }},
    {"a link loop", MakeLinkLoop, FileFailure::LinkLoop,
     [](const fs::path& f) { return fs::is_symlink(f); }},
    // Only ever read and looked at: never written.
    {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
     FileFailure::IsDevice, [](const fs::path& f) { return fs::read_symlink(f) == "/dev/zero"; }},
    {"a link to a pipe",
     [](const fs::path& f) {
       // The pipe lies beside the link, and a relative target is resolved from the folder that
       // holds the link: SCORE.TXT points to SCORE.TXT.pipe.
       MakeFifo(f.string() + ".pipe");
       fs::create_symlink(f.filename().string() + ".pipe", f);
     },
     FileFailure::IsPipe,
     [](const fs::path& f) { return fs::is_symlink(f) && fs::is_fifo(f.string() + ".pipe"); }},
};

TEST(FileIo, OnlyARegularFileIsReadOrReplaced) {
  for (const KindCase& test : kKindCases) {
    SCOPED_TRACE(test.what);
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "SCORE.TXT";
    test.make(file);
    // An ordinary blocking open of a pipe waits for a writer, and none comes here, so a read that
    // waited would hang the test instead of failing it.
    const platform::FileRead read = platform::ReadFileStart(file, 4096);
    EXPECT_EQ(read.failure, test.failure);
    EXPECT_EQ(read.bytes, "");
    // A real device is never written to, not even by a test that expects no write.
    if (test.failure != FileFailure::IsDevice) {
      EXPECT_EQ(platform::SaveFileAtomically(file, "new"), test.failure);
    }
    EXPECT_TRUE(test.untouched(file));
  }
}

TEST(FileIo, AReadStopsAtWhatItAskedFor) {
  QTemporaryDir folder;
  const fs::path file = fs::path(folder.path().toStdString()) / "large";
  WriteFile(file, "first\r\n");
  fs::resize_file(file, std::uintmax_t{2} << 30);  // 2 GiB, sparse: no disk taken
  const platform::FileRead read = platform::ReadFileStart(file, 10);
  EXPECT_EQ(read.failure, FileFailure::None);
  // The length has to be given, or the string would end at the first NUL: 7 bytes of text and 3
  // from the hole make the 10 asked for.
  EXPECT_EQ(read.bytes, std::string("first\r\n\0\0\0", 10));
  EXPECT_TRUE(read.cutShort);

  WriteFile(file, "0123456789");
  // The count read equals the limit here too, so cutShort must tell whether more follows, not just
  // that the limit was reached.
  const platform::FileRead whole = platform::ReadFileStart(file, 10);
  EXPECT_EQ(whole.bytes, "0123456789");
  EXPECT_FALSE(whole.cutShort) << "exactly as long as asked for";
}

TEST(FileIo, ASaveWritesThroughALinkToARegularFileAndKeepsItsMode) {
  QTemporaryDir folder;
  const fs::path dir = folder.path().toStdString();
  WriteFile(dir / "target", "old");
  fs::permissions(dir / "target", fs::perms(0604));
  fs::create_symlink("target", dir / "SCORE.TXT");
  EXPECT_EQ(platform::SaveFileAtomically(dir / "SCORE.TXT", "new"), FileFailure::None);
  EXPECT_TRUE(fs::is_symlink(dir / "SCORE.TXT"));
  EXPECT_EQ(ReadFile(dir / "target"), "new");
  EXPECT_EQ(ModeOf(dir / "target"), 0604u);

  WriteFile(dir / "closed", "old");
  fs::permissions(dir / "closed", fs::perms::none);
  // Mode 0 stops an ordinary user, but root passes over permission bits, so its save succeeds; the
  // mode stays 0 either way.
  EXPECT_EQ(platform::SaveFileAtomically(dir / "closed", "new"),
            geteuid() == 0 ? FileFailure::None : FileFailure::AccessDenied);
  EXPECT_EQ(ModeOf(dir / "closed"), 0u);
}

TEST(FileIo, ASaveMakesAMissingFileButNotTheTargetOfADanglingLink) {
  QTemporaryDir folder;
  const fs::path dir = folder.path().toStdString();
  // The mask belongs to the whole process, so it is fixed just for this save and put back at once.
  // With 022, a file created as 0666 ends up 0644.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(platform::SaveFileAtomically(dir / "SCORE.TXT", "new"), FileFailure::None);
  ::umask(mask);
  EXPECT_EQ(ReadFile(dir / "SCORE.TXT"), "new");
  EXPECT_EQ(ModeOf(dir / "SCORE.TXT"), 0644u);

  fs::create_symlink("nowhere", dir / "LINK.TXT");
  EXPECT_EQ(platform::SaveFileAtomically(dir / "LINK.TXT", "new"), FileFailure::NotFound);
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// A shared install: the folder may not be written, the score file may, and
// CLOSED.TXT may not, not even by its owner. The player is an ordinary user;
// run as root, the test runs itself again as nobody over a folder made for it.
constexpr const char* kSharedFolder = "TESSAVOND_TEST_SHARED_FOLDER";

// Expects SCORE.TXT with mode 0666, CLOSED.TXT with 0444 and nothing else in a folder the caller
// may not write. No file can be made beside the score, so its new text must go into the existing
// one.
void ExpectASaveInASharedFolder(const fs::path& dir) {
  EXPECT_EQ(platform::SaveFileAtomically(dir / "SCORE.TXT", "new"), FileFailure::None);
  EXPECT_EQ(ReadFile(dir / "SCORE.TXT"), "new");
  EXPECT_EQ(ModeOf(dir / "SCORE.TXT"), 0666u);
  EXPECT_EQ(platform::SaveFileAtomically(dir / "CLOSED.TXT", "new"), FileFailure::AccessDenied);
  EXPECT_EQ(ReadFile(dir / "CLOSED.TXT"), "old");
  EXPECT_EQ(platform::SaveFileAtomically(dir / "NEW.TXT", "new"), FileFailure::AccessDenied);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2) << "nothing left beside";
}

TEST(FileIo, ASaveWritesInPlaceWhereOnlyTheFileMayBeWritten) {
  // Set in the run as nobody: the root run has already prepared the folder and opens it up again
  // afterwards.
  if (const char* given = std::getenv(kSharedFolder)) {
    ExpectASaveInASharedFolder(given);
    return;
  }
  QTemporaryDir folder;
  const fs::path dir = folder.path().toStdString();
  WriteFile(dir / "SCORE.TXT", "old");
  WriteFile(dir / "CLOSED.TXT", "old");
  fs::permissions(dir / "SCORE.TXT", fs::perms(0666));
  fs::permissions(dir / "CLOSED.TXT", fs::perms(0444));
  // Closed last, since the two files have to be created in it first.
  fs::permissions(dir, fs::perms(0555));
  if (geteuid() != 0) {
    ExpectASaveInASharedFolder(dir);
  } else {
    fs::permissions(dir, fs::perms(0755));
    EXPECT_TRUE(RunThisTestAsUnprivilegedUser({std::string(kSharedFolder) + "=" + dir.string()}));
  }
  // QTemporaryDir deletes the contents when it goes out of scope, and an ordinary user needs write
  // permission on the folder for that.
  fs::permissions(dir, fs::perms(0755));
}

}  // namespace
