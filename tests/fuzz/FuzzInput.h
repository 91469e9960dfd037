#pragma once
// Cuts a fuzzer's input into pieces at 0xFF 0x00 pairs, so one input can feed
// several arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> FuzzPieces(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> pieces(count);
  std::size_t piece = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (piece + 1 < count && i + 1 < size && data[i] == 0xFF && data[i + 1] == 0x00) {
      ++piece;
      ++i;
      continue;
    }
    pieces[piece] += static_cast<char>(data[i]);
  }
  return pieces;
}

#define FUZZ_CHECK(condition)           \
  do {                                  \
    if (!(condition)) __builtin_trap(); \
  } while (0)
