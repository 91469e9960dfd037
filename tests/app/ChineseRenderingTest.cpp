// Under a real X server: the window's Chinese texts are drawn with real glyphs,
// not the boxes a missing font gives. Boxes all look alike; glyphs do not.
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

#include "app/Program.h"

namespace lumiq {

class ChineseRenderingTest : public QObject {
  Q_OBJECT

  static QImage Draw(const QFont& font, const QString& text) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
  }

 private slots:
  void chineseTextIsDrawnWithGlyphs() {
    Program program(ProgramSettings{"https://127.0.0.1:1", "https://127.0.0.1:1/n", "/tmp"});
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage shot = window.grab().toImage();
    QCOMPARE(shot.size(), QSize(1033, 505));

    auto* caption = window.findChild<QLabel*>(QStringLiteral("标签1"));
    QVERIFY(caption);
    const QFont font = caption->font();
    QVERIFY2(QFontMetrics(font).inFont(QChar(0x4E2D)), "no font on this machine holds 中");
    QImage zhong = Draw(font, QStringLiteral("中"));
    QImage wen = Draw(font, QStringLiteral("文"));
    QVERIFY2(zhong != wen, "中 and 文 look the same: both are boxes");
    QVERIFY(zhong != Draw(font, QString()));

    // The caption's own pixels hold ink.
    QImage label = shot.copy(caption->geometry());
    bool ink = false;
    for (int y = 0; y < label.height() && !ink; ++y)
      for (int x = 0; x < label.width() && !ink; ++x) ink = qGray(label.pixel(x, y)) < 100;
    QVERIFY(ink);
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::ChineseRenderingTest)
#include "ChineseRenderingTest.moc"
