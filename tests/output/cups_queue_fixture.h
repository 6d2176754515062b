#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/printer/cups_library.h"
#include "tests/output/private_cups.h"

namespace reader::testing_support {

// A test on the process's private scheduler with a raw queue of its own, named after the test;
// skipped where the scheduler cannot run, failed where its set-up fails.
class CupsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    bool setUpFault = false;
    cups_ = SharedPrivateCups(&why, &setUpFault);
    if (cups_ == nullptr) {
      ASSERT_FALSE(setUpFault) << "the private CUPS scheduler: " << why;
      GTEST_SKIP() << "no private CUPS scheduler: " << why;
    }
    queue_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(cups_->AddRawQueue(queue_)) << cups_->ErrorLog();
  }
  PrivateCups* cups_ = nullptr;
  std::string queue_;
  CupsLibrary library_;
};

}  // namespace reader::testing_support
