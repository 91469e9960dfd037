#pragma once
// RAII over one libmpv player, with the reads, writes and commands the panel
// makes of it. Every read of a property the player does not have (or has not
// yet, while nothing is loaded) gives nothing.
#include <mpv/client.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace lumiq {

class MpvHandle final {
 public:
  MpvHandle() = default;
  ~MpvHandle() { Reset(); }
  MpvHandle(const MpvHandle&) = delete;
  MpvHandle& operator=(const MpvHandle&) = delete;

  // A new player, not yet initialised; false when libmpv refuses (for example
  // under a numeric locale other than "C").
  bool Create();
  // After the options: false, and no player, when it cannot start.
  bool Initialize();
  void Reset();  // ends the player and waits for its threads
  mpv_handle* Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  bool SetOption(const char* name, const std::string& value);
  std::optional<std::string> GetString(const char* property) const;
  std::optional<double> GetDouble(const char* property) const;
  std::optional<std::int64_t> GetInt(const char* property) const;
  std::optional<bool> GetFlag(const char* property) const;
  bool SetString(const char* property, const std::string& value);
  bool SetDouble(const char* property, double value);
  bool SetInt(const char* property, std::int64_t value);
  bool SetFlag(const char* property, bool value);
  bool Command(std::initializer_list<const char*> arguments);

 private:
  mpv_handle* handle_ = nullptr;
};

}  // namespace lumiq
