#pragma once
// What a download task is made of, member by member, as handed to AddTask.
#include <cstdint>
#include <functional>

#include "text/Text.h"

namespace lumiq {

// The engine's events.
enum DownloadEvent : int {
  kTaskEnded = 4,         // value: the length the task reached; value2: its final total (-1: not complete);
                          // source: why it ended (a TaskEnding)
  kReceivingStarted = 6,  // the task data and local path are available from now on
  kProgress = 16,         // value: bytes received so far
  kFileExists = 18,       // value: size of the existing file; value2: the task's total length
};

// Answers to kFileExists.
enum FileExistsAnswer : int { kPickFreeName = 0, kGiveUp = 1, kUseNewFileName = 2 };

// Called on the engine's thread; the answer matters for kFileExists only.
// `source` is 0 but for kTaskEnded.
using DownloadEventHandler =
    std::function<int(int code, int source, std::int64_t value, std::int64_t value2, int task)>;

struct TaskDescription {
  int kindFlags = 1;           // 1
  Text url;                    // 2
  Text localFilePath;          // 3: a path, or a folder ending in "/" (named after the address)
  Text ftpUser = "anonymous";  // 4
  Text ftpPassword = "anonymous@lumiq.example";  // 5
  int connections = 1;                // 6: ranges fetched in parallel when the server accepts ranges
  std::int64_t speedLimit = 0;        // 7: bytes per second for the whole task; 0: none
  int connectTimeoutMs = 20000;       // 8
  int sendTimeoutMs = 20000;          // 9: no byte sent for this long ends a connection
  int receiveTimeoutMs = 20000;       // 10: no byte received for this long ends a connection
  int stopWaitMs = 1000;              // 11: how long a stop waits for the connections
  int readStepBytes = 20480;          // 12: ignored (curl sizes its own reads)
  int setting13 = 1024;               // 13: ignored
  int setting14 = 0;                  // 14: ignored
  DownloadEventHandler eventHandler;  // 15
  Text setting16;                     // 16: ignored
  int ftpTransferType = 1;            // 17: 1 binary, 2 text, 3 by extension against member 18
  Text ftpBinaryTypes = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";  // 18
  Text setting19;                                             // 19: ignored
  Text setting20;                                             // 20: ignored
};

// Engine-wide, applied to the tasks added afterwards.
struct NetworkOptions {
  int receiveBufferBytes = 20480;
  int retryWaitMs = 5000;
  int retryCount = 2;
};

}  // namespace lumiq
