// Replays every kept input of one fuzz target (its seed corpus and the inputs that once found a fault)
// through the target itself, in the ordinary build: a broken property aborts the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Every regular file in folder, sorted by name; none when the folder does not exist.
std::vector<std::filesystem::path> kept_inputs(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Runs the target over each file of folder, naming the file first so that an abort says which one.
void replay(const std::filesystem::path& folder) {
  for (const auto& file : kept_inputs(folder)) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
    // A null pointer for an empty input, as the fuzzer may pass.
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  }
}

TEST(FuzzReplay, SeedCorpusKeepsEveryProperty) {
  ASSERT_FALSE(kept_inputs(FUZZ_CORPUS_DIR).empty()) << FUZZ_CORPUS_DIR << " holds no seeds";
  replay(FUZZ_CORPUS_DIR);
}

TEST(FuzzReplay, InputsThatOnceFoundAFaultStayMended) {
  if (kept_inputs(FUZZ_REGRESSION_DIR).empty()) {
    GTEST_SKIP() << "nothing to replay: no input has been kept in " << FUZZ_REGRESSION_DIR;
  }
  replay(FUZZ_REGRESSION_DIR);
}

}  // namespace
