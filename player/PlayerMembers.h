#pragma once
// Which libmpv property or command serves each member of the player's
// tables, in one place. Where mpv has no such figure the entry says so, and
// the member gives what a player gives for a figure it does not know: 0,
// empty text or false; writes to it change nothing. Never a made-up value.
#include <span>
#include <string_view>

namespace lumiq {

enum class MemberGroup { Player, Controls, CurrentMedia, Settings, Network };

struct PlayerMember {
  std::string_view member;  // as the player's tables name it
  MemberGroup group;
  const char* mpvName;   // property or command; nullptr: mpv has no such figure
  std::string_view how;  // how the value is made, where it is more than a read or write
};

std::span<const PlayerMember> PlayerMemberTable();
// The entry of a member; a member outside the table has none.
const PlayerMember* FindPlayerMember(std::string_view member);

}  // namespace lumiq
