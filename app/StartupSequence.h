#pragma once
// What runs once the window is shown: the announcement read off the window
// thread, its notes shown, then at once the version gate, which either lets
// start-up go on (the media panel is made then) or asks its question and
// ends the program. The announced picture is fetched meanwhile, also off the
// window thread, and shown when it arrives: nothing waits for it.
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include "app/BackgroundJobs.h"
#include "app/MainWindowForm.h"
#include "startup/Announcement.h"
#include "startup/WebAddressShell.h"

namespace lumiq {

class StartupSequence final : public QObject {
  Q_OBJECT

 public:
  StartupSequence(const MainWindowForm& form, Text announcementUrl, Shell& shell, QObject* parent);

  void Start();
  void Cancel();  // the exit: the exchanges end, no question is asked any more
  // A left press on the status bar: the announced address, when it is a web address.
  void OpenAnnouncedAddress();
  const Announcement& Fields() const { return fields_; }

 signals:
  void announcementShown();  // the page's fields; the picture may still be on its way
  void gatePassed();         // the media panel may be made
  void programEnding();      // the gate ends the program (exit code 0)

 private:
  void OnAnnouncementRead(Announcement fields);
  void RunGate();
  void ShowPicture(const ByteSet& bytes);

  const MainWindowForm& form_;
  Text announcementUrl_;
  Shell& shell_;
  BackgroundJobs fetches_;
  Announcement fields_;
  QPointer<QMessageBox> notice_;
  bool cancelled_ = false;
};

}  // namespace lumiq
