#pragma once

// Mounts that only this test process sees, for faults a plain directory
// cannot show to root: a full disk and a read-only directory. They live in
// a mount namespace of the test's own, made private so that nothing mounted
// there reaches the rest of the system, and they are taken down when the
// object goes.

#include <filesystem>
#include <string>

class PrivateMount {
 public:
  // Why this process cannot make such mounts (not root, or the sandbox
  // refuses a mount namespace), or an empty text when it can.
  static std::string Unavailable();

  // A tmpfs of `bytes` bytes over `directory`, hiding what lies in it.
  static PrivateMount SmallDisk(const std::filesystem::path& directory, std::size_t bytes);
  // `directory` again over itself, read-only.
  static PrivateMount ReadOnly(const std::filesystem::path& directory);

  PrivateMount(PrivateMount&& other) noexcept;
  PrivateMount& operator=(PrivateMount&&) = delete;
  ~PrivateMount();

  // Empty when the mount is in place, else what failed.
  const std::string& failure() const { return failure_; }

 private:
  explicit PrivateMount(std::filesystem::path directory) : directory_(std::move(directory)) {}

  std::filesystem::path directory_;
  std::string failure_;
};

// Writes into `directory` until its file system is full.
void FillUp(const std::filesystem::path& directory);
