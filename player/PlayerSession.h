#pragma once
// One player in its host window: libmpv started with the panel's settings,
// its events drained on the window thread (the wakeup callback only queues a
// call), the play and open states followed as a player control reports
// them, and full screen made by the main window, which the host then covers.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <string>

#include "player/MpvHandle.h"
#include "player/PlayerHost.h"

namespace lumiq {

struct PlayerSettings {
  std::string videoOutput = "gpu,x11";  // tests may give "null"
  std::string audioOutput;              // empty: mpv's own choice, null when no device answers
  std::string caFile;                   // certificates trusted for https; empty: the system's
};

// The codes a player control reports.
enum PlayStateCode : int {
  kUndefined = 0,
  kStopped = 1,
  kPaused = 2,
  kPlaying = 3,
  kBuffering = 6,
  kMediaEnded = 8,
  kTransitioning = 9,
  kReady = 10
};
enum OpenStateCode : int { kOpenUndefined = 0, kNoMedia = 6, kMediaOpening = 12, kMediaOpen = 13 };

class PlayerSession final : public QObject {
  Q_OBJECT

 public:
  PlayerSession(PlayerHost* host, const PlayerSettings& settings);
  ~PlayerSession() override;

  bool Valid() const { return static_cast<bool>(mpv_); }
  MpvHandle& Mpv() { return mpv_; }
  PlayerHost* Host() const { return host_; }
  int PlayState() const { return playState_; }
  int OpenState() const { return openState_; }

  // Loads an address (UTF-8) in place of the current one; an empty one stops
  // playback and clears the picture.
  // The states change at once, not when mpv's events arrive, so that a call
  // right after (a play after a stop or a load) sees what it follows.
  void Load(const std::string& url, bool autoStart);
  // Stops playback, the address kept for a play to start it again.
  void Stop();
  void SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }
  // Whether an address starts playing when loaded (else it opens paused).
  bool AutoStart() const { return autoStart_; }
  void SetAutoStart(bool on) { autoStart_ = on; }
  // On: a video smaller than the panel is enlarged to fill it; off: it keeps
  // its own size. A larger one is scaled down either way, the aspect kept;
  // full screen always fills the screen.
  bool StretchToFit() const { return stretchToFit_; }
  void SetStretchToFit(bool on);

 signals:
  void playbackStarted();  // the first frame of a file is shown
  void playbackEnded();    // a file is closed: ended, stopped, failed or replaced

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void Wakeup(void* self);
  void DrainEvents();
  void OnPropertyChange(const mpv_event_property& property);
  void FitHostToWindow();
  void ApplyScaling();

  QPointer<PlayerHost> host_;
  MpvHandle mpv_;
  int playState_ = kUndefined;
  int openState_ = kOpenUndefined;
  bool paused_ = false;
  bool buffering_ = false;
  bool fullScreen_ = false;
  bool autoStart_ = true;
  bool stretchToFit_ = true;
  // What full screen lifted, to be put back.
  QRect hostGeometry_;
  QRect windowGeometry_;
  QSize savedMinimum_, savedMaximum_, clientMinimum_, clientMaximum_;
};

}  // namespace lumiq
