#pragma once
// The window's rename prompt, asked from the engine's thread when a file of
// the same name exists; the window shows it on its own thread.
#include <optional>

#include "text/Text.h"

namespace lumiq {

class RenamePrompt {
 public:
  virtual ~RenamePrompt() = default;
  // The name the user typed, or nothing when cancelled (or when the prompt
  // cannot be shown any more: the task was stopped or the program ends).
  virtual std::optional<Text> AskNewFileName() = 0;
  // Answers a prompt that is open now as cancelled (any thread).
  virtual void CancelPending() = 0;
};

}  // namespace lumiq
