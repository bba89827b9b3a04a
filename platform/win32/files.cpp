// Files through the ANSI file calls; the exclusion list sits beside the executable.
#include "platform/files.h"

#include <optional>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/text_lines.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

using messages::MessageId;
using messages::MessageText;
namespace {

// Paths are ANSI bytes; the messages are UTF-8.
PlatformError OpenFailure(const std::string& path, const std::string& detail) {
  return PlatformError(MessageId::FileOpen, {AnsiToUtf8(path), detail});
}

PlatformError CreateFailure(const std::string& path, const std::string& detail) {
  return PlatformError(MessageId::FileCreate, {AnsiToUtf8(path), detail});
}

UniqueHandle OpenForReading(const std::string& path) {
  return UniqueHandle(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// What an open handle names, when it is no plain file: a folder, a device or pipe, or something else.
std::optional<MessageId> KindOtherThanFile(HANDLE file) {
  switch (::GetFileType(file)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (::GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return MessageId::FileKindFolder;
      return std::nullopt;
    }
    case FILE_TYPE_CHAR:
      return MessageId::FileKindDevice;
    case FILE_TYPE_PIPE:
      return MessageId::FileKindFifo;
    default:
      return MessageId::FileKindOther;
  }
}

// At most max_bytes from an open plain file; the limit is checked on what is read, so a file that grows
// meanwhile is refused too.
std::string ReadBounded(HANDLE file, const std::string& path, std::size_t max_bytes) {
  if (auto kind = KindOtherThanFile(file))
    throw PlatformError(MessageId::FileNotRegular, {AnsiToUtf8(path), MessageText(*kind)});
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr))
      throw OpenFailure(path, LastWin32CallError("ReadFile"));
    if (got == 0) return bytes;
    if (bytes.size() + got > max_bytes)
      throw PlatformError(MessageId::FileTooLarge, {AnsiToUtf8(path), std::to_string(max_bytes)});
    bytes.append(buffer, got);
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::int64_t FileSizeOf(const std::string& path) {
  if (!FileExists(path)) return -1;
  UniqueHandle file = OpenForReading(path);
  if (!file) return -2;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) return -2;
  return static_cast<std::int64_t>(size.QuadPart);
}

std::string ReadRegularFile(const std::string& path, std::size_t max_bytes) {
  UniqueHandle file = OpenForReading(path);
  if (!file) throw OpenFailure(path, LastWin32CallError("CreateFileA"));
  return ReadBounded(file.Get(), path, max_bytes);
}

std::string ExclusionListPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw PlatformError(LastWin32CallError("GetModuleFileNameA"));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // The extension of the file name (not of a folder) is replaced; a name without one gets ".tvx" added.
  const std::size_t name_start = path.find_last_of("\\/:") + 1;
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot >= name_start) path.resize(dot);
  return path + ".tvx";
}

std::vector<std::string> LoadExclusionList(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (UniqueHandle file = OpenForReading(path)) return SplitLines(ReadBounded(file.Get(), path, kExclusionListLimit));
    const DWORD open_error = ::GetLastError();
    if (open_error != ERROR_FILE_NOT_FOUND) throw OpenFailure(path, Win32CallError("CreateFileA", open_error));

    UniqueHandle created(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (created) return {};
    // Another launch may have created it in the meantime: read that one.
    const DWORD create_error = ::GetLastError();
    if (create_error != ERROR_FILE_EXISTS) throw CreateFailure(path, Win32CallError("CreateFileA", create_error));
  }
  throw OpenFailure(path, std::string(MessageText(MessageId::FileKeepsVanishing)));
}

}  // namespace tavrel::platform
