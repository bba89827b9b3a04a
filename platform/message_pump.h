#pragma once
// "Let pending window messages be processed" while a script runs.

namespace tavrel::platform {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual void ProcessMessages() = 0;
};

}  // namespace tavrel::platform
