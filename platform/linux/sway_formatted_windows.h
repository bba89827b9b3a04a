#pragma once
// The windows this program gave a title format of its own, kept in a file of the user's private runtime
// folder: sway's IPC does not report a window's format, so a copy started after a crash (kill -9) reads
// here which windows to give their base format back, and touches no others.
#include <cstdint>
#include <set>
#include <string>

namespace tavrel::platform::sway {

class FormattedWindows {
 public:
  explicit FormattedWindows(std::string path) : path_(std::move(path)) {}

  // The con_ids in the file; none when it is missing or unreadable.
  std::set<std::uint64_t> Read() const;
  // Replaces the file's contents with ids (an empty set removes it); false when it cannot be written.
  bool Write(const std::set<std::uint64_t>& ids) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The file's path for the sway whose socket is socket: beside the shared flag block, in the same
// private folder, one per sway.
std::string FormattedWindowsPath(const std::string& socket);

}  // namespace tavrel::platform::sway
