#include "player/MediaPanel.h"

#include <cmath>
#include <limits>

#include "player/PlayerMembers.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// Numbers cross as doubles and come back as 32-bit integers truncated toward zero.
int Truncated(double value) {
  if (!std::isfinite(value)) return 0;
  double whole = std::trunc(value);
  if (whole > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (whole < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}

const char* MpvNameOf(std::string_view member) {
  const PlayerMember* entry = FindPlayerMember(member);
  return entry ? entry->mpvName : nullptr;
}

// "mm:ss", or "h:mm:ss" from an hour on, as a player shows a time.
Text TimeText(std::optional<double> seconds) {
  if (!seconds || *seconds < 0) return {};
  long whole = static_cast<long>(*seconds);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
  return text;
}

}  // namespace

MediaPanel::MediaPanel(PlayerSettings settings) : shared_(std::make_shared<Shared>()) {
  shared_->settings = std::move(settings);
}

MediaPanel::MediaPanel(const MediaPanel& other) : shared_(other.shared_) {}

MediaPanel::~MediaPanel() { Destroy(); }

PlayerSession* MediaPanel::Session() const {
  return shared_->session && shared_->session->Valid() ? shared_->session.get() : nullptr;
}

QWidget* MediaPanel::Host() const { return shared_->host; }

MpvHandle* MediaPanel::Player() const {
  PlayerSession* session = Session();
  return session ? &session->Mpv() : nullptr;
}

WId MediaPanel::Create(QWidget* parent, int x, int y, std::optional<int> width, std::optional<int> height,
                       std::optional<int> /*controlId: Qt children need none*/) {
  if (!parent) return 0;
  Destroy();  // one host window a panel
  auto* host = new PlayerHost(parent);
  host->setObjectName(QStringLiteral("播放器"));
  host->setGeometry(x, y, width.value_or(400), height.value_or(300));
  host->show();
  shared_->host = host;
  shared_->session = std::make_unique<PlayerSession>(host, shared_->settings);
  if (!shared_->session->Valid()) return 0;
  return host->winId();
}

void MediaPanel::Destroy() {
  // The player ends before its window goes: it draws into it.
  shared_->session.reset();
  if (shared_->host) {
    shared_->host->close();
    shared_->host->deleteLater();
    shared_->host = nullptr;
  }
}

QRect MediaPanel::Geometry() const { return shared_->host ? shared_->host->geometry() : QRect(); }

bool MediaPanel::MoveTo(const QRect& geometry) {
  if (!shared_->host) return false;
  shared_->host->setGeometry(geometry);
  shared_->host->update();
  return true;
}

int MediaPanel::Left() { return Geometry().x(); }
bool MediaPanel::Left(int value) { return MoveTo(QRect(QPoint(value, Top()), Geometry().size())); }
int MediaPanel::Top() { return Geometry().y(); }
bool MediaPanel::Top(int value) { return MoveTo(QRect(QPoint(Left(), value), Geometry().size())); }
int MediaPanel::Width() { return Geometry().width(); }
bool MediaPanel::Width(int value) { return MoveTo(QRect(Geometry().topLeft(), QSize(value, Height()))); }
int MediaPanel::Height() { return Geometry().height(); }
bool MediaPanel::Height(int value) { return MoveTo(QRect(Geometry().topLeft(), QSize(Width(), value))); }

void MediaPanel::Move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                      std::optional<int> height) {
  QRect now = Geometry();
  MoveTo(QRect(left.value_or(now.x()), top.value_or(now.y()), width.value_or(now.width()),
               height.value_or(now.height())));
}

bool MediaPanel::Visible(std::optional<bool> value) {
  QWidget* host = shared_->host;
  if (!host) return false;
  const bool wasVisible = host->isVisible();
  if (!value) return wasVisible;
  host->setVisible(*value);
  return wasVisible;
}

bool MediaPanel::Enabled(std::optional<bool> value) {
  QWidget* host = shared_->host;
  if (!host) return false;
  if (!value) return host->isEnabled();
  const bool wasDisabled = !host->isEnabled();
  host->setEnabled(*value);
  return wasDisabled;
}

int MediaPanel::ReadInt(std::string_view member) {
  MpvHandle* player = Player();
  const char* name = MpvNameOf(member);
  if (!player || !name) return 0;
  return Truncated(player->GetDouble(name).value_or(0));
}

bool MediaPanel::ReadFlag(std::string_view member) {
  MpvHandle* player = Player();
  const char* name = MpvNameOf(member);
  return player && name && player->GetFlag(name).value_or(false);
}

Text MediaPanel::ReadText(std::string_view member) {
  MpvHandle* player = Player();
  const char* name = MpvNameOf(member);
  if (!player || !name) return {};
  return Utf8ToGbk(player->GetString(name).value_or(std::string()));
}

Text MediaPanel::Url(std::optional<Text> value) {
  PlayerSession* session = Session();
  if (!session) return {};
  if (value) session->Load(GbkToUtf8(*value), shared_->autoStart);
  // The entry just loaded, also while it is still being opened.
  if (session->Mpv().GetInt("playlist-count").value_or(0) <= 0) return {};
  return ReadText("URL");
}

int MediaPanel::PlayState() {
  PlayerSession* session = Session();
  return session ? session->PlayState() : 0;
}

int MediaPanel::OpenState() {
  PlayerSession* session = Session();
  return session ? session->OpenState() : 0;
}

Text MediaPanel::Status() {
  if (!Session()) return {};
  switch (PlayState()) {
    case kStopped:
      return "Stopped";
    case kPaused:
      return "Paused";
    case kPlaying:
      return "Playing";
    case kBuffering:
      return "Buffering";
    case kMediaEnded:
      return "Media ended";
    case kTransitioning:
      return "Opening media";
    case kReady:
      return "Ready";
    default:
      return {};
  }
}

Text MediaPanel::VersionInfo() { return ReadText("versionInfo"); }
bool MediaPanel::IsOnline() { return ReadFlag("isOnline"); }
bool MediaPanel::Online(std::optional<bool>) { return ReadFlag("isOnline"); }

bool MediaPanel::FullScreen(std::optional<bool> value) {
  PlayerSession* session = Session();
  if (!session) return false;
  if (value) session->SetFullScreen(*value);
  return session->FullScreen();
}

bool MediaPanel::EnableContextMenu(std::optional<bool>) { return ReadFlag("enableContextMenu"); }

Text MediaPanel::UiMode(std::optional<Text> value) {
  MpvHandle* player = Player();
  if (!player) return {};
  if (value) {
    // "none" hides the on-screen controls; any other mode shows them.
    bool hidden = *value == "none" || *value == "invisible";
    player->Command({"script-message", "osc-visibility", hidden ? "never" : "auto", "no-osd"});
    shared_->uiMode = *value;
  }
  return shared_->uiMode;
}

bool MediaPanel::StretchToFit(std::optional<bool> value) {
  MpvHandle* player = Player();
  if (!player) return false;
  if (value) player->SetFlag("keepaspect", !*value);
  return !player->GetFlag("keepaspect").value_or(true);
}

bool MediaPanel::WindowlessVideo(std::optional<bool>) { return ReadFlag("windowlessVideo"); }
bool MediaPanel::IsRemote() { return ReadFlag("isRemote"); }

void MediaPanel::Play() {
  MpvHandle* player = Player();
  if (!player) return;
  if (PlayState() == kMediaEnded || PlayState() == kStopped) {
    std::optional<std::string> url = player->GetString("playlist/0/filename");
    if (url) Session()->Load(*url, true);
    return;
  }
  player->SetFlag("pause", false);
  player->SetDouble("speed", 1.0);
}

void MediaPanel::Pause() {
  if (MpvHandle* player = Player()) player->SetFlag("pause", true);
}

void MediaPanel::Stop() {
  if (MpvHandle* player = Player()) player->Command({"stop", "keep-playlist"});
}

void MediaPanel::FastForward() {
  if (MpvHandle* player = Player()) player->SetDouble("speed", 5.0);
}

void MediaPanel::FastReverse() {}  // mpv cannot play backwards

void MediaPanel::Next() {
  if (MpvHandle* player = Player()) player->Command({"playlist-next"});
}

void MediaPanel::Previous() {
  if (MpvHandle* player = Player()) player->Command({"playlist-prev"});
}

Text MediaPanel::CurrentPositionString() {
  MpvHandle* player = Player();
  return player ? TimeText(player->GetDouble("time-pos")) : Text();
}

double MediaPanel::CurrentPosition(std::optional<double> value) {
  MpvHandle* player = Player();
  if (!player) return 0;
  if (value) player->Command({"seek", std::to_string(*value).c_str(), "absolute+exact"});
  return player->GetDouble("time-pos").value_or(0);
}

Text MediaPanel::GetItemInfo(const Text& attribute) {
  MpvHandle* player = Player();
  if (!player) return {};
  std::optional<std::string> value;
  if (attribute == "Title")
    value = player->GetString("media-title");
  else if (attribute == "SourceURL")
    value = player->GetString("path");
  else if (attribute == "Duration")
    value = player->GetString("duration");
  else if (!attribute.empty())
    value = player->GetString(("metadata/by-key/" + GbkToUtf8(attribute)).c_str());
  return Utf8ToGbk(value.value_or(std::string()));
}

void MediaPanel::SetItemInfo(const Text&, const Text&) {}  // mpv's metadata cannot be written

Text MediaPanel::GetItemInfoByAtom(int index) {
  MpvHandle* player = Player();
  if (!player || index < 0) return {};
  return Utf8ToGbk(
      player->GetString(("metadata/list/" + std::to_string(index) + "/value").c_str()).value_or(""));
}

int MediaPanel::AttributeCount() { return ReadInt("attributeCount"); }

Text MediaPanel::DurationString() {
  MpvHandle* player = Player();
  return player ? TimeText(player->GetDouble("duration")) : Text();
}

int MediaPanel::Duration() { return ReadInt("duration"); }
int MediaPanel::MarkerCount() { return ReadInt("markerCount"); }
int MediaPanel::ImageSourceHeight() { return ReadInt("imageSourceHeight"); }
int MediaPanel::ImageSourceWidth() { return ReadInt("imageSourceWidth"); }
Text MediaPanel::Name() { return ReadText("name"); }
Text MediaPanel::SourceUrl() { return ReadText("sourceURL"); }

int MediaPanel::Volume(std::optional<int> value) {
  MpvHandle* player = Player();
  if (!player) return 0;
  if (value) player->SetDouble("volume", *value);
  return ReadInt("volume");
}

int MediaPanel::Balance(std::optional<int>) { return ReadInt("balance"); }

int MediaPanel::PlayCount(std::optional<int> value) {
  MpvHandle* player = Player();
  if (!player) return 0;
  if (value && *value >= 1) {
    if (*value == 1)
      player->SetString("loop-file", "no");
    else
      player->SetInt("loop-file", *value - 1);
  }
  std::optional<std::string> loop = player->GetString("loop-file");
  if (!loop || *loop == "no") return 1;
  if (*loop == "inf") return std::numeric_limits<int>::max();
  return Truncated(std::atof(loop->c_str())) + 1;
}

bool MediaPanel::Mute(std::optional<bool> value) {
  MpvHandle* player = Player();
  if (!player) return false;
  if (value) player->SetFlag("mute", *value);
  return ReadFlag("mute");
}

bool MediaPanel::AutoStart(std::optional<bool> value) {
  if (!Player()) return false;
  if (value) shared_->autoStart = *value;
  return shared_->autoStart;
}

int MediaPanel::FramesSkipped() { return ReadInt("framesSkipped"); }
int MediaPanel::EncodedFrameRate() { return ReadInt("encodedFrameRate"); }
int MediaPanel::DownloadProgress() { return ReadInt("downloadProgress"); }
int MediaPanel::MaxBandwidth(std::optional<int>) { return ReadInt("maxBandwidth"); }

int MediaPanel::BitRate() {
  MpvHandle* player = Player();
  if (!player) return 0;
  return Truncated(player->GetDouble("video-bitrate").value_or(0) +
                   player->GetDouble("audio-bitrate").value_or(0));
}

int MediaPanel::FrameRate() { return ReadInt("frameRate"); }

int MediaPanel::BufferingTime(std::optional<int> value) {
  MpvHandle* player = Player();
  if (!player) return 0;
  if (value) player->SetDouble("cache-secs", *value / 1000.0);
  return Truncated(player->GetDouble("cache-secs").value_or(0) * 1000.0);
}

int MediaPanel::BufferingProgress() { return ReadInt("bufferingProgress"); }
int MediaPanel::BufferingCount() { return ReadInt("bufferingCount"); }
int MediaPanel::ReceptionQuality() { return ReadInt("receptionQuality"); }
int MediaPanel::LostPackets() { return ReadInt("lostPackets"); }
int MediaPanel::ReceivedPackets() { return ReadInt("receivedPackets"); }
int MediaPanel::RecoveredPackets() { return ReadInt("recoveredPackets"); }
int MediaPanel::BandWidth() { return ReadInt("bandWidth"); }

}  // namespace lumiq
