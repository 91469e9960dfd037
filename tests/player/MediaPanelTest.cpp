// The media panel on a real X server (Xvfb) with the product's own player
// settings: no GPU and no sound device here, as on many desktops. The media
// are made by ffmpeg when the test starts and served from 127.0.0.1.
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QtTest>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/Program.h"
#include "app/QtText.h"
#include "net/TlsTrust.h"
#include "player/MediaPanel.h"
#include "player/PlayerTrust.h"
#include "tests/support/FileServer.h"
#include "tests/support/LessonSite.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsTestServer.h"

namespace lumiq {
namespace {

// 3.5 seconds of test picture and tone.
std::string MakeMedia(const std::string& folder, const std::string& name, const std::string& codecs) {
  std::string path = folder + "/" + name;
  std::string command =
      "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=3.5 "
      "-f lavfi -i sine=frequency=440:duration=3.5 " +
      codecs + " -shortest " + path;
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pixels brighter than a dark grey within an area of a screenshot.
int BrightPixels(const QImage& image, QRect area) {
  area &= image.rect();
  int bright = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) > 40) ++bright;
  return bright;
}

bool Dark(const QImage& image) { return BrightPixels(image, image.rect()) == 0; }

// Pixels of an area that differ clearly between two screenshots.
int ChangedPixels(const QImage& before, const QImage& after, QRect area) {
  area &= before.rect() & after.rect();
  int changed = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y))) > 40) ++changed;
  return changed;
}

// What the X server shows in the panel's area (the player draws into its own child window).
QImage Shot(MediaPanel& panel) {
  const QPoint origin = panel.Host()->mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, origin.x(), origin.y(), panel.Width(), panel.Height())
      .toImage();
}

bool MovePointer(QPoint global) {
  const std::string move =
      "xdotool mousemove " + std::to_string(global.x()) + " " + std::to_string(global.y());
  return std::system(move.c_str()) == 0;
}

}  // namespace

class MediaPanelTest : public QObject {
  Q_OBJECT

 private:
  test::TempDir media_;
  std::string mp4_;
  std::string mp3_;
  std::unique_ptr<test::FileServer> mp4Server_;
  std::unique_ptr<test::FileServer> mp3Server_;
  std::unique_ptr<QMainWindow> window_;

  QWidget* Parent() { return window_->centralWidget(); }

 private slots:
  void initTestCase() {
    std::setlocale(LC_NUMERIC, "C");
    mp4_ = MakeMedia(media_.Path(), "v.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac");
    mp3_ = MakeMedia(media_.Path(), "a.mp3", "-vn -c:a libmp3lame");
    QVERIFY2(!mp4_.empty() && !mp3_.empty(), "ffmpeg made no media");
    mp4Server_ = std::make_unique<test::FileServer>(mp4_);
    mp3Server_ = std::make_unique<test::FileServer>(mp3_);
    TrustExtraCertificates(test::TestCa().CertificatePem());
  }

  void init() {
    window_ = std::make_unique<QMainWindow>();
    window_->setCentralWidget(new QWidget);
    window_->setFixedSize(1033, 505);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() { window_.reset(); }

  void createWithAndWithoutSize() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 10, 20) != 0);
    QCOMPARE(QRect(panel.Left(), panel.Top(), panel.Width(), panel.Height()), QRect(10, 20, 400, 300));
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    QCOMPARE(QRect(panel.Left(), panel.Top(), panel.Width(), panel.Height()), QRect(470, 89, 550, 390));
    QVERIFY(panel.Host()->testAttribute(Qt::WA_NativeWindow));
  }

  // libmpv refuses to start under a numeric locale other than "C"; one is
  // made for the test, since a fresh machine may have none.
  void createWithoutAPlayer() {
    const std::string locales = media_ / "locales";
    std::filesystem::create_directories(locales);
    QCOMPARE(std::system(("localedef -i C -f UTF-8 " + locales + "/xx_XX.UTF-8 2>/dev/null").c_str()) >= 0,
             true);
    qputenv("LOCPATH", QByteArray::fromStdString(locales));
    QVERIFY(std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") != nullptr);
    qunsetenv("LOCPATH");
    MediaPanel panel;
    const WId made = panel.Create(Parent(), 0, 0);
    std::setlocale(LC_NUMERIC, "C");
    QCOMPARE(made, WId(0));
    QCOMPARE(panel.Url(mp4Server_->Url("/v.mp4")), Text());
    QCOMPARE(panel.Volume(100), 0);
    QCOMPARE(panel.PlayState(), 0);
    panel.Play();
  }

  void aNeverCreatedPanel() {
    MediaPanel panel;
    panel.Destroy();
    QCOMPARE(panel.Url(), Text());
    QCOMPARE(panel.Left(), 0);
    QVERIFY(!panel.Visible());
  }

  void geometryOperations() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    QVERIFY(panel.Left(100));
    QCOMPARE(QRect(panel.Left(), panel.Top(), panel.Width(), panel.Height()), QRect(100, 89, 550, 390));
    QVERIFY(panel.Top(50));
    QVERIFY(panel.Width(300));
    QVERIFY(panel.Height(200));
    QCOMPARE(QRect(panel.Left(), panel.Top(), panel.Width(), panel.Height()), QRect(100, 50, 300, 200));
    panel.Move();
    QCOMPARE(QRect(panel.Left(), panel.Top(), panel.Width(), panel.Height()), QRect(100, 50, 300, 200));
    panel.Move(1, std::nullopt, std::nullopt, 99);
    QCOMPARE(QRect(panel.Left(), panel.Top(), panel.Width(), panel.Height()), QRect(1, 50, 300, 99));

    QVERIFY(panel.Enabled());
    QVERIFY(panel.Enabled());  // only reports
    QVERIFY(!panel.Enabled(false));
    QVERIFY(!panel.Enabled());
    QVERIFY(panel.Enabled(true));  // it was disabled before
    QVERIFY(panel.Visible());
    QVERIFY(panel.Visible(false));  // it was visible
    QVERIFY(!panel.Visible());
    QVERIFY(!panel.Host()->isVisible());
  }

  void anAddressPlays() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    const Text url = mp4Server_->Url("/v.mp4");
    QCOMPARE(panel.Url(url), url);  // the entry just loaded, while it opens
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 3, 15000);
    QCOMPARE(panel.OpenState(), 13);
    QCOMPARE(panel.Status(), Text("Playing"));
    QCOMPARE(panel.SourceUrl(), url);
    QVERIFY(!panel.VersionInfo().empty());
    const double first = panel.CurrentPosition();
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > first + 0.3, 10000);
    double position = 0;
    QTRY_VERIFY_WITH_TIMEOUT((position = panel.CurrentPosition()) != std::trunc(position), 5000);
    panel.Pause();
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 2, 5000);
    QVERIFY(!panel.Mute());
    QVERIFY(panel.Mute(true));
    QCOMPARE(panel.PlayCount(3), 3);
    QCOMPARE(panel.PlayCount(1), 1);
    // Figures mpv does not have: what a player gives for an unknown figure.
    QCOMPARE(panel.Balance(20), 0);
    QCOMPARE(panel.BufferingCount(), 0);
    QVERIFY(!panel.IsOnline());
    panel.Play();
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 8, 15000);  // to its end
  }

  // Figures read back from the player, one row each, in order on one panel
  // with the 3.5 s, 320 × 240 test video: a row's action runs once, then its
  // reading must come to the expected text (seeks and loads complete after
  // the call returns).
  void knownAnswers() {
    struct Row {
      const char* name;
      std::function<void(MediaPanel&)> act;
      std::function<Text(MediaPanel&)> read;
      Text expected;
    };
    const Text url = mp4Server_->Url("/v.mp4");
    const auto state = [](MediaPanel& p) { return std::to_string(p.PlayState()); };
    const auto position = [](MediaPanel& p) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", p.CurrentPosition());
      return Text(text);
    };
    const auto uiMode = [](MediaPanel& p) { return p.UiMode(); };
    const auto stretch = [](MediaPanel& p) { return Text(p.StretchToFit() ? "true" : "false"); };
    const Text audio = mp3Server_->Url("/a.mp3");
    // The mode, read while the audio plays (looped, to stay playing).
    const auto audioUiMode = [&](MediaPanel& p) {
      return p.SourceUrl() == audio && p.PlayState() == 3 ? p.UiMode() : Text("(not playing)");
    };
    const Row rows[] = {
        {"AutoStart(false), then Url opens paused",
         [&](MediaPanel& p) {
           p.AutoStart(false);
           p.Url(url);
         },
         state, "2"},
        {"AutoStart reads back off",
         {},
         [](MediaPanel& p) { return Text(p.AutoStart() ? "on" : "off"); },
         "off"},
        {"Duration, whole seconds", {}, [](MediaPanel& p) { return std::to_string(p.Duration()); }, "3"},
        {"DurationString", {}, [](MediaPanel& p) { return p.DurationString(); }, "00:03"},
        {"ImageSourceWidth", {}, [](MediaPanel& p) { return std::to_string(p.ImageSourceWidth()); }, "320"},
        {"ImageSourceHeight", {}, [](MediaPanel& p) { return std::to_string(p.ImageSourceHeight()); }, "240"},
        {"Volume(150) reads back the player's most", [](MediaPanel& p) { p.Volume(150); },
         [](MediaPanel& p) { return std::to_string(p.Volume()); }, "100"},
        {"Volume(-5) reads back silence", [](MediaPanel& p) { p.Volume(-5); },
         [](MediaPanel& p) { return std::to_string(p.Volume()); }, "0"},
        {"CurrentPosition(2) after the seek", [](MediaPanel& p) { p.CurrentPosition(2); }, position, "2.00"},
        {"CurrentPosition(-1) stays at the start", [](MediaPanel& p) { p.CurrentPosition(-1); }, position,
         "0.00"},
        {"CurrentPositionString after a seek", [](MediaPanel& p) { p.CurrentPosition(2.5); },
         [](MediaPanel& p) { return p.CurrentPositionString(); }, "00:02"},
        {"UiMode at first", {}, uiMode, "full"},
        {"UiMode(mini)", [](MediaPanel& p) { p.UiMode("mini"); }, uiMode, "mini"},
        {"UiMode(anything) changes nothing", [](MediaPanel& p) { p.UiMode("anything"); }, uiMode, "mini"},
        {"UiMode(none)", [](MediaPanel& p) { p.UiMode("none"); }, uiMode, "none"},
        {"UiMode(invisible)", [](MediaPanel& p) { p.UiMode("invisible"); }, uiMode, "invisible"},
        {"UiMode(full)", [](MediaPanel& p) { p.UiMode("full"); }, uiMode, "full"},
        {"StretchToFit at first", {}, stretch, "true"},
        {"StretchToFit(false)", [](MediaPanel& p) { p.StretchToFit(false); }, stretch, "false"},
        {"StretchToFit(true)", [](MediaPanel& p) { p.StretchToFit(true); }, stretch, "true"},
        {"AutoStart(true), then Url plays",
         [&](MediaPanel& p) {
           p.AutoStart(true);
           p.Url(url);
         },
         state, "3"},
        // While audio plays mpv has no video track: the mode in force is still
        // the one set, not "invisible".
        {"Url(audio), UiMode(mini) reads back once the audio plays",
         [&](MediaPanel& p) {
           p.UiMode("mini");
           p.PlayCount(100);
           p.Url(audio);
         },
         audioUiMode, "mini"},
        {"UiMode(full) with audio", [](MediaPanel& p) { p.UiMode("full"); }, audioUiMode, "full"},
        {"UiMode(invisible) with audio", [](MediaPanel& p) { p.UiMode("invisible"); }, audioUiMode,
         "invisible"},
    };
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    QStringList wrong;
    for (const Row& row : rows) {
      if (row.act) row.act(panel);
      Text seen;
      if (!QTest::qWaitFor([&] { return (seen = row.read(panel)) == row.expected; }, 15000))
        wrong << QStringLiteral("%1: read \"%2\", expected \"%3\"")
                     .arg(row.name, QString::fromStdString(seen), QString::fromStdString(row.expected));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
  }

  // Idle, before and after a lesson, the panel is plain black: no logo, no
  // text. Playing, the controls show once the pointer moves over the panel:
  // a bar along the bottom ("full"), a slim box in the middle ("mini"),
  // nothing ("none"); "invisible" shows no picture while the lesson plays on.
  void idleBlackAndControlsOnPointerInEachUiMode() {
    QVERIFY(MovePointer(QPoint(0, 0)));  // away from the panel
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    // Once the player's window is up and its on-screen layer drawn.
    QTRY_VERIFY_WITH_TIMEOUT(panel.Session()->Mpv().GetInt("osd-width").value_or(0) > 0, 15000);
    QTest::qWait(1000);
    QImage idle = Shot(panel);
    QVERIFY2(Dark(idle),
             qPrintable(
                 QStringLiteral("%1 bright pixels in the idle panel").arg(BrightPixels(idle, idle.rect()))));

    panel.Url(mp4Server_->Url("/v.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > 0.5, 15000);
    panel.Pause();
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 2, 5000);
    QTest::qWait(300);
    const QRect bar(0, panel.Height() - 80, panel.Width(), 80);  // where the bottom bar shows
    const QImage still = Shot(panel);
    QVERIFY(!Dark(still));
    const QPoint centre = panel.Host()->mapToGlobal(QPoint(275, 195));
    QVERIFY(MovePointer(centre));
    QVERIFY(MovePointer(centre + QPoint(12, 8)));
    QTRY_VERIFY_WITH_TIMEOUT(ChangedPixels(still, Shot(panel), bar) > 500, 5000);
    const QRect barStart(0, bar.top(), 60, bar.height());  // the bar's first control, at its left end
    QVERIFY(ChangedPixels(still, Shot(panel), barStart) > 20);

    // "mini": a slim box in the middle, nothing at the left end.
    panel.UiMode("mini");
    QVERIFY(MovePointer(QPoint(0, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(ChangedPixels(still, Shot(panel), bar) < 20, 5000);
    QVERIFY(MovePointer(centre));
    QVERIFY(MovePointer(centre + QPoint(12, 8)));
    QTRY_VERIFY_WITH_TIMEOUT(ChangedPixels(still, Shot(panel), bar) > 500, 5000);
    QVERIFY(ChangedPixels(still, Shot(panel), barStart) < 20);

    // "none": the pointer over the video shows nothing.
    panel.UiMode("none");
    QVERIFY(MovePointer(QPoint(0, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(ChangedPixels(still, Shot(panel), bar) < 20, 5000);
    QVERIFY(MovePointer(centre));
    QVERIFY(MovePointer(centre + QPoint(12, 8)));
    QTest::qWait(700);
    QVERIFY(ChangedPixels(still, Shot(panel), bar) < 20);

    // "invisible": no picture; the lesson plays on.
    panel.UiMode("invisible");
    QTRY_VERIFY_WITH_TIMEOUT(Dark(Shot(panel)), 5000);
    const double before = panel.CurrentPosition();
    panel.Play();
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > before + 0.3, 5000);
    QCOMPARE(panel.PlayState(), 3);
    panel.UiMode("full");
    QTRY_VERIFY_WITH_TIMEOUT(!Dark(Shot(panel)), 5000);

    // Idle again after the lesson: black again.
    QVERIFY(MovePointer(QPoint(0, 0)));
    panel.Url(Text());
    QTest::qWait(1000);
    idle = Shot(panel);
    QVERIFY2(Dark(idle), qPrintable(QStringLiteral("%1 bright pixels in the panel after playback")
                                        .arg(BrightPixels(idle, idle.rect()))));
  }

  // The 320 × 240 video in the 550 × 390 panel: enlarged to 520 × 390 (y 0
  // to 390) when stretched, at its own size (y 75 to 315) when not; full
  // screen fills the screen either way.
  void stretchToFitEnlargesOrKeepsTheSize() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    panel.Url(mp4Server_->Url("/v.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > 0.5, 15000);
    panel.Pause();
    const QRect beside(0, 20, 550, 40);  // within the enlarged picture, above the small one
    QTRY_VERIFY_WITH_TIMEOUT(BrightPixels(Shot(panel), beside) > 5000, 5000);
    panel.StretchToFit(false);
    QTRY_COMPARE_WITH_TIMEOUT(BrightPixels(Shot(panel), beside), 0, 5000);
    QVERIFY(BrightPixels(Shot(panel), QRect(115, 75, 320, 240)) > 20000);
    QVERIFY(panel.FullScreen(true));
    QTRY_COMPARE_WITH_TIMEOUT(panel.Host()->size(), window_->size(), 5000);
    // 1280 × 960 on the 1280 × 1024 screen (y 32 to 992); at its own size it
    // would cover y 392 to 632 only. Away from where the controls show.
    QTRY_VERIFY_WITH_TIMEOUT(BrightPixels(Shot(panel), QRect(0, 200, panel.Width(), 40)) > 20000, 15000);
    QVERIFY(!panel.FullScreen(false));
    QVERIFY(!panel.StretchToFit());
    QTRY_COMPARE_WITH_TIMEOUT(BrightPixels(Shot(panel), beside), 0, 5000);
  }

  void audioPlaysAndEmptyTextStops() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    panel.Url(mp3Server_->Url("/a.mp3"));
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 3, 15000);
    QCOMPARE(panel.Url(Text()), Text());
    QCOMPARE(panel.PlayState(), 1);
  }

  // Play goes by what the calls before it in the same turn did, not by
  // mpv's events still on their way: after a stop it plays from the start;
  // after a new address (the last lesson ended) it loads that address once.
  void playRightAfterStopOrNewAddress() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    const Text url = mp3Server_->Url("/a.mp3");
    panel.Url(url);
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 3, 15000);
    QSignalSpy started(panel.Session(), &PlayerSession::playbackStarted);
    panel.Stop();
    panel.Play();
    QVERIFY2(QTest::qWaitFor([&] { return started.count() > 0 && panel.PlayState() == 3; }, 15000),
             "stopped, not played again");
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 8, 15000);  // to its end

    // Each load makes a new playlist entry with an id of its own.
    started.clear();
    panel.Url(url);
    const std::optional<std::string> entry = panel.Session()->Mpv().GetString("playlist/0/id");
    QVERIFY(entry.has_value());
    panel.Play();
    QVERIFY(QTest::qWaitFor([&] { return started.count() > 0 && panel.PlayState() == 3; }, 15000));
    QCOMPARE(panel.Session()->Mpv().GetString("playlist/0/id"), entry);  // not loaded a second time
    QCOMPARE(panel.SourceUrl(), url);
  }

  void theVideoIsOnTheScreen() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    panel.Url(mp4Server_->Url("/v.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > 0.5, 15000);
    panel.Pause();
    QTest::qWait(200);
    QVERIFY2(!Dark(Shot(panel)), "the panel shows no picture");
  }

  void spaceAndArrowsReachThePlayer() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    panel.Url(mp4Server_->Url("/v.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 3, 15000);
    panel.Host()->setFocus();
    QTest::keyClick(panel.Host(), Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(panel.PlayState(), 2, 5000);
    const double before = panel.CurrentPosition();
    QTest::keyClick(panel.Host(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > before + 0.9 || panel.PlayState() == 8, 5000);
  }

  // Full screen: the main window goes full screen with the video covering it, then back.
  void fullScreenAndBack() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    QVERIFY(panel.FullScreen(true));
    QVERIFY(window_->isFullScreen());
    QTRY_COMPARE_WITH_TIMEOUT(panel.Host()->size(), window_->size(), 5000);
    QVERIFY(window_->width() > 1033);
    QVERIFY(!panel.FullScreen(false));
    QTRY_VERIFY_WITH_TIMEOUT(!window_->isFullScreen(), 5000);
    QCOMPARE(panel.Host()->geometry(), QRect(470, 89, 550, 390));
    QCOMPARE(window_->minimumSize(), QSize(1033, 505));
    QCOMPARE(window_->maximumSize(), QSize(1033, 505));
    // Escape, as the player answers it, leaves full screen too.
    panel.FullScreen(true);
    panel.Host()->setFocus();
    QTest::keyClick(panel.Host(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.FullScreen(), 5000);
  }

  // A real double click on the video, through the X server, as a user makes it.
  void aDoubleClickOnTheVideoSwitchesFullScreen() {
    MediaPanel panel;
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    panel.Url(mp4Server_->Url("/v.mp4"));
    // Once the video shows, as a user sees it before clicking.
    QTRY_VERIFY_WITH_TIMEOUT(panel.CurrentPosition() > 0.5, 15000);
    const QPoint centre = panel.Host()->mapToGlobal(QPoint(275, 120));
    const std::string click = "xdotool mousemove " + std::to_string(centre.x()) + " " +
                              std::to_string(centre.y()) + " click --repeat 2 --delay 80 1";
    QCOMPARE(std::system(click.c_str()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(panel.FullScreen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(panel.Host()->size(), window_->size(), 5000);
    QVERIFY(panel.Host()->hasFocus());  // a click on the video gives the panel the keys
    QTest::keyClick(panel.Host(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!panel.FullScreen(), 5000);
    QCOMPARE(panel.Host()->geometry(), QRect(470, 89, 550, 390));
  }

  void aSelfSignedServerIsRefused() {
    test::TlsTestServer selfSigned(test::LeafKind::SelfSigned);
    selfSigned.Routes().Get("/v.mp4", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(mp4_, "video/mp4");
    });
    MediaPanel panel(
        PlayerSettings{"gpu,x11", "", PlayerTrustFile(test::TestCa().CertificatePem(), media_.Path())});
    QVERIFY(panel.Create(Parent(), 470, 89, 550, 390) != 0);
    panel.Url(selfSigned.Url("/v.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(panel.OpenState(), 6, 15000);
    QVERIFY(panel.PlayState() != 3);
    QCOMPARE(panel.Duration(), 0);
  }

  void theTrustFileHoldsBoth() {
    QVERIFY(PlayerTrustFile("", media_.Path()).empty());
    const std::string pem = test::TestCa().CertificatePem();
    std::filesystem::path file = PlayerTrustFile(pem, media_.Path());
    QVERIFY(!file.empty());
    std::ifstream in(file);
    std::string content(std::istreambuf_iterator<char>(in), {});
    std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
    std::string bundle(std::istreambuf_iterator<char>(system), {});
    QVERIFY(content.find(pem) != std::string::npos);
    QVERIFY(!bundle.empty() && content.find(bundle.substr(0, 2000)) != std::string::npos);
    QCOMPARE(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // The window: a double-click on a row plays that row's address; closing the window ends the player first.
  void aDoubleClickPlaysTheRowAndClosingEndsThePlayer() {
    test::LessonSite site;
    site.SetAnswer("p", "{\"data\":{\"items\":[{\"name\":\"one\",\"video_voice_url\":\"" +
                            mp3Server_->Url("/a.mp3") + "\"}]}}");
    test::TempDir folder;
    Program program({site.SiteUrl(), site.SiteUrl() + "/notice.html", folder.Path()});
    program.Start();
    MainWindow& window = program.Window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(program.Panel().Host() != nullptr,
                             15000);  // made once the gate has let start-up go on
    QCOMPARE(program.Panel().Host()->geometry(), QRect(470, 89, 550, 390));
    QCOMPARE(program.Panel().Volume(), 100);
    window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(ToQString(site.SiteUrl() + "/l/s/p"));
    QSignalSpy filled(&window, &MainWindow::lessonListFilled);
    window.FetchLessonList();
    QVERIFY(filled.wait(15000));
    LessonTable* list = window.LessonList();
    QRect cell = list->visualRect(list->model()->index(0, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(program.Panel().Url(), list->Cell(0, LessonTable::AddressColumn));
    QTRY_COMPARE_WITH_TIMEOUT(program.Panel().PlayState(), 3, 15000);
    list->clearSelection();
    window.PlaySelectedLesson();
    QCOMPARE(program.Panel().PlayState(), 1);
    QCOMPARE(program.Panel().Url(), Text());

    // Closing the window while a lesson plays ends the player before anything of the window goes.
    list->selectRow(0);
    window.PlaySelectedLesson();
    QTRY_COMPARE_WITH_TIMEOUT(program.Panel().PlayState(), 3, 15000);
    QVERIFY(window.close());
    QCOMPARE(program.Panel().Host(), nullptr);
    QCOMPARE(program.Panel().PlayState(), 0);  // no player any more
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::MediaPanelTest)
#include "MediaPanelTest.moc"
