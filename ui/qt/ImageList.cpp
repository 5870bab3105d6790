#include "ImageList.h"

namespace brisko::ui {

int TImageList::Add(const QImage& image) {
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  if (!picture.isNull() && picture.size() != size_)
    picture = picture.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (picture.isNull()) {
    picture = QImage(size_, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
  }
  images_.push_back(picture);
  return Count() - 1;
}

QImage TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return images_[static_cast<std::size_t>(index)];
}

}  // namespace brisko::ui
