#pragma once
// Medians and ranges of repeated timings, printed the same way by every bench driver.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct Timings {
  std::string name;
  std::vector<double> seconds;

  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  void Print() const {
    auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
    std::printf("%-34s median %9.3f ms   min %9.3f   max %9.3f   (%zu rounds)\n", name.c_str(),
                Median() * 1e3, *low * 1e3, *high * 1e3, seconds.size());
  }
};
