#include "app/StartupSequence.h"

#include <QImage>
#include <QPushButton>

#include "app/QtText.h"
#include "startup/PictureDecoder.h"
#include "startup/VersionGate.h"
#include "startup/VersionResource.h"
#include "text/UnseenCharacters.h"

namespace lumiq {

StartupSequence::StartupSequence(const MainWindowForm& form, Text announcementUrl, Shell& shell,
                                 QObject* parent)
    : QObject(parent), form_(form), announcementUrl_(std::move(announcementUrl)), shell_(shell) {}

void StartupSequence::Start() {
  fetches_.Run<Announcement>(
      "lumiq-notice",
      [url = announcementUrl_](Cancellation* cancel) { return ReadAnnouncement(url, cancel); },
      [this](Announcement fields) { OnAnnouncementRead(std::move(fields)); });
}

void StartupSequence::Cancel() {
  cancelled_ = true;
  fetches_.CancelAll();
  if (notice_) notice_->deleteLater();
}

void StartupSequence::OnAnnouncementRead(Announcement fields) {
  fields_ = std::move(fields);
  // Plain text on one line each: a line break would draw two clipped lines,
  // a direction override would reorder what follows it.
  form_.statusParts[1]->setText(ToQString(BlankUnseenCharacters(AnnouncedVersionText(fields_))));
  form_.statusParts[3]->setText(ToQString(BlankUnseenCharacters(fields_.notes)));
  fetches_.Run<ByteSet>(
      "lumiq-picture",
      [fields = fields_](Cancellation* cancel) { return FetchAnnouncedPicture(fields, cancel); },
      [this](ByteSet picture) { ShowPicture(picture); });
  emit announcementShown();
  RunGate();
}

void StartupSequence::ShowPicture(const ByteSet& bytes) {
  std::optional<DecodedPicture> picture = DecodePicture(bytes);
  if (!picture) {
    form_.pictureBox->clear();
    return;
  }
  QImage image(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
               QImage::Format_RGBA8888);
  // Fitted into the box with its aspect kept, centred.
  QImage fitted = image.scaled(form_.pictureBox->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  form_.pictureBox->setScaledContents(false);
  form_.pictureBox->setAlignment(Qt::AlignCenter);
  form_.pictureBox->setPixmap(QPixmap::fromImage(fitted));
}

void StartupSequence::OpenAnnouncedAddress() { OpenWebAddress(shell_, fields_.openAddress); }

void StartupSequence::RunGate() {
  OpenAnnouncedAddress();  // at every start, whatever the versions
  Text ignored;
  if (DecideVersion(fields_.latestVersion, OwnFileVersion({}, &ignored, false)) == GateDecision::GoOn) {
    emit gatePassed();
    return;
  }
  const QString notice = ToQString(GateNoticeText());
  notice_ = new QMessageBox(QMessageBox::NoIcon, notice, notice, QMessageBox::Yes | QMessageBox::No);
  notice_->setObjectName(QStringLiteral("版本提示"));
  notice_->setTextFormat(Qt::PlainText);
  notice_->setAttribute(Qt::WA_DeleteOnClose);
  // The program's windows take no input meanwhile. open() would make the box
  // window-modal whatever was set here, and a box without a parent would then
  // block nothing: it is shown instead.
  notice_->setWindowModality(Qt::ApplicationModal);
  notice_->button(QMessageBox::Yes)->setText(QStringLiteral("是"));
  notice_->button(QMessageBox::No)->setText(QStringLiteral("否"));
  QMessageBox* box = notice_;
  connect(box, &QMessageBox::finished, this, [this, box](int) {
    if (cancelled_) return;
    if (box->standardButton(box->clickedButton()) == QMessageBox::Yes)
      OpenWebAddress(shell_, fields_.updateAddress);
    emit programEnding();
  });
  notice_->show();
}

}  // namespace lumiq
