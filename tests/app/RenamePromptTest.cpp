// The rename prompt on the real window, asked from the engine's thread.
#include <QInputDialog>
#include <QtTest>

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
    test::FileServer server(test::PatternContent(3000));
    test::TempDir folder;
    test::WriteWholeFile(folder / "same.mp3", "old");
    QWidget window;
    QtRenamePrompt prompt(&window);
    DownloadEngine engine;
    DownloadManager manager(engine, folder.Path(), &prompt, {1000, 50, 1});
    QVERIFY(manager.AddDownload(server.Url(), folder / "same.mp3", true));
    QTRY_VERIFY(OpenPrompt() != nullptr);
    QInputDialog* dialog = OpenPrompt();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("新文件重名"));
    QCOMPARE(dialog->labelText(), QStringLiteral("发现重名文件,请输入新文件名称："));
    QCOMPARE(dialog->textValue(), QString());
    dialog->setTextValue(QStringLiteral("新名字.mp3"));
    dialog->accept();
    QCOMPARE(WaitForEnd(manager), DownloadState::Completed);
    QVERIFY(QFile::exists(QString::fromStdString(folder / "新名字.mp3")));
    engine.DestroyDownloadObject();
  }

  void aStoppedTaskCancelsTheOpenPrompt() {
    test::FileServer server(test::PatternContent(3000));
    test::TempDir folder;
    test::WriteWholeFile(folder / "same.mp3", "old");
    QWidget window;
    QtRenamePrompt prompt(&window);
    DownloadEngine engine;
    DownloadManager manager(engine, folder.Path(), &prompt, {1000, 50, 1});
    QVERIFY(manager.AddDownload(server.Url(), folder / "same.mp3", true));
    QTRY_VERIFY(OpenPrompt() != nullptr);
    manager.StopDownload();
    QCOMPARE(WaitForEnd(manager), DownloadState::Failed);
    QTRY_VERIFY(OpenPrompt() == nullptr);
    QCOMPARE(folder.Names(), std::vector<std::string>{"same.mp3"});
    engine.DestroyDownloadObject();
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::RenamePromptTest)
#include "RenamePromptTest.moc"
