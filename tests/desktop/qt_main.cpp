#include <gtest/gtest.h>

#include <QCoreApplication>

// No window is shown: pictures are read with QImage, which needs no display.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
