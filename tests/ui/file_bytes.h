#pragma once

// Writing and reading a file's raw bytes in the window tests, by the QString paths the
// window itself takes.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <string>

namespace kirlator::ui {

inline void WriteBytes(const QString& path, const std::string& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
}

// "<missing>" when the file cannot be opened, so a check tells an absent file from an
// empty one.
inline std::string ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

}  // namespace kirlator::ui
