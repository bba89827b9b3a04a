#pragma once
// Lines for a reader that may lag (a status bar's pipe): each line is written whole by a thread of its
// own, so the program never waits for the reader; while the reader lags, a line not yet begun gives way to
// the next one, so what the reader gets next is always the latest line, never a half line and never a
// queue. At most the line being written and the latest one are held.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tavrel {

class LatestLineWriter {
 public:
  // write: writes all the bytes it is given, waiting as long as it must; false once nothing more can be
  // written (the reader has gone).
  explicit LatestLineWriter(std::function<bool(std::string_view)> write);
  // A writer still waiting for its reader is left to the end of the process; otherwise it is joined.
  ~LatestLineWriter();
  LatestLineWriter(const LatestLineWriter&) = delete;
  LatestLineWriter& operator=(const LatestLineWriter&) = delete;

  // Hands over the latest line, line feed included. Never waits for the reader.
  void Put(std::string line);
  // True once a write failed: the reader has gone.
  bool Closed() const;

 private:
  // What the program and the writing thread share; the thread holds it too, so that it can outlive the
  // writer when it is left waiting for its reader at the end.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::string next;  // the latest line not yet begun
    bool has_next = false;
    bool writing = false;
    bool closed = false;
    bool ending = false;
  };
  static void Write(const std::shared_ptr<Shared>& shared, const std::function<bool(std::string_view)>& write);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace tavrel
