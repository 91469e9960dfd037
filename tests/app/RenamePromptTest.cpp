// The rename prompt on the real window, asked from the engine's thread.
#include <QInputDialog>
#include <QtTest>
#include <thread>

#include "app/QtRenamePrompt.h"
#include "download/DownloadManager.h"
#include "tests/support/FileServer.h"
#include "tests/support/TempDir.h"

namespace lumiq {

class RenamePromptTest : public QObject {
  Q_OBJECT

  static QInputDialog* OpenPrompt() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QInputDialog*>(widget);
      if (dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  // A download into a folder where its name is taken, with the prompt on.
  struct Conflict {
    test::FileServer server{test::PatternContent(3000)};
    test::TempDir folder;
    QWidget window;
    QtRenamePrompt prompt{&window};
    DownloadEngine engine;
    DownloadManager manager{engine, folder.Path(), &prompt, {1000, 50, 1}};

    Conflict() { test::WriteWholeFile(folder / "same.mp3", "old"); }
    ~Conflict() { engine.DestroyDownloadObject(); }
    bool Start() { return manager.AddDownload(server.Url(), folder / "same.mp3", true); }
  };

  static DownloadState WaitForEnd(DownloadManager& manager) {
    for (int i = 0; i < 1000; ++i) {
      DownloadState state = manager.Query().state;
      if (state == DownloadState::Completed || state == DownloadState::Failed) return state;
      QTest::qWait(10);
    }
    return manager.Query().state;
  }

 private slots:
  void aTypedNameIsUsed() {
    Conflict conflict;
    QVERIFY(conflict.Start());
    QTRY_VERIFY(OpenPrompt() != nullptr);
    QInputDialog* dialog = OpenPrompt();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("新文件重名"));
    QCOMPARE(dialog->labelText(), QStringLiteral("发现重名文件,请输入新文件名称："));
    QCOMPARE(dialog->textValue(), QString());
    dialog->setTextValue(QStringLiteral("新名字.mp3"));
    dialog->accept();
    QCOMPARE(WaitForEnd(conflict.manager), DownloadState::Completed);
    QVERIFY(QFile::exists(QString::fromStdString(conflict.folder / "新名字.mp3")));
  }

  void aStoppedTaskCancelsTheOpenPrompt() {
    Conflict conflict;
    QVERIFY(conflict.Start());
    QTRY_VERIFY(OpenPrompt() != nullptr);
    conflict.manager.StopDownload();
    QCOMPARE(WaitForEnd(conflict.manager), DownloadState::Failed);
    QTRY_VERIFY(OpenPrompt() == nullptr);
    QCOMPARE(conflict.folder.Names(), std::vector<std::string>{"same.mp3"});
  }

  // Once the exit has begun no event loop will show a prompt: a question asked
  // then (from the engine's thread) is answered as cancelled at once, so the
  // exit never waits for the task's thread for ever.
  void aQuestionAfterShutdownIsCancelledAtOnce() {
    QWidget window;
    QtRenamePrompt prompt(&window);
    prompt.Shutdown();
    std::optional<Text> answer = Text("not asked");
    std::thread engineThread([&] { answer = prompt.AskNewFileName(); });
    engineThread.join();  // no event is processed meanwhile
    QVERIFY(!answer.has_value());
    QVERIFY(OpenPrompt() == nullptr);
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::RenamePromptTest)
#include "RenamePromptTest.moc"
