#pragma once
// The key whose MD5 digest checks the stored notice, and the mask that hides
// its bytes. The stored notice itself is made from these at build time.
namespace lumiq {

// "Lumiq课堂更新密钥" in GBK: 17 bytes.
inline constexpr const char* kNoticeKey = "Lumiq\xBF\xCE\xCC\xC3\xB8\xFC\xD0\xC2\xC3\xDC\xD4\xBF";
inline constexpr int kNoticeMask = 0x5A3C;  // only its low 8 bits take effect

}  // namespace lumiq
