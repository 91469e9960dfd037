/*
 * Wraps a native host window and the player session that draws into it, with getters and setters
 * for the window and for player members. All state sits in one Shared block held by a shared_ptr,
 * so copies of a panel act on the same host and session. Create makes the host and then the
 * session, and Destroy ends the session before closing the host. Player operations go through
 * Member, which looks the name up in the player member table and runs that entry's write and read.
 */
#include "player/MediaPanel.h"

namespace lumiq {
namespace {

// A value given to an operation, as it crosses a member (numbers as doubles).
std::optional<MemberValue> Number(std::optional<int> value) {
  // Member values carry numbers as doubles, so an int is widened here; no value stays no value,
  // and Member then reads without writing.
  return value ? std::optional<MemberValue>(static_cast<double>(*value)) : std::nullopt;
}

std::optional<MemberValue> Number(std::optional<double> value) {
  return value ? std::optional<MemberValue>(*value) : std::nullopt;
}

std::optional<MemberValue> Flag(std::optional<bool> value) {
  return value ? std::optional<MemberValue>(*value) : std::nullopt;
}

std::optional<MemberValue> Words(std::optional<Text> value) {
  return value ? std::optional<MemberValue>(*value) : std::nullopt;
}

}  // namespace

MediaPanel::MediaPanel(PlayerSettings settings) : shared_(std::make_shared<Shared>()) {
  shared_->settings = std::move(settings);
}

MediaPanel::MediaPanel(const MediaPanel& other) : shared_(other.shared_) {}

MediaPanel::~MediaPanel() { Destroy(); }

// Null before Create, and also when a session exists but reports that it is not valid, so every
// member operation then gives an empty value.
PlayerSession* MediaPanel::Session() const {
  return shared_->session && shared_->session->Valid() ? shared_->session.get() : nullptr;
}

QWidget* MediaPanel::Host() const { return shared_->host; }

WId MediaPanel::Create(QWidget* parent, int x, int y, std::optional<int> width, std::optional<int> height,
                       std::optional<int> /*controlId: Qt children need none*/) {
  if (!parent) return 0;
  Destroy();  // one host window a panel
  // The host is a child of parent, so Qt owns it; the QPointer in shared_ turns null if Qt deletes
  // the host first.
  auto* host = new PlayerHost(parent);
  host->setObjectName(QStringLiteral("播放器"));
  // A missing width or height defaults to 400 by 300.
  host->setGeometry(x, y, width.value_or(400), height.value_or(300));
  host->show();
  shared_->host = host;
  shared_->session = std::make_unique<PlayerSession>(host, shared_->settings);
  // On failure the shown host stays in shared_, so a later Destroy or Create removes it; 0 tells
  // the caller there is no player.
  if (!shared_->session->Valid()) return 0;
  return host->winId();
}

void MediaPanel::Destroy() {
  // The player ends before its window goes: it draws into it.
  shared_->session.reset();
  if (shared_->host) {
    shared_->host->close();
    // close hides the window now; deleteLater removes it once control returns to the event loop.
    shared_->host->deleteLater();
    shared_->host = nullptr;
  }
}

// Without a host this is an empty rectangle, so Left, Top, Width and Height all read 0.
QRect MediaPanel::Geometry() const { return shared_->host ? shared_->host->geometry() : QRect(); }

bool MediaPanel::MoveTo(const QRect& geometry) {
  if (!shared_->host) return false;
  shared_->host->setGeometry(geometry);
  shared_->host->update();
  return true;
}

int MediaPanel::Left() { return Geometry().x(); }
// Each single setter keeps the other three values: Left(50) on a host at (10, 20) sized 400x300
// moves it to (50, 20) and keeps the size.
bool MediaPanel::Left(int value) { return MoveTo(QRect(QPoint(value, Top()), Geometry().size())); }
int MediaPanel::Top() { return Geometry().y(); }
bool MediaPanel::Top(int value) { return MoveTo(QRect(QPoint(Left(), value), Geometry().size())); }
int MediaPanel::Width() { return Geometry().width(); }
bool MediaPanel::Width(int value) { return MoveTo(QRect(Geometry().topLeft(), QSize(value, Height()))); }
int MediaPanel::Height() { return Geometry().height(); }
bool MediaPanel::Height(int value) { return MoveTo(QRect(Geometry().topLeft(), QSize(Width(), value))); }

void MediaPanel::Move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                      std::optional<int> height) {
  // Only the given values change; Move(std::nullopt, 100) sets the top to 100 and keeps left,
  // width and height.
  QRect now = Geometry();
  MoveTo(QRect(left.value_or(now.x()), top.value_or(now.y()), width.value_or(now.width()),
               height.value_or(now.height())));
}

bool MediaPanel::Visible(std::optional<bool> value) {
  QWidget* host = shared_->host;
  if (!host) return false;
  // The result is the visibility before any change, whether or not a value is given.
  const bool wasVisible = host->isVisible();
  if (!value) return wasVisible;
  host->setVisible(*value);
  return wasVisible;
}

bool MediaPanel::Enabled(std::optional<bool> value) {
  QWidget* host = shared_->host;
  if (!host) return false;
  if (!value) return host->isEnabled();
  // When setting, the result is whether the host was disabled before, not its new state; when
  // reading, it is the current enabled state.
  const bool wasDisabled = !host->isEnabled();
  host->setEnabled(*value);
  return wasDisabled;
}

MemberValue MediaPanel::Member(std::string_view member, std::optional<MemberValue> value,
                               std::span<const MemberValue> arguments) {
  PlayerSession* session = Session();
  const PlayerMember* entry = FindPlayerMember(member);
  // An unknown member name or no valid session gives an empty value, which TextOf, WholeOf and
  // FlagOf turn into empty text, 0 or false.
  if (!session || !entry) return {};
  // Commands run their write even without a value; read-only members, and entries with no write,
  // ignore a given value.
  if ((value || entry->access == MemberAccess::Command) && entry->write)
    entry->write(*session, value.value_or(MemberValue()));
  // Commands give nothing back, and members with no read (such as isOnline) give an empty value.
  // Volume(50) writes 50.0 through the table's write, then reads the volume back, and WholeOf
  // truncates it.
  if (entry->access == MemberAccess::Command || !entry->read) return {};
  return entry->read(*session, arguments);
}

Text MediaPanel::Url(std::optional<Text> value) { return TextOf(Member("URL", Words(value))); }
int MediaPanel::PlayState() { return WholeOf(Member("playState")); }
int MediaPanel::OpenState() { return WholeOf(Member("openState")); }
Text MediaPanel::Status() { return TextOf(Member("status")); }
Text MediaPanel::VersionInfo() { return TextOf(Member("versionInfo")); }
bool MediaPanel::IsOnline() { return FlagOf(Member("isOnline")); }
bool MediaPanel::Online(std::optional<bool> value) { return FlagOf(Member("isOnline", Flag(value))); }
bool MediaPanel::FullScreen(std::optional<bool> value) { return FlagOf(Member("fullScreen", Flag(value))); }
bool MediaPanel::EnableContextMenu(std::optional<bool> value) {
  return FlagOf(Member("enableContextMenu", Flag(value)));
}
Text MediaPanel::UiMode(std::optional<Text> value) { return TextOf(Member("uiMode", Words(value))); }
bool MediaPanel::StretchToFit(std::optional<bool> value) {
  return FlagOf(Member("stretchToFit", Flag(value)));
}
bool MediaPanel::WindowlessVideo(std::optional<bool> value) {
  return FlagOf(Member("windowlessVideo", Flag(value)));
}
bool MediaPanel::IsRemote() { return FlagOf(Member("isRemote")); }

void MediaPanel::Play() { Member("play"); }
void MediaPanel::Pause() { Member("pause"); }
void MediaPanel::Stop() { Member("stop"); }
void MediaPanel::FastForward() { Member("fastForward"); }
void MediaPanel::FastReverse() { Member("fastReverse"); }
void MediaPanel::Next() { Member("next"); }
void MediaPanel::Previous() { Member("previous"); }
Text MediaPanel::CurrentPositionString() { return TextOf(Member("currentPositionString")); }
double MediaPanel::CurrentPosition(std::optional<double> value) {
  return NumberOf(Member("currentPosition", Number(value)));
}

Text MediaPanel::GetItemInfo(const Text& attribute) {
  // Method members take their inputs as arguments, not as a value, so Member skips the write and
  // passes the arguments to the read.
  const MemberValue arguments[] = {attribute};
  return TextOf(Member("getItemInfo", std::nullopt, arguments));
}
void MediaPanel::SetItemInfo(const Text& attribute, const Text& value) {
  const MemberValue arguments[] = {attribute, value};
  Member("setItemInfo", std::nullopt, arguments);
}
Text MediaPanel::GetItemInfoByAtom(int index) {
  // The index travels as a double, like every number in a member value.
  const MemberValue arguments[] = {static_cast<double>(index)};
  return TextOf(Member("getItemInfoByAtom", std::nullopt, arguments));
}
int MediaPanel::AttributeCount() { return WholeOf(Member("attributeCount")); }
Text MediaPanel::DurationString() { return TextOf(Member("durationString")); }
int MediaPanel::Duration() { return WholeOf(Member("duration")); }
int MediaPanel::MarkerCount() { return WholeOf(Member("markerCount")); }
int MediaPanel::ImageSourceHeight() { return WholeOf(Member("imageSourceHeight")); }
int MediaPanel::ImageSourceWidth() { return WholeOf(Member("imageSourceWidth")); }
Text MediaPanel::Name() { return TextOf(Member("name")); }
Text MediaPanel::SourceUrl() { return TextOf(Member("sourceURL")); }

int MediaPanel::Volume(std::optional<int> value) { return WholeOf(Member("volume", Number(value))); }
int MediaPanel::Balance(std::optional<int> value) { return WholeOf(Member("balance", Number(value))); }
int MediaPanel::PlayCount(std::optional<int> value) { return WholeOf(Member("playCount", Number(value))); }
bool MediaPanel::Mute(std::optional<bool> value) { return FlagOf(Member("mute", Flag(value))); }
bool MediaPanel::AutoStart(std::optional<bool> value) { return FlagOf(Member("autoStart", Flag(value))); }

int MediaPanel::FramesSkipped() { return WholeOf(Member("framesSkipped")); }
int MediaPanel::EncodedFrameRate() { return WholeOf(Member("encodedFrameRate")); }
int MediaPanel::DownloadProgress() { return WholeOf(Member("downloadProgress")); }
int MediaPanel::MaxBandwidth(std::optional<int> value) {
  return WholeOf(Member("maxBandwidth", Number(value)));
}
int MediaPanel::BitRate() { return WholeOf(Member("bitRate")); }
int MediaPanel::FrameRate() { return WholeOf(Member("frameRate")); }
int MediaPanel::BufferingTime(std::optional<int> value) {
  return WholeOf(Member("bufferingTime", Number(value)));
}
int MediaPanel::BufferingProgress() { return WholeOf(Member("bufferingProgress")); }
int MediaPanel::BufferingCount() { return WholeOf(Member("bufferingCount")); }
int MediaPanel::ReceptionQuality() { return WholeOf(Member("receptionQuality")); }
int MediaPanel::LostPackets() { return WholeOf(Member("lostPackets")); }
int MediaPanel::ReceivedPackets() { return WholeOf(Member("receivedPackets")); }
int MediaPanel::RecoveredPackets() { return WholeOf(Member("recoveredPackets")); }
int MediaPanel::BandWidth() { return WholeOf(Member("bandWidth")); }

}  // namespace lumiq
