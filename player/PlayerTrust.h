#pragma once
// The certificates the player trusts for https. Its TLS loads the system's
// store only when it is given no CA file, so when the program carries a CA
// of its own the player gets one file holding both.
#include <filesystem>
#include <string>

namespace lumiq {

// Empty when `extraPem` is empty (the player then uses the system's store
// alone); otherwise a private file (mode 0600) with the system's bundle and
// `extraPem`, written under `folder`. Empty when it cannot be written.
std::filesystem::path PlayerTrustFile(const std::string& extraPem, const std::filesystem::path& folder);

}  // namespace lumiq
