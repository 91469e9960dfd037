#pragma once
// Why a download task ended. The engine raises it with the task's end event,
// the manager keeps it with the task's other values, and the download commands
// decide from it whether a lesson waits for the network, fails, or ends the run.

namespace lumiq {

enum class TaskEnding : int {
  None = 0,      // no task has ended yet
  Complete = 1,  // the whole file is saved
  Stopped = 2,   // stopped by the program (StopDownload, exit)
  Refused = 3,   // an answer that waiting will not change (4xx, bad certificate, empty file…)
  Network = 4,   // the network or the server failed (refused connection, stall, reset, 5xx, 408, 429)
  Local = 5,     // the local file could not be written (disk full, read-only, no permission…)
};

}  // namespace lumiq
