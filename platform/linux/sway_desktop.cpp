/*
 * Presents sway's windows and title bars to the program through two IPC connections opened on
 * first use. requests_ sends commands and tree reads, and events_ carries the subscribed window
 * and workspace events. Each query first applies pending events to tree_, which caches the focus
 * and every window's own title, and raises changes_ when either moves. Our text is sent only as a
 * per-window title_format and is kept in shown_ so the bar can be read back. Before it is set, the
 * window is also listed in formatted_ and the record file, so the destructor or a later copy's
 * RepairTitles can restore the base format.
 */
#include "platform/linux/sway_desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/sway_title_format.h"
#include "platform/linux/sys_error.h"

namespace tavrel::platform {

using messages::MessageId;
namespace {

// Only a socket of the user's own is spoken to: another user's would learn every title we see.
void CheckSocket(const std::string& socket) {
  // lstat rather than stat: a symlink at the path is judged itself and fails S_ISSOCK instead of
  // being followed.
  struct stat st {};
  if (::lstat(socket.c_str(), &st) != 0)
    throw PlatformError(MessageId::SwayConnect, {socket, SysCallError("lstat", errno)});
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) throw PlatformError(MessageId::SwaySocketNotOwn, {socket});
}

}  // namespace

// Connects nothing: the sockets are opened by Open, called directly or on first use through Use.
SwayDesktop::SwayDesktop(std::string socket, std::string base_format, std::string record_path)
    : socket_(std::move(socket)), base_format_(std::move(base_format)), record_(std::move(record_path)) {}

SwayDesktop::~SwayDesktop() {
  // Never connected means nothing was formatted, and Use is not called here, so destruction never
  // opens a connection.
  if (!requests_) return;
  try {
    // The record is emptied only after every command went out. If sway fails midway, the throw
    // skips the Write, so the record stays for a later copy's RepairTitles. A command's error text
    // is ignored, as for a window already closed.
    for (const std::uint64_t wnd : formatted_) RunCommand(sway::TitleFormatCommand(wnd, base_format_));
    record_.Write({});
  } catch (const std::exception&) {
    // sway has gone: its title bars have gone with it.
  }
}

void SwayDesktop::Open() {
  if (requests_) return;
  CheckSocket(socket_);
  // Both connections stay local until everything below succeeds, so a throw closes them and leaves
  // requests_ and events_ null.
  auto requests = std::make_unique<sway::IpcConnection>(socket_);
  auto events = std::make_unique<sway::IpcConnection>(socket_);
  const auto unreadable = [this](const std::exception& e) {
    return PlatformError(MessageId::SwayUnreadable, {socket_, e.what()});
  };
  try {
    // Subscribed before the tree is read, so that no change falls between the two.
    if (!sway::Subscribed(events->Request(sway::IpcType::kSubscribe, R"(["window","workspace"])")))
      throw std::invalid_argument("subscription refused");
    // markup_ decides whether SplicedFormat escapes our text as Pango markup; it is read only
    // here, at Open.
    markup_ = sway::ConfigTurnsOnMarkup(sway::ConfigText(requests->Request(sway::IpcType::kGetConfig, {})));
    tree_ = sway::ParseTree(requests->Request(sway::IpcType::kGetTree, {}));
  } catch (const std::invalid_argument& e) {
    // The parsers report a bad reply as std::invalid_argument; it is rethrown as PlatformError
    // naming the socket, which Use catches.
    throw unreadable(e);
  }
  requests_ = std::move(requests);
  events_ = std::move(events);
}

// The lazy open is tried once: after a PlatformError, open_failed_ stays set and every later call
// returns false without touching the socket. Other exception types pass through to the caller.
bool SwayDesktop::Use() {
  if (requests_) return true;
  if (open_failed_) return false;
  try {
    Open();
  } catch (const PlatformError&) {
    open_failed_ = true;
  }
  return requests_ != nullptr;
}

void SwayDesktop::ReadTree() {
  // Kept so that changes_ is raised only when the reread moves the focus, not on every reread.
  const std::uint64_t focused = tree_.focused;
  try {
    tree_ = sway::ParseTree(requests_->Request(sway::IpcType::kGetTree, {}));
  } catch (const std::invalid_argument& e) {
    throw PlatformError(MessageId::SwayUnreadable, {socket_, e.what()});
  }
  if (tree_.focused != focused) changes_ = true;
}

void SwayDesktop::TakeEvents() {
  if (!events_) return;
  bool reread = false;
  // Events are applied in arrival order. Any non-window event only sets reread, so a burst of them
  // costs a single GET_TREE after the loop.
  for (const sway::IpcMessage& message : events_->TakeEvents()) {
    if (message.type != sway::kWindowEvent) {
      // A workspace came or went or took the focus: the focus may now be on no window at all.
      reread = true;
      continue;
    }
    sway::WindowEvent event;
    try {
      event = sway::ParseWindowEvent(message.body);
    } catch (const std::invalid_argument& e) {
      throw PlatformError(MessageId::SwayUnreadable, {socket_, e.what()});
    }
    using Change = sway::WindowEvent::Change;
    // A close drops the window from the tree, from shown_, and from formatted_ and the record if
    // we had formatted it. Closing the focused window leaves focused at 0 until a focus event or a
    // reread sets it.
    if (event.change == Change::kClose) {
      tree_.windows.erase(event.id);
      if (tree_.focused == event.id) tree_.focused = 0;
      if (shown_.erase(event.id) != 0) NoteFormatted(event.id, false);
      changes_ = true;
      continue;
    }
    // operator[] adds a window not yet in the tree with an empty name, so its first title counts
    // as a change.
    auto& window = tree_.windows[event.id];
    // Our own title_format raises a title event too; it changes nothing we read.
    if (window.name != event.window.name) changes_ = true;
    window = std::move(event.window);
    if (event.change == Change::kFocus && tree_.focused != event.id) {
      tree_.focused = event.id;
      changes_ = true;
    }
  }
  // Runs after the loop so one reread covers every non-window event in the batch; the fresh tree
  // replaces the window events applied above.
  if (reread) ReadTree();
}

void SwayDesktop::RepairTitles() {
  if (!Use()) return;
  // Only ids still in the tree get a command, so a recorded window closed since then is skipped.
  // The record is emptied afterwards whatever the replies said, and formatted_ is left alone.
  for (const std::uint64_t id : record_.Read()) {
    if (tree_.windows.count(id) == 0) continue;
    // A window closed meanwhile answers with an error, which changes nothing.
    RunCommand(sway::TitleFormatCommand(id, base_format_));
  }
  record_.Write({});
}

WindowHandle SwayDesktop::GetForegroundWindow() {
  if (!Use()) return kNoWindow;
  TakeEvents();
  return tree_.focused;
}

bool SwayDesktop::IsWindowVisible(WindowHandle wnd) {
  if (!Use()) return false;
  TakeEvents();
  return tree_.windows.count(wnd) != 0;
}

// Rebuilds the bar from the tree's own title and shown_. Example: own "Editor" with shown {own
// "Editor", prefix "Editor", inserted " [x]", suffix ""} gives "Editor [x]". After the window
// renames itself "Doc", the prefix still equals shown.own and the suffix is empty, so "Doc [x]" is
// returned.
std::string SwayDesktop::Shows(WindowHandle wnd) const {
  const auto window = tree_.windows.find(wnd);
  if (window == tree_.windows.end()) return {};
  const std::string& own = window->second.name;
  const auto found = shown_.find(wnd);
  if (found == shown_.end()) return own.substr(0, kMaxTitleBytes + 1);
  const Shown& shown = found->second;
  if (own == shown.own) return shown.prefix + shown.inserted + shown.suffix;
  // The window renamed itself: a format that keeps "%title" shows the new title with our text beside it.
  if (shown.suffix.empty() && shown.prefix == shown.own) return own + shown.inserted;
  if (shown.prefix.empty() && shown.suffix == shown.own) return shown.inserted + own;
  // A fixed format no longer matches the title: read as the window's own, so the next splice starts afresh.
  return own.substr(0, kMaxTitleBytes + 1);
}

std::string SwayDesktop::GetWindowText(WindowHandle wnd) {
  if (!Use()) return {};
  TakeEvents();
  return Shows(wnd);
}

// The new set is adopted only when the record was written, except on removal. A failed write
// therefore leaves the record listing at least the windows formatted_ lists. Example: adding id 7
// with a failed write leaves formatted_ without 7, which WriteFormat reads as a refusal.
void SwayDesktop::NoteFormatted(WindowHandle wnd, bool formatted) {
  std::set<std::uint64_t> next = formatted_;
  if (formatted) {
    next.insert(wnd);
  } else {
    next.erase(wnd);
  }
  // An unchanged set means no file write, so repeated notes for the same window cost nothing.
  if (next == formatted_) return;
  if (record_.Write(next) || !formatted) formatted_ = std::move(next);
}

TitleWrite SwayDesktop::WriteFormat(WindowHandle wnd, const std::optional<Shown>& shown) {
  const auto window = tree_.windows.find(wnd);
  if (window == tree_.windows.end()) return TitleWrite::kGone;
  const auto current = shown_.find(wnd);
  // Compared against the format last sent, or the base format. A splice yielding the same format
  // sends no command but still updates shown_ below, for example a new own title under the same
  // %title format.
  const std::string& before = current != shown_.end() ? current->second.format : base_format_;
  const std::string& after = shown ? shown->format : base_format_;
  if (before != after) {
    if (shown) {
      // Noted before it is shown: a format a crashed copy cannot find again is never set.
      NoteFormatted(wnd, true);
      // The record could not be written, so the format is not sent and the caller sees kGone.
      if (formatted_.count(wnd) == 0) return TitleWrite::kGone;
    }
    // Any error text from sway counts as the window being gone, and both shown_ and the record
    // drop it.
    if (RunCommand(sway::TitleFormatCommand(wnd, after))) {
      // Closed between the event and the command: nothing to show it in.
      shown_.erase(wnd);
      NoteFormatted(wnd, false);
      return TitleWrite::kGone;
    }
  }
  if (shown) {
    shown_[wnd] = *shown;
  } else {
    // With the base format back, or never changed, the window leaves shown_ and the record.
    shown_.erase(wnd);
    NoteFormatted(wnd, false);
  }
  return TitleWrite::kWritten;
}

std::optional<std::string> SwayDesktop::RunCommand(const std::string& command) {
  try {
    // Request already throws PlatformError for its own failures; only the reply parser's
    // std::invalid_argument needs converting.
    return sway::CommandFailure(requests_->Request(sway::IpcType::kRunCommand, command));
  } catch (const std::invalid_argument& e) {
    throw PlatformError(MessageId::SwayUnreadable, {socket_, e.what()});
  }
}

std::optional<SwayDesktop::Shown> SwayDesktop::Spliced(WindowHandle wnd, std::string_view prefix,
                                                       std::string_view inserted, std::string_view suffix) const {
  // Empty text means the base format. Otherwise at throws for a window not in the tree, so each
  // caller checks the tree first.
  if (inserted.empty()) return std::nullopt;
  const std::string& own = tree_.windows.at(wnd).name;
  return Shown{own, std::string(prefix), std::string(inserted), std::string(suffix),
               sway::SplicedFormat(base_format_, own, prefix, inserted, suffix, markup_)};
}

void SwayDesktop::SetWindowText(WindowHandle wnd, std::string_view /*text*/) {
  if (!Use()) return;
  TakeEvents();
  WriteFormat(wnd, std::nullopt);
}

void SwayDesktop::SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                       std::string_view suffix) {
  if (!Use()) return;
  TakeEvents();
  if (tree_.windows.count(wnd) != 0) WriteFormat(wnd, Spliced(wnd, prefix, inserted, suffix));
}

TitleWrite SwayDesktop::SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view /*text*/) {
  if (!Use()) return TitleWrite::kGone;
  TakeEvents();
  if (tree_.windows.count(wnd) == 0) return TitleWrite::kGone;
  // Compared with what Shows builds rather than the raw title, so expected is the bar as
  // GetWindowText last returned it.
  if (Shows(wnd) != expected) return TitleWrite::kChanged;
  return WriteFormat(wnd, std::nullopt);
}

TitleWrite SwayDesktop::SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                               std::string_view inserted, std::string_view suffix) {
  if (!Use()) return TitleWrite::kGone;
  TakeEvents();
  if (tree_.windows.count(wnd) == 0) return TitleWrite::kGone;
  if (Shows(wnd) != expected) return TitleWrite::kChanged;
  return WriteFormat(wnd, Spliced(wnd, prefix, inserted, suffix));
}

void SwayDesktop::ProcessMessages() {
  // Unlike the queries, this does not call Use, so it never opens a connection; without one it
  // does nothing.
  if (events_) TakeEvents();
}

// Stays -1 until Open has succeeded, so the wait has nothing to poll.
int SwayDesktop::ConnectionFd() const { return events_ ? events_->Fd() : -1; }

bool SwayDesktop::TakeWindowChanges() {
  if (!events_) return false;
  TakeEvents();
  // Reports and clears in one step, so each batch of changes is reported once.
  return std::exchange(changes_, false);
}

}  // namespace tavrel::platform
