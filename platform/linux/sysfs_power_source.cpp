#include "platform/linux/sysfs_power_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/unique_fd.h"

namespace tavrel::platform {

namespace {

// Readings: what the supplies' files hold, nothing interpreted yet.

enum class Unit { Energy, Charge };  // µWh and µW, or µAh and µA

struct Reading {
  std::int64_t value;
  Unit unit;
};

// One battery of the system; a member is empty when its file is missing or unreadable.
struct BatteryReadings {
  std::string status;                          // empty when unreadable
  std::optional<Reading> now, full;            // energy or charge
  std::optional<Reading> rate;                 // power or current, signed as the driver reports it
  std::optional<std::int64_t> capacity;        // percent
  std::optional<std::int64_t> design_voltage;  // µV
};

struct MainsReadings {
  bool online;
};

// The supplies that count, each list in the order of the supplies' names.
struct SupplyReadings {
  std::vector<BatteryReadings> batteries;  // present, and the system's rather than a peripheral's
  std::vector<MainsReadings> mains;        // mains and USB supplies that have an online file
};

// Longest attribute taken: sysfs serves at most a page per attribute.
constexpr std::size_t kMaxAttributeBytes = 4096;

// One attribute file of a supply, trailing blanks and newline removed; nothing when it cannot be read,
// is no regular file (a FIFO or device put in the way) or holds more than kMaxAttributeBytes.
std::optional<std::string> ReadAttribute(int dir, const char* name) {
  UniqueFd fd(::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char buffer[kMaxAttributeBytes + 1];
  std::size_t size = 0;
  while (size < sizeof buffer) {
    const ssize_t n = ::read(fd.Get(), buffer + size, sizeof buffer - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    size += static_cast<std::size_t>(n);
  }
  if (size > kMaxAttributeBytes) return std::nullopt;
  std::string text(buffer, size);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// One whole decimal number after optional blanks; nothing for anything else.
std::optional<std::int64_t> ParseNumber(std::string_view s) {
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

std::optional<std::int64_t> ReadNumber(int dir, const char* name) {
  auto text = ReadAttribute(dir, name);
  return text ? ParseNumber(*text) : std::nullopt;
}

// Where each quantity is read: the energy file, else the charge file as the fall-back.
struct QuantityFiles {
  const char* energy_file;
  const char* charge_file;
  std::optional<Reading> BatteryReadings::*member;
};
constexpr QuantityFiles kQuantityFiles[] = {
    {"energy_now", "charge_now", &BatteryReadings::now},
    {"energy_full", "charge_full", &BatteryReadings::full},
    {"power_now", "current_now", &BatteryReadings::rate},
};

BatteryReadings ReadBattery(int supply) {
  BatteryReadings battery;
  battery.status = ReadAttribute(supply, "status").value_or("");
  for (const QuantityFiles& q : kQuantityFiles) {
    if (auto energy = ReadNumber(supply, q.energy_file)) {
      battery.*q.member = Reading{*energy, Unit::Energy};
    } else if (auto charge = ReadNumber(supply, q.charge_file)) {
      battery.*q.member = Reading{*charge, Unit::Charge};
    }
  }
  battery.capacity = ReadNumber(supply, "capacity");
  battery.design_voltage = ReadNumber(supply, "voltage_min_design");
  return battery;
}

bool IsMainsType(std::string_view type) { return type == "Mains" || type == "USB" || type.starts_with("USB_"); }

// Adds one supply to readings when it counts. Only the files of a supply that counts are read.
void ReadSupply(int supply, SupplyReadings& readings) {
  auto type = ReadAttribute(supply, "type");
  if (!type) return;
  if (*type == "Battery") {
    if (auto present = ReadNumber(supply, "present"); present && *present == 0) return;
    if (ReadAttribute(supply, "scope") == "Device") return;  // a peripheral's, such as a mouse's
    readings.batteries.push_back(ReadBattery(supply));
  } else if (IsMainsType(*type)) {
    auto online = ReadAttribute(supply, "online");
    if (online) readings.mains.push_back(MainsReadings{ParseNumber(*online).value_or(0) != 0});
  }
}

// Every supply in root; nothing when root exists but cannot be listed.
std::optional<SupplyReadings> ReadSupplies(const std::string& root) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(root.c_str()), ::closedir);
  // A kernel without power-supply support has no class folder at all: no supplies, not a failure.
  if (!dir) return errno == ENOENT ? std::optional(SupplyReadings{}) : std::nullopt;

  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());

  SupplyReadings readings;
  for (const std::string& name : names) {
    UniqueFd supply(::openat(::dirfd(dir.get()), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (supply.Get() >= 0) ReadSupply(supply.Get(), readings);
  }
  return readings;
}

// Mapping: the readings in the encodings of SYSTEM_POWER_STATUS.

bool AnyStatus(const std::vector<BatteryReadings>& batteries, std::string_view status) {
  return std::any_of(batteries.begin(), batteries.end(), [&](const BatteryReadings& b) { return b.status == status; });
}

// What the batteries' states say about mains power when no mains supply reports: the first row that
// some battery matches.
struct StatusLine {
  std::string_view status;
  std::uint8_t line_status;
};
constexpr StatusLine kLineStatusByBatteryStatus[] = {
    {"Discharging", 0}, {"Charging", 1}, {"Full", 1}, {"Not charging", 1}};

std::uint8_t LineStatus(const SupplyReadings& readings) {
  if (!readings.mains.empty()) {
    const auto& mains = readings.mains;
    return std::any_of(mains.begin(), mains.end(), [](const MainsReadings& m) { return m.online; }) ? 1 : 0;
  }
  if (readings.batteries.empty()) return 1;
  for (const StatusLine& row : kLineStatusByBatteryStatus) {
    if (AnyStatus(readings.batteries, row.status)) return row.line_status;
  }
  return kUnknownLineStatus;
}

// Totals of one quantity over all batteries in one unit. When the batteries' units differ, charge is
// turned into energy with each battery's minimum design voltage, as UPower does; a battery that cannot
// be converted leaves the total unknown.
class Totals {
 public:
  explicit Totals(const std::vector<BatteryReadings>& batteries) : batteries_(batteries) {
    bool energy = false, charge = false;
    for (const BatteryReadings& b : batteries_) {
      for (const auto* r : {&b.now, &b.full, &b.rate}) {
        if (*r) ((*r)->unit == Unit::Energy ? energy : charge) = true;
      }
    }
    mixed_ = energy && charge;
  }

  // Every battery must contribute (now, full). Sums are kept as doubles: a driver's absurd values must
  // not overflow.
  std::optional<double> Sum(std::optional<Reading> BatteryReadings::*member) const {
    double sum = 0;
    for (const BatteryReadings& b : batteries_) {
      auto v = Value(b, b.*member);
      if (!v) return std::nullopt;
      sum += *v;
    }
    return sum;
  }

  // Batteries without a rate contribute nothing; unknown when none has one. Magnitudes, because the
  // sign of current_now differs between drivers.
  std::optional<double> Rate() const {
    std::optional<double> sum;
    for (const BatteryReadings& b : batteries_) {
      if (auto v = Value(b, b.rate)) sum = sum.value_or(0) + std::abs(*v);
    }
    return sum;
  }

 private:
  std::optional<double> Value(const BatteryReadings& b, const std::optional<Reading>& r) const {
    if (!r) return std::nullopt;
    const auto value = static_cast<double>(r->value);
    if (!mixed_ || r->unit == Unit::Energy) return value;
    if (!b.design_voltage || *b.design_voltage <= 0) return std::nullopt;
    return value * static_cast<double>(*b.design_voltage) / 1e6;  // µAh × µV → µWh
  }

  const std::vector<BatteryReadings>& batteries_;
  bool mixed_ = false;
};

// Total now over total full, else the capacities averaged.
std::uint8_t Percent(const std::vector<BatteryReadings>& batteries, const Totals& totals) {
  auto now = totals.Sum(&BatteryReadings::now);
  auto full = totals.Sum(&BatteryReadings::full);
  if (now && full && *full > 0) {
    double p = std::round(100.0 * *now / *full);
    return static_cast<std::uint8_t>(std::clamp(p, 0.0, 100.0));
  }
  std::int64_t sum = 0, count = 0;
  for (const BatteryReadings& b : batteries) {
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

SystemPowerStatus MapReadings(const SupplyReadings& readings) {
  const std::vector<BatteryReadings>& batteries = readings.batteries;
  SystemPowerStatus s = StatusBeforeBatteryFigures(LineStatus(readings), !batteries.empty());
  if (batteries.empty()) return s;
  Totals totals(batteries);
  s.BatteryLifePercent = Percent(batteries, totals);
  // A battery's state is known when any battery has a status file.
  const bool any_status =
      std::any_of(batteries.begin(), batteries.end(), [](const BatteryReadings& b) { return !b.status.empty(); });
  s.BatteryFlag = BatteryFlagOf(s.BatteryLifePercent, any_status, AnyStatus(batteries, "Charging"));
  // Life times only while discharging, the time to full only while charging, each with a known rate.
  auto rate = totals.Rate();
  if (!rate || *rate <= 0) return s;
  const bool charging = AnyStatus(batteries, "Charging"), discharging = AnyStatus(batteries, "Discharging");
  auto now = totals.Sum(&BatteryReadings::now);
  auto full = totals.Sum(&BatteryReadings::full);
  if (discharging && !charging) {
    s.BatteryLifeTime = Seconds(now, *rate);
    s.BatteryFullLifeTime = Seconds(full, *rate);
  } else if (charging && !discharging && now && full) {
    // The energy still missing at the present rate.
    s.BatteryTimeToFull = Seconds(*full - *now, *rate);
  }
  return s;
}

}  // namespace

std::string PowerSupplyDir() {
  const char* dir = std::getenv("TAVREL_POWER_SUPPLY_DIR");
  return dir && *dir ? dir : "/sys/class/power_supply";
}

SysfsPowerSource::SysfsPowerSource(std::string root) : root_(std::move(root)) {}

bool SysfsPowerSource::GetSystemPowerStatus(SystemPowerStatus& status) {
  auto readings = ReadSupplies(root_);
  if (!readings) return false;
  status = MapReadings(*readings);
  return true;
}

}  // namespace tavrel::platform
