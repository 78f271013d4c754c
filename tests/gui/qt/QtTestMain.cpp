// Entry of the Qt binding tests: one QApplication for the process, on the offscreen platform unless
// the environment names another.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/TestSupport.h"
#include <cstdlib>

int main(int argc, char** argv) {
  testing_support::UseHeadlessDefaults();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
