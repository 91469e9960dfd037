#pragma once
// Texts cross to and from Qt's widgets as UTF-8.
#include <QString>

#include "text/CharsetConvert.h"

namespace lumiq {

inline QString ToQString(std::string_view gbk) { return QString::fromStdString(GbkToUtf8(gbk)); }
inline Text FromQString(const QString& text) { return Utf8ToGbk(text.toStdString()); }

}  // namespace lumiq
