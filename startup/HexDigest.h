#pragma once
// Digests in hexadecimal and hexadecimal texts read back as numbers and bytes:
// what the version gate's notice check and unmasking rest on.
#include <cstdint>

#include "text/Text.h"

namespace lumiq {

// Digest algorithm ids as the gate names them.
inline constexpr int kAlgorithmMd5 = 0x8003;
inline constexpr int kAlgorithmSha1 = 0x8004;
inline constexpr int kAlgorithmSha256 = 0x800C;

// The digest in upper-case hexadecimal; empty for another algorithm id or a
// digest length other than the algorithm's.
Text HashHex(const ByteSet& data, int algorithmId, int digestLength);
// 32 hexadecimal digits, lower case unless asked; `middle16`: digits 9 to 24.
Text Md5Hex(const ByteSet& data, bool upperCase = false, bool middle16 = false);

// From the last character towards the first, up to 16 hexadecimal digits;
// every other character is skipped. The last digit taken is the most significant.
std::int64_t HexToNumber(std::string_view text);
// Two characters at a time, by position, each pair read with HexToNumber.
ByteSet HexToBytes(std::string_view text);

}  // namespace lumiq
