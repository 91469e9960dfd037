#pragma once
// The media player panel: a host window in the main window with the player
// inside, and thin operations over both. Player members are read, written
// and called by the names of the player's tables, through the one table in
// PlayerMembers.cpp that says how the player serves each. Reads on a panel
// without a player give empty text, 0 or false; writes and commands then do
// nothing. Texts are GBK.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "player/PlayerMembers.h"
#include "player/PlayerSession.h"
#include "text/Text.h"

namespace lumiq {

class MediaPanel final {
 public:
  explicit MediaPanel(PlayerSettings settings = {});
  // Runs Destroy: the host window and the player end, for every copy of this
  // panel too.
  ~MediaPanel();
  // A second panel on the same host window and player: destroying either
  // closes the shared host window (and so ends the player for both).
  MediaPanel(const MediaPanel& other);
  MediaPanel& operator=(const MediaPanel&) = delete;

  // Window operations.
  WId Create(QWidget* parent, int x, int y, std::optional<int> width = std::nullopt,
             std::optional<int> height = std::nullopt, std::optional<int> controlId = std::nullopt);
  int Left();
  bool Left(int value);
  int Top();
  bool Top(int value);
  int Width();
  bool Width(int value);
  int Height();
  bool Height(int value);
  void Move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
  bool Visible(std::optional<bool> value = std::nullopt);
  bool Enabled(std::optional<bool> value = std::nullopt);
  void Destroy();

  // Top-level members.
  Text Url(std::optional<Text> value = std::nullopt);
  int PlayState();
  int OpenState();
  Text Status();
  Text VersionInfo();
  bool IsOnline();
  bool Online(std::optional<bool> value = std::nullopt);
  bool FullScreen(std::optional<bool> value = std::nullopt);
  bool EnableContextMenu(std::optional<bool> value = std::nullopt);
  Text UiMode(std::optional<Text> value = std::nullopt);
  bool StretchToFit(std::optional<bool> value = std::nullopt);
  bool WindowlessVideo(std::optional<bool> value = std::nullopt);
  bool IsRemote();

  // "Controls".
  void Play();
  void Pause();
  void Stop();
  void FastForward();
  void FastReverse();
  void Next();
  void Previous();
  Text CurrentPositionString();
  double CurrentPosition(std::optional<double> value = std::nullopt);

  // "CurrentMedia".
  Text GetItemInfo(const Text& attribute);
  void SetItemInfo(const Text& attribute, const Text& value);
  Text GetItemInfoByAtom(int index);
  int AttributeCount();
  Text DurationString();
  int Duration();
  int MarkerCount();
  int ImageSourceHeight();
  int ImageSourceWidth();
  Text Name();
  Text SourceUrl();

  // "settings".
  int Volume(std::optional<int> value = std::nullopt);
  int Balance(std::optional<int> value = std::nullopt);
  int PlayCount(std::optional<int> value = std::nullopt);
  bool Mute(std::optional<bool> value = std::nullopt);
  bool AutoStart(std::optional<bool> value = std::nullopt);

  // "Network".
  int FramesSkipped();
  int EncodedFrameRate();
  int DownloadProgress();
  int MaxBandwidth(std::optional<int> value = std::nullopt);
  int BitRate();
  int FrameRate();
  int BufferingTime(std::optional<int> value = std::nullopt);
  int BufferingProgress();
  int BufferingCount();
  int ReceptionQuality();
  int LostPackets();
  int ReceivedPackets();
  int RecoveredPackets();
  int BandWidth();

  // The session behind the panel, for the window's wiring and for tests; null without a player.
  PlayerSession* Session() const;
  QWidget* Host() const;

 private:
  struct Shared {
    PlayerSettings settings;
    QPointer<PlayerHost> host;
    std::unique_ptr<PlayerSession> session;
  };
  // Writes the member first when a value is given (or runs the command),
  // then reads it (or calls the method with the arguments).
  MemberValue Member(std::string_view member, std::optional<MemberValue> value = std::nullopt,
                     std::span<const MemberValue> arguments = {});
  QRect Geometry() const;
  bool MoveTo(const QRect& geometry);

  std::shared_ptr<Shared> shared_;
};

}  // namespace lumiq
