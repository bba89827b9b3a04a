#pragma once
// Power status from GetSystemPowerStatus, copied field by field.
#include "platform/power_source.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

class Win32PowerSource : public PowerSource {
 public:
  using QueryFunction = BOOL(WINAPI*)(LPSYSTEM_POWER_STATUS);
  // query stands in for the system call in tests.
  explicit Win32PowerSource(QueryFunction query = &::GetSystemPowerStatus) : query_(query) {}

  bool GetSystemPowerStatus(SystemPowerStatus& status) override;

 private:
  QueryFunction query_;
};

}  // namespace tavrel::platform
