#pragma once
// Every member of the player's tables and how the player behind the panel
// serves it, in one place: the member's name, its group and direction, and
// the functions that read, write or call it (which libmpv property or
// command, with what conversion). MediaPanel's operations only look a member
// up here and convert the value to their own type. Where mpv has no such
// figure the entry has no reader, and the member gives what a player gives
// for a figure it does not know: 0, empty text or false; where it has no
// writer, writes change nothing. Never a made-up value.
#include <span>
#include <string_view>
#include <variant>

#include "text/Text.h"

namespace lumiq {

class PlayerSession;

enum class MemberGroup { Player, Controls, CurrentMedia, Settings, Network };
enum class MemberAccess { Read, ReadWrite, Command, Method };

// A value crossing a member: none, a number (numbers cross as doubles), a
// truth value, or a text (GBK).
using MemberValue = std::variant<std::monostate, double, bool, Text>;

struct PlayerMember {
  std::string_view member;  // as the player's tables name it
  MemberGroup group;
  MemberAccess access;
  // Reads the member, or calls a method with its arguments; null: mpv has no such figure.
  MemberValue (*read)(PlayerSession& session, std::span<const MemberValue> arguments);
  // Writes the member, or runs the command; null: nothing to write.
  void (*write)(PlayerSession& session, const MemberValue& value);
};

std::span<const PlayerMember> PlayerMemberTable();
// The entry of a member; a member outside the table has none.
const PlayerMember* FindPlayerMember(std::string_view member);

// The conversions of a value read from a member to the panel's types:
// numbers truncated toward zero into 32 bits, truth values, texts. A value
// of another kind gives 0, false or empty text.
int WholeOf(const MemberValue& value);
double NumberOf(const MemberValue& value);
bool FlagOf(const MemberValue& value);
Text TextOf(const MemberValue& value);

}  // namespace lumiq
