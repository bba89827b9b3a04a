/*
 * Passes lines to a background thread through one mutex-guarded slot: Put replaces the slot and
 * wakes the thread, which writes outside the lock and marks the writer closed after a failed
 * write.
 */
#include "app/latest_line_writer.h"

#include <utility>

namespace tavrel {

LatestLineWriter::LatestLineWriter(std::function<bool(std::string_view)> write)
    : shared_(std::make_shared<Shared>()), thread_(&LatestLineWriter::Write, shared_, std::move(write)) {}

LatestLineWriter::~LatestLineWriter() {
  bool stuck = false;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
    // This is read together with setting ending; when no write is running, the thread will see
    // ending and return, so joining cannot hang.
    stuck = shared_->writing;
  }
  shared_->wake.notify_one();
  // A reader that stalls must not hold the program's end; the process's end takes the thread with it.
  if (stuck) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void LatestLineWriter::Put(std::string line) {
  {
    const std::lock_guard lock(shared_->mutex);
    // After a failed write, every further line is dropped.
    if (shared_->closed) return;
    shared_->next = std::move(line);
    shared_->has_next = true;
  }
  shared_->wake.notify_one();
}

bool LatestLineWriter::Closed() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->closed;
}

void LatestLineWriter::Write(const std::shared_ptr<Shared>& shared,
                             const std::function<bool(std::string_view)>& write) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->has_next || shared->ending; });
    // Ending takes precedence over a pending line, so a line put just before destruction is never
    // written.
    if (shared->ending) return;
    std::string line = std::move(shared->next);
    shared->next.clear();
    // This frees the slot's buffer, so only the line being written stays held.
    shared->next.shrink_to_fit();
    shared->has_next = false;
    shared->writing = true;
    lock.unlock();
    const bool written = write(line);
    lock.lock();
    shared->writing = false;
    if (!written) {
      shared->closed = true;
      return;
    }
  }
}

}  // namespace tavrel
