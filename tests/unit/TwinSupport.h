// Documents written by the tests themselves in several formats, measured as batch measures them:
// shapes, objects that are not curves, length and net area, from the tools' models.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BatchWorker.h"

class TwinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("ralo-twin-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "root");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::vector<cli::BatchRow> Measure(const std::string& path) {
    cli::DocumentMeasurer m((dir / "root").string());
    return m.Measure(path);
  }

  // The two files measure alike within the relative tolerance.
  void ExpectTwins(const std::string& a, const std::string& b, double tolerance) {
    const auto ra = Measure(a), rb = Measure(b);
    ASSERT_EQ(ra.size(), 1u);
    ASSERT_EQ(rb.size(), 1u);
    ASSERT_TRUE(ra[0].Measured()) << ra[0].error;
    ASSERT_TRUE(rb[0].Measured()) << rb[0].error;
    EXPECT_EQ(*ra[0].shapes, *rb[0].shapes);
    EXPECT_EQ(*ra[0].notCurves, *rb[0].notCurves);
    auto near = [&](double x, double y, const char* what) {
      EXPECT_LE(std::fabs(x - y), tolerance * std::max(std::fabs(x), std::fabs(y))) << what << ": " << x << " vs " << y;
    };
    near(*ra[0].length, *rb[0].length, "length");
    near(*ra[0].area, *rb[0].area, "area");
  }

  std::filesystem::path dir;
};
