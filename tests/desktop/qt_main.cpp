#include <QCoreApplication>
#include <gtest/gtest.h>

// No window is shown: pictures are read with QImage, which needs no display.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
