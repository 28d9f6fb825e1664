// The COM tests' entry: the server is registered around the whole run.
#include <gtest/gtest.h>

#include "ComTestSupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ComEnvironment);
  return RUN_ALL_TESTS();
}
