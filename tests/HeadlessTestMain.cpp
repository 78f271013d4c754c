// Entry of the test programs without a Qt application: the headless platforms unless the environment
// names others, then every test.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

int main(int argc, char** argv) {
  testing_support::UseHeadlessDefaults();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
