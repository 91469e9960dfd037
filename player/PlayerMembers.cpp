#include "player/PlayerMembers.h"

#include <array>

namespace lumiq {
namespace {

using G = MemberGroup;

constexpr std::array<PlayerMember, 51> kMembers = {{
    {"URL", G::Player, "playlist/0/filename", "write: loadfile replace (empty text: stop, picture cleared)"},
    {"playState", G::Player, "pause",
     "from events: stopped 1, paused 2, playing 3, buffering 6, ended 8, "
     "transitioning 9, ready 10"},
    {"openState", G::Player, "idle-active", "from events: opening 12, open 13, no media 6"},
    {"status", G::Player, "pause", "the play state in words"},
    {"versionInfo", G::Player, "mpv-version", ""},
    {"isOnline", G::Player, nullptr, ""},
    {"fullScreen", G::Player, "fullscreen", "the main window goes full screen with the video covering it"},
    {"enableContextMenu", G::Player, nullptr, ""},
    {"uiMode", G::Player, "osc", "\"full\": on-screen controls shown; \"none\": hidden"},
    {"stretchToFit", G::Player, "keepaspect", "inverted"},
    {"windowlessVideo", G::Player, nullptr, ""},
    {"isRemote", G::Player, nullptr, ""},

    {"play", G::Controls, "pause", "set to no; from the start again after the end"},
    {"pause", G::Controls, "pause", "set to yes"},
    {"stop", G::Controls, "stop", "keep-playlist: the address stays"},
    {"fastForward", G::Controls, "speed", "set to 5"},
    {"fastReverse", G::Controls, nullptr, "mpv cannot play backwards"},
    {"next", G::Controls, "playlist-next", ""},
    {"previous", G::Controls, "playlist-prev", ""},
    {"currentPositionString", G::Controls, "time-pos", "as mm:ss"},
    {"currentPosition", G::Controls, "time-pos", "seconds, fractions kept"},

    {"getItemInfo", G::CurrentMedia, "metadata/by-key",
     "Title: media-title, SourceURL: path, Duration: duration"},
    {"setItemInfo", G::CurrentMedia, nullptr, "mpv's metadata cannot be written"},
    {"getItemInfoByAtom", G::CurrentMedia, "metadata/list", "the value of the n-th tag"},
    {"attributeCount", G::CurrentMedia, "metadata/list/count", ""},
    {"durationString", G::CurrentMedia, "duration", "as mm:ss"},
    {"duration", G::CurrentMedia, "duration", "whole seconds"},
    {"markerCount", G::CurrentMedia, "chapters", ""},
    {"imageSourceHeight", G::CurrentMedia, "height", ""},
    {"imageSourceWidth", G::CurrentMedia, "width", ""},
    {"name", G::CurrentMedia, "media-title", ""},
    {"sourceURL", G::CurrentMedia, "path", ""},

    {"volume", G::Settings, "volume", ""},
    {"balance", G::Settings, nullptr, ""},
    {"playCount", G::Settings, "loop-file", "playCount n is loop-file n - 1"},
    {"mute", G::Settings, "mute", ""},
    {"autoStart", G::Settings, "pause", "an address loads paused when off"},

    {"framesSkipped", G::Network, "frame-drop-count", ""},
    {"encodedFrameRate", G::Network, "container-fps", ""},
    {"downloadProgress", G::Network, nullptr, ""},
    {"maxBandwidth", G::Network, nullptr, ""},
    {"bitRate", G::Network, "video-bitrate", "video and audio bit rates together"},
    {"frameRate", G::Network, "estimated-vf-fps", ""},
    {"bufferingTime", G::Network, "cache-secs", "milliseconds"},
    {"bufferingProgress", G::Network, "cache-buffering-state", ""},
    {"bufferingCount", G::Network, nullptr, ""},
    {"receptionQuality", G::Network, nullptr, ""},
    {"lostPackets", G::Network, nullptr, ""},
    {"receivedPackets", G::Network, nullptr, ""},
    {"recoveredPackets", G::Network, nullptr, ""},
    {"bandWidth", G::Network, nullptr, ""},
}};

}  // namespace

std::span<const PlayerMember> PlayerMemberTable() { return kMembers; }

const PlayerMember* FindPlayerMember(std::string_view member) {
  for (const PlayerMember& entry : kMembers) {
    if (entry.member == member) return &entry;
  }
  return nullptr;
}

}  // namespace lumiq
