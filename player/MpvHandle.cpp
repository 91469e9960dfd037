/*
 * Owns at most one libmpv handle and turns its C calls into bool and optional results. Create
 * replaces any handle already held, the options are set next, and Initialize then starts the
 * player or drops the handle. Every read or write without a handle fails at once.
 */
#include "player/MpvHandle.h"

#include <vector>

namespace lumiq {

bool MpvHandle::Create() {
  Reset();
  handle_ = mpv_create();
  return handle_ != nullptr;
}

bool MpvHandle::Initialize() {
  // A negative mpv result is an error; the half-made handle is then destroyed, so a failed start
  // leaves nothing held.
  if (handle_ && mpv_initialize(handle_) >= 0) return true;
  Reset();
  return false;
}

void MpvHandle::Reset() {
  if (handle_) mpv_terminate_destroy(handle_);
  handle_ = nullptr;
}

bool MpvHandle::SetOption(const char* name, const std::string& value) {
  return handle_ && mpv_set_option_string(handle_, name, value.c_str()) >= 0;
}

std::optional<std::string> MpvHandle::GetString(const char* property) const {
  if (!handle_) return std::nullopt;
  char* value = mpv_get_property_string(handle_, property);
  if (!value) return std::nullopt;
  std::string text(value);
  // mpv allocates the returned string, so it is copied before mpv_free releases it.
  mpv_free(value);
  return text;
}

std::optional<double> MpvHandle::GetDouble(const char* property) const {
  double value = 0;
  if (!handle_ || mpv_get_property(handle_, property, MPV_FORMAT_DOUBLE, &value) < 0) return std::nullopt;
  return value;
}

std::optional<std::int64_t> MpvHandle::GetInt(const char* property) const {
  std::int64_t value = 0;
  if (!handle_ || mpv_get_property(handle_, property, MPV_FORMAT_INT64, &value) < 0) return std::nullopt;
  return value;
}

std::optional<bool> MpvHandle::GetFlag(const char* property) const {
  int value = 0;
  if (!handle_ || mpv_get_property(handle_, property, MPV_FORMAT_FLAG, &value) < 0) return std::nullopt;
  return value != 0;
}

bool MpvHandle::SetString(const char* property, const std::string& value) {
  return handle_ && mpv_set_property_string(handle_, property, value.c_str()) >= 0;
}

bool MpvHandle::SetDouble(const char* property, double value) {
  return handle_ && mpv_set_property(handle_, property, MPV_FORMAT_DOUBLE, &value) >= 0;
}

bool MpvHandle::SetInt(const char* property, std::int64_t value) {
  return handle_ && mpv_set_property(handle_, property, MPV_FORMAT_INT64, &value) >= 0;
}

bool MpvHandle::SetFlag(const char* property, bool value) {
  // MPV_FORMAT_FLAG reads and writes an int, hence the conversion both here and in GetFlag.
  int flag = value ? 1 : 0;
  return handle_ && mpv_set_property(handle_, property, MPV_FORMAT_FLAG, &flag) >= 0;
}

bool MpvHandle::Command(std::initializer_list<const char*> arguments) {
  if (!handle_) return false;
  std::vector<const char*> list(arguments);
  // mpv_command expects a null-terminated argument array, so the terminator is added after the
  // caller's arguments.
  list.push_back(nullptr);
  return mpv_command(handle_, list.data()) >= 0;
}

}  // namespace lumiq
