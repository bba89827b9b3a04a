#include "platform/linux/sysfs_power_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace tavrel::platform {

namespace {

constexpr std::uint32_t kUnknownTime = 0xFFFFFFFF;
constexpr std::uint8_t kUnknownPercent = 255;

// One attribute file of a supply, trailing blanks and newline removed; nothing when it cannot be read.
std::optional<std::string> ReadAttribute(int dir, const char* name) {
  UniqueFd fd(::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return std::nullopt;
  char buffer[256];
  ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// A decimal attribute; nothing when it is missing or holds anything but one whole number.
std::optional<std::int64_t> ReadNumber(int dir, const char* name) {
  auto text = ReadAttribute(dir, name);
  if (!text) return std::nullopt;
  std::string_view s = *text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

enum class Unit { Energy, Charge };  // µWh and µW, or µAh and µA

struct Reading {
  std::int64_t value;
  Unit unit;
};

// Where a quantity is read, energy preferred, charge as the fall-back; rates are taken as magnitudes
// because the sign of current_now differs between drivers.
struct Quantity {
  const char* energy_file;
  const char* charge_file;
  bool magnitude;
};
constexpr Quantity kNow{"energy_now", "charge_now", false};
constexpr Quantity kFull{"energy_full", "charge_full", false};
constexpr Quantity kRate{"power_now", "current_now", true};

std::optional<Reading> ReadQuantity(int dir, const Quantity& q) {
  std::optional<Reading> r;
  if (auto v = ReadNumber(dir, q.energy_file)) {
    r = Reading{*v, Unit::Energy};
  } else if (auto c = ReadNumber(dir, q.charge_file)) {
    r = Reading{*c, Unit::Charge};
  }
  if (r && q.magnitude) r->value = std::abs(r->value);
  return r;
}

struct Battery {
  std::string status;  // empty when unreadable
  std::optional<Reading> now, full, rate;
  std::optional<std::int64_t> capacity;
  std::optional<std::int64_t> design_voltage;  // µV
};

struct Mains {
  bool online;
};

bool IsMainsType(std::string_view type) {
  return type == "Mains" || type == "USB" || type.starts_with("USB_");
}

// Totals of one quantity over all batteries in one unit. When the batteries' units differ, charge is
// turned into energy with each battery's minimum design voltage, as UPower does; a battery that cannot
// be converted leaves the total unknown.
class Totals {
 public:
  explicit Totals(const std::vector<Battery>& batteries) : batteries_(batteries) {
    bool energy = false, charge = false;
    for (const Battery& b : batteries_) {
      for (const auto* r : {&b.now, &b.full, &b.rate}) {
        if (!*r) continue;
        ((*r)->unit == Unit::Energy ? energy : charge) = true;
      }
    }
    mixed_ = energy && charge;
  }

  // Every battery must contribute (now, full). Sums are kept as doubles: a driver's absurd values must
  // not overflow.
  std::optional<double> Sum(std::optional<Reading> Battery::*member) const {
    double sum = 0;
    for (const Battery& b : batteries_) {
      auto v = Value(b, b.*member);
      if (!v) return std::nullopt;
      sum += *v;
    }
    return sum;
  }

  // Batteries without a reading contribute nothing; unknown when none has one (rate).
  std::optional<double> SumKnown(std::optional<Reading> Battery::*member) const {
    std::optional<double> sum;
    for (const Battery& b : batteries_) {
      if (auto v = Value(b, b.*member)) sum = sum.value_or(0) + *v;
    }
    return sum;
  }

 private:
  std::optional<double> Value(const Battery& b, const std::optional<Reading>& r) const {
    if (!r) return std::nullopt;
    const auto value = static_cast<double>(r->value);
    if (!mixed_ || r->unit == Unit::Energy) return value;
    if (!b.design_voltage || *b.design_voltage <= 0) return std::nullopt;
    return value * static_cast<double>(*b.design_voltage) / 1e6;  // µAh × µV → µWh
  }

  const std::vector<Battery>& batteries_;
  bool mixed_ = false;
};

std::uint8_t Percent(const std::vector<Battery>& batteries, const Totals& totals) {
  auto now = totals.Sum(&Battery::now);
  auto full = totals.Sum(&Battery::full);
  if (now && full && *full > 0) {
    double p = std::round(100.0 * *now / *full);
    return static_cast<std::uint8_t>(std::clamp(p, 0.0, 100.0));
  }
  std::int64_t sum = 0, count = 0;
  for (const Battery& b : batteries) {
    if (!b.capacity) continue;
    sum += std::clamp<std::int64_t>(*b.capacity, 0, 100);
    ++count;
  }
  if (count == 0) return kUnknownPercent;
  return static_cast<std::uint8_t>((sum + count / 2) / count);
}

std::uint32_t Seconds(std::optional<double> amount, double rate) {
  if (!amount || *amount < 0) return kUnknownTime;
  double seconds = 3600.0 * *amount / rate;
  if (seconds >= static_cast<double>(kUnknownTime)) return kUnknownTime;
  return static_cast<std::uint32_t>(seconds);
}

bool AnyStatus(const std::vector<Battery>& batteries, std::string_view status) {
  return std::any_of(batteries.begin(), batteries.end(), [&](const Battery& b) { return b.status == status; });
}

}  // namespace

std::string PowerSupplyDir() {
  const char* dir = std::getenv("TAVREL_POWER_SUPPLY_DIR");
  return dir && *dir ? dir : "/sys/class/power_supply";
}

SysfsPowerSource::SysfsPowerSource(std::string root) : root_(std::move(root)) {}

bool SysfsPowerSource::GetSystemPowerStatus(SystemPowerStatus& status) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(root_.c_str()), ::closedir);
  // A kernel without power-supply support has no class folder at all: no supplies, not a failure.
  if (!dir && errno != ENOENT) return false;

  std::vector<std::string> names;
  while (dir) {
    dirent* e = ::readdir(dir.get());
    if (!e) break;
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());

  std::vector<Battery> batteries;
  std::vector<Mains> mains;
  for (const std::string& name : names) {
    UniqueFd supply(::openat(::dirfd(dir.get()), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (supply.Get() < 0) continue;
    auto type = ReadAttribute(supply.Get(), "type");
    if (!type) continue;
    if (*type == "Battery") {
      if (auto present = ReadNumber(supply.Get(), "present"); present && *present == 0) continue;
      if (ReadAttribute(supply.Get(), "scope") == "Device") continue;
      Battery b;
      b.status = ReadAttribute(supply.Get(), "status").value_or("");
      b.now = ReadQuantity(supply.Get(), kNow);
      b.full = ReadQuantity(supply.Get(), kFull);
      b.rate = ReadQuantity(supply.Get(), kRate);
      b.capacity = ReadNumber(supply.Get(), "capacity");
      b.design_voltage = ReadNumber(supply.Get(), "voltage_min_design");
      batteries.push_back(std::move(b));
    } else if (IsMainsType(*type)) {
      auto online = ReadAttribute(supply.Get(), "online");
      if (!online) continue;
      mains.push_back(Mains{ReadNumber(supply.Get(), "online").value_or(0) != 0});
    }
  }

  SystemPowerStatus s;
  if (!mains.empty()) {
    s.ACLineStatus = std::any_of(mains.begin(), mains.end(), [](const Mains& m) { return m.online; }) ? 1 : 0;
  } else if (AnyStatus(batteries, "Discharging")) {
    s.ACLineStatus = 0;
  } else if (batteries.empty() || AnyStatus(batteries, "Charging") || AnyStatus(batteries, "Full") ||
             AnyStatus(batteries, "Not charging")) {
    s.ACLineStatus = 1;
  } else {
    s.ACLineStatus = 255;
  }

  s.BatteryLifeTime = kUnknownTime;
  s.BatteryFullLifeTime = kUnknownTime;
  if (batteries.empty()) {
    s.BatteryFlag = 128;
    s.BatteryLifePercent = kUnknownPercent;
    status = s;
    return true;
  }

  Totals totals(batteries);
  s.BatteryLifePercent = Percent(batteries, totals);
  bool charging = AnyStatus(batteries, "Charging");
  bool any_status = std::any_of(batteries.begin(), batteries.end(), [](const Battery& b) { return !b.status.empty(); });
  if (s.BatteryLifePercent == kUnknownPercent && !any_status) {
    s.BatteryFlag = 255;
  } else {
    std::uint8_t flag = 0;
    if (s.BatteryLifePercent != kUnknownPercent) {
      if (s.BatteryLifePercent > 66) flag |= 1;
      if (s.BatteryLifePercent < 33) flag |= 2;
      if (s.BatteryLifePercent < 5) flag |= 4;
    }
    if (charging) flag |= 8;
    s.BatteryFlag = flag;
  }

  if (AnyStatus(batteries, "Discharging") && !charging) {
    auto rate = totals.SumKnown(&Battery::rate);
    if (rate && *rate > 0) {
      s.BatteryLifeTime = Seconds(totals.Sum(&Battery::now), *rate);
      s.BatteryFullLifeTime = Seconds(totals.Sum(&Battery::full), *rate);
    }
  }
  status = s;
  return true;
}

}  // namespace tavrel::platform
