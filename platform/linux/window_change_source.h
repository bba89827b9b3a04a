#pragma once
// A desktop connection the program's wait polls: its descriptor, and what the events read from it say.
namespace tavrel::platform {

class WindowChangeSource {
 public:
  virtual ~WindowChangeSource() = default;
  // The descriptor that becomes readable when the desktop sends something; -1 while not connected.
  virtual int ConnectionFd() const = 0;
  // Takes in what the desktop has sent; true when something taken in since the last call (here or by
  // any other operation) may change the foreground window, its visibility or its title. Throws
  // PlatformError once the connection is lost.
  virtual bool TakeWindowChanges() = 0;
  // Whether changes of the foreground window and of its title arrive as events at all.
  virtual bool ReportsWindowChanges() = 0;
};

}  // namespace tavrel::platform
