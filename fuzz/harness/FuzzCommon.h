// What every fuzz harness shares: a private scratch folder for the files a
// harness writes, a quiet console, and the splitting of one input into the
// several files a run reads.
//
// The harnesses are inline functions in headers so that the libFuzzer
// programs (built with clang, see fuzz/CMakeLists.txt) and the corpus replay
// test (tests/fuzzreplay, built with the project) compile the same code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/Console.h"
#include "support/Stop.h"

namespace fuzzharness {

// A folder of this process under the system's temporary folder, made on
// first use and removed with its contents when the process ends normally.
class ScratchFolder {
 public:
  ScratchFolder() {
    // A new folder under a random name: create_directory fails on one that
    // is there already.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto p = std::filesystem::temp_directory_path() / ("quorvfuzz." + std::to_string(random() % 1000000000u));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path_ = p.generic_string();
    }
    if (path_.empty()) throw std::runtime_error("cannot make a scratch folder");
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Removes everything in the folder (what the last input left behind).
  void Clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }

 private:
  std::string path_;
};

inline ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Splits `input` at each form feed (byte 12) into at most `maxParts` parts;
// the last part keeps any further form feeds. An input without one is one
// part.
inline std::vector<std::string_view> SplitParts(std::string_view input, size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    size_t cut = input.find('\f');
    if (cut == std::string_view::npos) break;
    parts.push_back(input.substr(0, cut));
    input.remove_prefix(cut + 1);
  }
  parts.push_back(input);
  return parts;
}

// Runs `body` with the console captured and never waiting for a key; a stop
// of the run (RunStop) is a normal end for a bad input and is swallowed.
// Any other exception leaves, so that the fuzzer (or the replay test)
// reports it: the programs must never end in an internal error.
template <typename Body>
void RunQuietly(const char* programName, Body&& body) {
  static std::string out, err;
  out.clear();
  err.clear();
  SetProgramName(programName);
  Console& con = Con();
  con.SetInteractive(false);
  con.SetColorsEnabled(false);
  con.CaptureTo(&out, &err);
  // With QUORV_FUZZ_SHOW set, what the run wrote on the console is shown
  // after it (for looking into one input).
  struct Restore {
    Console& c;
    ~Restore() {
      c.CaptureTo(nullptr, nullptr);
      if (std::getenv("QUORV_FUZZ_SHOW") != nullptr) {
        std::fprintf(stderr, "--- console:\n%s--- errors:\n%s--- files:", out.c_str(), err.c_str());
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Scratch().Path(), ec))
          std::fprintf(stderr, " %s", e.path().filename().string().c_str());
        std::fprintf(stderr, "\n");
      }
    }
  } restore{con};
  try {
    body();
  } catch (const RunStop&) {
    // A bad input stops the run: an expected outcome.
  }
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzharness
