#include "player/PlayerSession.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>

namespace lumiq {

PlayerSession::PlayerSession(PlayerHost* host, const PlayerSettings& settings) : host_(host) {
  if (!host_ || !mpv_.Create()) return;
  // Every option before the player starts: libmpv reads no configuration.
  mpv_.SetOption("wid", std::to_string(static_cast<std::int64_t>(host_->winId())));
  // The player draws into an X11 window: without one (an offscreen platform)
  // there is nothing to draw into. Only X11 contexts are tried, so no
  // Wayland probe runs for a window that is X11 in any case.
  const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
  mpv_.SetOption("vo", x11 ? settings.videoOutput : "null");
  mpv_.SetOption("gpu-context", "x11egl,x11");
  mpv_.SetOption("gpu-sw", "yes");  // a desktop without a GPU renders in software
  if (!settings.audioOutput.empty()) mpv_.SetOption("ao", settings.audioOutput);
  mpv_.SetOption("audio-fallback-to-null", "yes");  // no sound device: play on in silence
  mpv_.SetOption("osc", "yes");
  // Idle, the panel is plain black: no logo, no invitation to drop files.
  mpv_.SetOption("script-opts", "osc-idlescreen=no");
  mpv_.SetOption("volume-max", "100");
  mpv_.SetOption("keepaspect", "yes");  // video-unscaled works only with it
  mpv_.SetOption("video-unscaled", "no");
  mpv_.SetOption("load-scripts", "no");
  mpv_.SetOption("input-default-bindings", "yes");
  mpv_.SetOption("input-vo-keyboard", "no");
  mpv_.SetOption("force-window", "yes");
  mpv_.SetOption("idle", "yes");
  mpv_.SetOption("keep-open", "no");
  mpv_.SetOption("ytdl", "no");
  mpv_.SetOption("terminal", "no");
  mpv_.SetOption("tls-verify", "yes");
  if (!settings.caFile.empty()) mpv_.SetOption("tls-ca-file", settings.caFile);
  if (!mpv_.Initialize()) return;

  // A click on the video gives the panel the keyboard; a double click
  // switches full screen, which the panel carries out (mpv cannot, in a
  // window it does not own). The panel keeps the full-screen state itself:
  // mpv reports a property only when it differs from the last report, so a
  // quick on and off would go unseen.
  mpv_.Command({"keybind", "MBTN_LEFT", "script-message lumiq-focus"});
  mpv_.Command({"keybind", "MBTN_LEFT_DBL", "script-message lumiq-fullscreen"});
  mpv_observe_property(mpv_.Get(), 0, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(mpv_.Get(), 0, "paused-for-cache", MPV_FORMAT_FLAG);
  mpv_set_wakeup_callback(mpv_.Get(), &PlayerSession::Wakeup, this);
  host_->SetKeyHandler([this](const char* key) {
    if (std::strcmp(key, "ESC") == 0)
      SetFullScreen(false);
    else
      mpv_.Command({"keypress", key});
  });
  host_->SetDoubleClickHandler([this] { SetFullScreen(!fullScreen_); });
}

PlayerSession::~PlayerSession() {
  if (fullScreen_) SetFullScreen(false);
  if (mpv_) mpv_set_wakeup_callback(mpv_.Get(), nullptr, nullptr);
  mpv_.Reset();  // no event arrives any more
  if (host_) {
    host_->SetKeyHandler(nullptr);
    host_->SetDoubleClickHandler(nullptr);
  }
}

void PlayerSession::Wakeup(void* self) {
  // Any thread of the player's: only a queued call.
  QMetaObject::invokeMethod(static_cast<PlayerSession*>(self), &PlayerSession::DrainEvents,
                            Qt::QueuedConnection);
}

void PlayerSession::Load(const std::string& url, bool autoStart) {
  if (url.empty()) {
    mpv_.Command({"stop"});
    playState_ = kStopped;
    openState_ = kOpenUndefined;
    return;
  }
  mpv_.Command({"loadfile", url.c_str(), "replace", autoStart ? "pause=no" : "pause=yes"});
  playState_ = kTransitioning;
  openState_ = kMediaOpening;
}

void PlayerSession::Stop() {
  mpv_.Command({"stop", "keep-playlist"});
  playState_ = kStopped;
  openState_ = kOpenUndefined;
}

void PlayerSession::DrainEvents() {
  while (mpv_) {
    mpv_event* event = mpv_wait_event(mpv_.Get(), 0);
    if (!event || event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_START_FILE:
        openState_ = kMediaOpening;
        playState_ = kTransitioning;
        break;
      case MPV_EVENT_FILE_LOADED:
        openState_ = kMediaOpen;
        playState_ = paused_ ? kPaused : kPlaying;
        break;
      case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackStarted();
        break;
      case MPV_EVENT_END_FILE: {
        auto* end = static_cast<mpv_event_end_file*>(event->data);
        if (end->reason == MPV_END_FILE_REASON_EOF) {
          playState_ = kMediaEnded;
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
          playState_ = kReady;
          openState_ = kNoMedia;
        } else if (end->reason == MPV_END_FILE_REASON_STOP) {
          playState_ = kStopped;
        }
        emit playbackEnded();
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE:
        OnPropertyChange(*static_cast<mpv_event_property*>(event->data));
        break;
      case MPV_EVENT_CLIENT_MESSAGE: {
        auto* message = static_cast<mpv_event_client_message*>(event->data);
        if (message->num_args > 0 && std::strcmp(message->args[0], "lumiq-focus") == 0 && host_)
          host_->setFocus(Qt::MouseFocusReason);
        if (message->num_args > 0 && std::strcmp(message->args[0], "lumiq-fullscreen") == 0)
          SetFullScreen(!fullScreen_);
        break;
      }
      default:
        break;
    }
  }
}

void PlayerSession::OnPropertyChange(const mpv_event_property& property) {
  if (property.format != MPV_FORMAT_FLAG || !property.data) return;
  const bool on = *static_cast<int*>(property.data) != 0;
  const std::string_view name = property.name;
  if (name == "pause") paused_ = on;
  if (name == "paused-for-cache") buffering_ = on;
  if (openState_ == kMediaOpen &&
      (playState_ == kPlaying || playState_ == kPaused || playState_ == kBuffering))
    playState_ = buffering_ ? kBuffering : paused_ ? kPaused : kPlaying;
}

void PlayerSession::SetStretchToFit(bool on) {
  stretchToFit_ = on;
  ApplyScaling();
}

void PlayerSession::ApplyScaling() {
  mpv_.SetString("video-unscaled", stretchToFit_ || fullScreen_ ? "no" : "downscale-big");
}

void PlayerSession::SetFullScreen(bool on) {
  if (!host_ || on == fullScreen_) return;
  QWidget* window = host_->window();
  QWidget* client = host_->parentWidget();
  fullScreen_ = on;
  if (on) {
    // mpv cannot make a window it does not own full screen: the main window
    // goes full screen, its fixed size lifted, and the host covers it.
    hostGeometry_ = host_->geometry();
    savedMinimum_ = window->minimumSize();
    savedMaximum_ = window->maximumSize();
    clientMinimum_ = client->minimumSize();
    clientMaximum_ = client->maximumSize();
    client->setMinimumSize(0, 0);
    client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    windowGeometry_ = window->geometry();
    window->installEventFilter(this);
    // Without a window manager nobody resizes a window for full screen.
    if (QScreen* screen = window->screen()) window->setGeometry(screen->geometry());
    window->showFullScreen();
    FitHostToWindow();
  } else {
    window->removeEventFilter(this);
    window->showNormal();
    window->setMinimumSize(savedMinimum_);
    window->setMaximumSize(savedMaximum_);
    window->setGeometry(windowGeometry_);
    client->setMinimumSize(clientMinimum_);
    client->setMaximumSize(clientMaximum_);
    host_->setGeometry(hostGeometry_);
  }
  ApplyScaling();
}

bool PlayerSession::eventFilter(QObject* watched, QEvent* event) {
  if (fullScreen_ && host_ && watched == host_->window() && event->type() == QEvent::Resize)
    FitHostToWindow();
  return QObject::eventFilter(watched, event);
}

void PlayerSession::FitHostToWindow() {
  QWidget* window = host_->window();
  QWidget* client = host_->parentWidget();
  client->resize(window->size());
  host_->setGeometry(QRect(client->mapFrom(window, QPoint(0, 0)), window->size()));
  host_->raise();
}

}  // namespace lumiq
