// Replays the kept fuzz inputs: every file of fuzz/corpus/<harness>/ and
// fuzz/crashes/<harness>/ goes once through the same harness function that
// the fuzz program runs. No new inputs are made here; the point is that each
// input the fuzzing kept (those that reached new code, and those that once
// crashed) still ends in a normal finish or a stop of the run. Under the
// sanitizer build a memory or undefined-behaviour fault aborts the test;
// an exception other than a stop of the run fails it, naming the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness/DataReaderHarness.h"
#include "fuzz/harness/DesignReadersHarness.h"
#include "fuzz/harness/TallonResultsHarness.h"

namespace {

namespace fs = std::filesystem;

using Harness = int (*)(const uint8_t*, size_t);

std::vector<fs::path> InputsOf(const std::string& harness) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "crashes"}) {
    const fs::path dir = fs::path(SOURCE_DIR) / "fuzz" / kind / harness;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs every kept input of `harness`; returns how many there were.
size_t Replay(const std::string& harness, Harness run) {
  const std::vector<fs::path> files = InputsOf(harness);
  for (const fs::path& file : files) {
    const std::string input = Bytes(file);
    try {
      run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << file << " ends in an exception: " << e.what();
    } catch (...) {
      ADD_FAILURE() << file << " ends in an exception of an unknown kind";
    }
  }
  return files.size();
}

TEST(FuzzReplay, TallonResultsReader) {
  EXPECT_GT(Replay("tallon_results", fuzzharness::FuzzTallonResults), 0u);
}

TEST(FuzzReplay, DesignReaders) {
  EXPECT_GT(Replay("design_readers", fuzzharness::FuzzDesignReaders), 0u);
}

TEST(FuzzReplay, DataReaderWithFixedDesigns) {
  EXPECT_GT(Replay("data_reader", fuzzharness::FuzzDataReader), 0u);
}

}  // namespace
