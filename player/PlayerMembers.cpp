#include "player/PlayerMembers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "player/PlayerSession.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

using G = MemberGroup;
using A = MemberAccess;
using S = PlayerSession;
using V = MemberValue;
using Args = std::span<const MemberValue>;

// Reads of mpv properties as member values; a property mpv does not have
// (or not yet, while nothing is loaded) gives none.
V Number(S& s, const char* property) {
  std::optional<double> value = s.Mpv().GetDouble(property);
  return value ? V(*value) : V();
}

V Flag(S& s, const char* property) {
  std::optional<bool> value = s.Mpv().GetFlag(property);
  return value ? V(*value) : V();
}

V Words(S& s, const char* property) {
  std::optional<std::string> value = s.Mpv().GetString(property);
  return value ? V(Utf8ToGbk(*value)) : V();
}

// "mm:ss", or "h:mm:ss" from an hour on, as a player shows a time.
V Clock(S& s, const char* property) {
  std::optional<double> seconds = s.Mpv().GetDouble(property);
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return {};
  long whole = static_cast<long>(*seconds);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
  return Text(text);
}

// The play state as a player's status line words it.
V StatusWords(S& s) {
  switch (s.PlayState()) {
    case kStopped:
      return Text("Stopped");
    case kPaused:
      return Text("Paused");
    case kPlaying:
      return Text("Playing");
    case kBuffering:
      return Text("Buffering");
    case kMediaEnded:
      return Text("Media ended");
    case kTransitioning:
      return Text("Opening media");
    case kReady:
      return Text("Ready");
    default:
      return {};
  }
}

// The address of the entry loaded, also while it is still being opened;
// empty text without one.
V LoadedAddress(S& s) { return TextOf(Words(s, "playlist/0/filename")); }

// The on-screen controller's options behind each user interface mode
// ("osc-idlescreen=no" keeps the idle panel black in all of them); the
// picture is off in "invisible" only, while the sound plays on.
struct UiModeOptions {
  std::string_view mode;
  const char* scriptOpts;
  const char* video;
};
constexpr std::array<UiModeOptions, 4> kUiModes = {{
    {"full", "osc-idlescreen=no,osc-layout=bottombar,osc-visibility=auto", "auto"},
    {"mini", "osc-idlescreen=no,osc-layout=slimbox,osc-visibility=auto", "auto"},
    {"none", "osc-idlescreen=no,osc-layout=bottombar,osc-visibility=never", "auto"},
    {"invisible", "osc-idlescreen=no,osc-layout=bottombar,osc-visibility=never", "no"},
}};

// The value of one key of mpv's "script-opts" list ("key=value,key=value").
std::string ScriptOption(S& s, std::string_view key) {
  const std::string list = s.Mpv().GetString("script-opts").value_or("");
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::string_view item = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), item.size() + 1));
    if (item.size() > key.size() && item.starts_with(key) && item[key.size()] == '=')
      return std::string(item.substr(key.size() + 1));
  }
  return {};
}

// The mode in force, read back from the player's options. The option, not
// the "vid" property: that is the track playing, "no" for any audio lesson.
V UiModeInForce(S& s) {
  if (s.Mpv().GetString("options/vid").value_or("") == "no") return Text("invisible");
  if (ScriptOption(s, "osc-visibility") == "never") return Text("none");
  if (ScriptOption(s, "osc-layout") == "slimbox") return Text("mini");
  return Text("full");
}

// An unknown mode changes nothing.
void SetUiMode(S& s, const V& value) {
  for (const UiModeOptions& mode : kUiModes) {
    if (mode.mode != TextOf(value)) continue;
    s.Mpv().SetString("script-opts", mode.scriptOpts);
    s.Mpv().SetString("vid", mode.video);
  }
}

// Seeks to a position inside the media: mpv reads a negative absolute
// position as counted from the end.
void SeekTo(S& s, const V& value) {
  double target = NumberOf(value);
  if (!std::isfinite(target)) return;
  target = std::max(target, 0.0);
  if (std::optional<double> duration = s.Mpv().GetDouble("duration")) target = std::min(target, *duration);
  s.Mpv().Command({"seek", std::to_string(target).c_str(), "absolute+exact"});
}

// The volume within the player's range (0 to its volume-max).
void SetVolume(S& s, const V& value) {
  const double most = s.Mpv().GetDouble("volume-max").value_or(100);
  s.Mpv().SetDouble("volume", std::clamp(NumberOf(value), 0.0, most));
}

// Play resumes; after the end (or a stop) it plays the address from the start again.
void Play(S& s, const V&) {
  if (s.PlayState() == kMediaEnded || s.PlayState() == kStopped) {
    if (std::optional<std::string> url = s.Mpv().GetString("playlist/0/filename")) s.Load(*url, true);
    return;
  }
  s.Mpv().SetFlag("pause", false);
  s.Mpv().SetDouble("speed", 1.0);
}

// playCount n is mpv's loop-file n - 1 ("no" for 1, "inf" for ever).
V PlayCount(S& s) {
  const std::optional<std::string> loop = s.Mpv().GetString("loop-file");
  if (!loop) return {};
  if (*loop == "no") return 1.0;
  if (*loop == "inf") return static_cast<double>(std::numeric_limits<int>::max());
  return std::atof(loop->c_str()) + 1;
}

void SetPlayCount(S& s, const V& value) {
  const int count = WholeOf(value);
  if (count == 1) s.Mpv().SetString("loop-file", "no");
  if (count > 1) s.Mpv().SetInt("loop-file", count - 1);
}

// Item information by attribute name: three names map to mpv's own figures,
// every other name to the media's tag of that name.
V ItemInfo(S& s, Args arguments) {
  const Text attribute = arguments.empty() ? Text() : TextOf(arguments[0]);
  if (attribute == "Title") return Words(s, "media-title");
  if (attribute == "SourceURL") return Words(s, "path");
  if (attribute == "Duration") return Words(s, "duration");
  if (attribute.empty()) return Text();
  return Words(s, ("metadata/by-key/" + GbkToUtf8(attribute)).c_str());
}

V ItemInfoByAtom(S& s, Args arguments) {
  const int index = arguments.empty() ? -1 : WholeOf(arguments[0]);
  if (index < 0) return Text();
  return Words(s, ("metadata/list/" + std::to_string(index) + "/value").c_str());
}

V BitRate(S& s) {
  return s.Mpv().GetDouble("video-bitrate").value_or(0) + s.Mpv().GetDouble("audio-bitrate").value_or(0);
}

constexpr std::array<PlayerMember, 51> kMembers = {{
    // The player.
    {"URL", G::Player, A::ReadWrite, [](S& s, Args) { return LoadedAddress(s); },
     // loadfile replace, paused when autoStart is off; empty text stops and clears the picture
     [](S& s, const V& v) { s.Load(GbkToUtf8(TextOf(v)), s.AutoStart()); }},
    // From mpv's events: stopped 1, paused 2, playing 3, buffering 6, ended 8, opening 9, failed 10.
    {"playState", G::Player, A::Read, [](S& s, Args) { return V(double(s.PlayState())); }, nullptr},
    // From mpv's events: no media 6, opening 12, open 13.
    {"openState", G::Player, A::Read, [](S& s, Args) { return V(double(s.OpenState())); }, nullptr},
    {"status", G::Player, A::Read, [](S& s, Args) { return StatusWords(s); }, nullptr},
    {"versionInfo", G::Player, A::Read, [](S& s, Args) { return Words(s, "mpv-version"); }, nullptr},
    {"isOnline", G::Player, A::ReadWrite, nullptr, nullptr},
    // The main window goes full screen with the video covering it; the video always fills it.
    {"fullScreen", G::Player, A::ReadWrite, [](S& s, Args) { return V(s.FullScreen()); },
     [](S& s, const V& v) { s.SetFullScreen(FlagOf(v)); }},
    {"enableContextMenu", G::Player, A::ReadWrite, nullptr, nullptr},
    {"uiMode", G::Player, A::ReadWrite, [](S& s, Args) { return UiModeInForce(s); }, SetUiMode},
    // true: video-unscaled=no (a smaller video enlarged to fill, aspect kept);
    // false: video-unscaled=downscale-big (a smaller one at its own size).
    {"stretchToFit", G::Player, A::ReadWrite, [](S& s, Args) { return V(s.StretchToFit()); },
     [](S& s, const V& v) { s.SetStretchToFit(FlagOf(v)); }},
    {"windowlessVideo", G::Player, A::ReadWrite, nullptr, nullptr},
    {"isRemote", G::Player, A::Read, nullptr, nullptr},

    // "Controls".
    {"play", G::Controls, A::Command, nullptr, Play},
    {"pause", G::Controls, A::Command, nullptr, [](S& s, const V&) { s.Mpv().SetFlag("pause", true); }},
    // The address stays, for play to start it again.
    {"stop", G::Controls, A::Command, nullptr, [](S& s, const V&) { s.Stop(); }},
    {"fastForward", G::Controls, A::Command, nullptr,
     [](S& s, const V&) { s.Mpv().SetDouble("speed", 5.0); }},
    {"fastReverse", G::Controls, A::Command, nullptr, nullptr},  // mpv cannot play backwards
    {"next", G::Controls, A::Command, nullptr, [](S& s, const V&) { s.Mpv().Command({"playlist-next"}); }},
    {"previous", G::Controls, A::Command, nullptr,
     [](S& s, const V&) { s.Mpv().Command({"playlist-prev"}); }},
    {"currentPositionString", G::Controls, A::Read, [](S& s, Args) { return Clock(s, "time-pos"); }, nullptr},
    // Seconds, fractions kept; a new position is clamped to the media's range.
    {"currentPosition", G::Controls, A::ReadWrite, [](S& s, Args) { return Number(s, "time-pos"); }, SeekTo},

    // "CurrentMedia".
    {"getItemInfo", G::CurrentMedia, A::Method, ItemInfo, nullptr},
    {"setItemInfo", G::CurrentMedia, A::Method, nullptr, nullptr},  // mpv's metadata cannot be written
    {"getItemInfoByAtom", G::CurrentMedia, A::Method, ItemInfoByAtom, nullptr},
    {"attributeCount", G::CurrentMedia, A::Read, [](S& s, Args) { return Number(s, "metadata/list/count"); },
     nullptr},
    {"durationString", G::CurrentMedia, A::Read, [](S& s, Args) { return Clock(s, "duration"); }, nullptr},
    {"duration", G::CurrentMedia, A::Read, [](S& s, Args) { return Number(s, "duration"); }, nullptr},
    {"markerCount", G::CurrentMedia, A::Read, [](S& s, Args) { return Number(s, "chapters"); }, nullptr},
    {"imageSourceHeight", G::CurrentMedia, A::Read, [](S& s, Args) { return Number(s, "height"); }, nullptr},
    {"imageSourceWidth", G::CurrentMedia, A::Read, [](S& s, Args) { return Number(s, "width"); }, nullptr},
    {"name", G::CurrentMedia, A::Read, [](S& s, Args) { return Words(s, "media-title"); }, nullptr},
    {"sourceURL", G::CurrentMedia, A::Read, [](S& s, Args) { return Words(s, "path"); }, nullptr},

    // "settings".
    {"volume", G::Settings, A::ReadWrite, [](S& s, Args) { return Number(s, "volume"); }, SetVolume},
    {"balance", G::Settings, A::ReadWrite, nullptr, nullptr},
    {"playCount", G::Settings, A::ReadWrite, [](S& s, Args) { return PlayCount(s); }, SetPlayCount},
    {"mute", G::Settings, A::ReadWrite, [](S& s, Args) { return Flag(s, "mute"); },
     [](S& s, const V& v) { s.Mpv().SetFlag("mute", FlagOf(v)); }},
    // Kept by the session: an address loads paused when off.
    {"autoStart", G::Settings, A::ReadWrite, [](S& s, Args) { return V(s.AutoStart()); },
     [](S& s, const V& v) { s.SetAutoStart(FlagOf(v)); }},

    // "Network".
    {"framesSkipped", G::Network, A::Read, [](S& s, Args) { return Number(s, "frame-drop-count"); }, nullptr},
    {"encodedFrameRate", G::Network, A::Read, [](S& s, Args) { return Number(s, "container-fps"); }, nullptr},
    {"downloadProgress", G::Network, A::Read, nullptr, nullptr},
    {"maxBandwidth", G::Network, A::ReadWrite, nullptr, nullptr},
    // Video and audio bit rates together.
    {"bitRate", G::Network, A::Read, [](S& s, Args) { return BitRate(s); }, nullptr},
    {"frameRate", G::Network, A::Read, [](S& s, Args) { return Number(s, "estimated-vf-fps"); }, nullptr},
    // Milliseconds, as mpv's cache-secs.
    {"bufferingTime", G::Network, A::ReadWrite,
     [](S& s, Args) { return V(s.Mpv().GetDouble("cache-secs").value_or(0) * 1000.0); },
     [](S& s, const V& v) { s.Mpv().SetDouble("cache-secs", NumberOf(v) / 1000.0); }},
    {"bufferingProgress", G::Network, A::Read, [](S& s, Args) { return Number(s, "cache-buffering-state"); },
     nullptr},
    {"bufferingCount", G::Network, A::Read, nullptr, nullptr},
    {"receptionQuality", G::Network, A::Read, nullptr, nullptr},
    {"lostPackets", G::Network, A::Read, nullptr, nullptr},
    {"receivedPackets", G::Network, A::Read, nullptr, nullptr},
    {"recoveredPackets", G::Network, A::Read, nullptr, nullptr},
    {"bandWidth", G::Network, A::Read, nullptr, nullptr},
}};

}  // namespace

std::span<const PlayerMember> PlayerMemberTable() { return kMembers; }

const PlayerMember* FindPlayerMember(std::string_view member) {
  for (const PlayerMember& entry : kMembers) {
    if (entry.member == member) return &entry;
  }
  return nullptr;
}

int WholeOf(const MemberValue& value) {
  const double number = NumberOf(value);
  if (!std::isfinite(number)) return 0;
  const double whole = std::trunc(number);
  if (whole > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (whole < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}

double NumberOf(const MemberValue& value) {
  const double* number = std::get_if<double>(&value);
  return number ? *number : 0;
}

bool FlagOf(const MemberValue& value) {
  const bool* flag = std::get_if<bool>(&value);
  return flag && *flag;
}

Text TextOf(const MemberValue& value) {
  const Text* text = std::get_if<Text>(&value);
  return text ? *text : Text();
}

}  // namespace lumiq
