/*
 * Covers a directory with a small tmpfs or a read-only binding of itself, after moving the calling
 * thread into a mount namespace of its own. A step that fails leaves its message in the object,
 * and the mounting after it is skipped. An object without a message owns its mount and detaches it
 * when destroyed, so it must outlive the work on the directory.
 */
#include "tests/faults/private_mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string ErrorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Enters the namespace once; later calls give the first answer.
const std::string& EnterPrivateNamespace() {
  static const std::string failure = []() -> std::string {
    if (geteuid() != 0) return "needs root";
    // Mount namespaces belong to a thread: this one does the test's file work.
    if (unshare(CLONE_NEWNS) != 0) return ErrorText("unshare(CLONE_NEWNS)");
    // A new namespace keeps the sharing of the mounts it copies, so without this a later mount
    // could still spread to the system's own.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return ErrorText("making / private");
    return {};
  }();
  return failure;
}

}  // namespace

std::string PrivateMount::Unavailable() {
  const std::string& failure = EnterPrivateNamespace();
  return failure.empty() ? std::string{} : "no private mount: " + failure;
}

PrivateMount PrivateMount::SmallDisk(const std::filesystem::path& directory, std::size_t bytes) {
  PrivateMount result(directory);
  result.failure_ = EnterPrivateNamespace();
  const std::string options = "size=" + std::to_string(bytes);
  if (result.failure_.empty() && mount("tessavond-small-disk", directory.c_str(), "tmpfs",
                                       MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    result.failure_ = ErrorText("mounting a tmpfs");
  }
  return result;
}

PrivateMount PrivateMount::ReadOnly(const std::filesystem::path& directory) {
  PrivateMount result(directory);
  result.failure_ = EnterPrivateNamespace();
  // Two calls, since the kernel ignores the read-only flag while it makes a binding; the remount
  // then applies it.
  if (result.failure_.empty() &&
      mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    result.failure_ = ErrorText("binding the directory");
  } else if (result.failure_.empty() && mount(nullptr, directory.c_str(), nullptr,
                                              MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    result.failure_ = ErrorText("making the binding read-only");
    // The binding is already there, and the destructor leaves objects with a message alone.
    umount2(directory.c_str(), MNT_DETACH);
  }
  return result;
}

PrivateMount::PrivateMount(PrivateMount&& other) noexcept
    : directory_(std::move(other.directory_)), failure_(std::move(other.failure_)) {
  // An empty path marks an object that owns nothing, so the mount is not detached twice.
  other.directory_.clear();
}

PrivateMount::~PrivateMount() {
  if (!directory_.empty() && failure_.empty()) umount2(directory_.c_str(), MNT_DETACH);
}

void FillUp(const std::filesystem::path& directory) {
  const int file =
      open((directory / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return;
  const std::vector<char> block(4096, 'x');
  while (write(file, block.data(), block.size()) > 0) {
  }
  // Single bytes fill what is left when a whole block no longer fits.
  while (write(file, block.data(), 1) > 0) {
  }
  close(file);
}
