// The cache of fetched element files on its own: where it lives, what a
// stored copy reads back as, and the states a run that died can leave.
#include "input/element_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/run_program.h"

namespace tletrack::cli {
namespace {

using testing_support::Slurp;

const char* const kUrl = "https://127.0.0.1/elements.tle";

class ElementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "tletrack_entry_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern + "/tletrack";
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(directory_).parent_path());
  }

  std::unique_ptr<CacheEntry> Open() const {
    std::string error;
    auto entry = CacheEntry::Open(directory_, kUrl, nullptr, &error);
    EXPECT_TRUE(entry) << error;
    return entry;
  }

  // Stores `body` with the given record through the entry.
  void Store(CacheEntry* entry, const std::string& body, const CachedCopy& copy) const {
    std::string temporary, error;
    int fd = -1;
    ASSERT_TRUE(entry->NewTemporary(&temporary, &fd, &error)) << error;
    ASSERT_EQ(::write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
    ::close(fd);
    ASSERT_TRUE(entry->Commit(temporary, copy, &error)) << error;
  }

  std::string RecordPath() const { return directory_ + "/" + CacheKey(kUrl) + ".record"; }

  std::string directory_;
};

TEST_F(ElementCacheTest, AStoredCopyReadsBackWithItsValidators) {
  auto entry = Open();
  EXPECT_FALSE(entry->Read().present);
  Store(entry.get(), "body\n", {true, 1797900000, "\"v1\"", "Tue, 22 Dec 2026 01:00:00 GMT"});
  const CachedCopy copy = entry->Read();
  EXPECT_TRUE(copy.present);
  EXPECT_EQ(copy.fetched, 1797900000);
  EXPECT_EQ(copy.etag, "\"v1\"");
  EXPECT_EQ(copy.last_modified, "Tue, 22 Dec 2026 01:00:00 GMT");
  EXPECT_EQ(Slurp(entry->body_path()), "body\n");
  EXPECT_EQ(entry->body_path(), directory_ + "/" + CacheKey(kUrl) + ".elements");
  // A confirmation changes the record, not the body.
  std::string error;
  ASSERT_TRUE(entry->Confirm({true, 1797910000, "\"v1\"", ""}, &error)) << error;
  EXPECT_EQ(entry->Read().fetched, 1797910000);
  EXPECT_EQ(entry->Read().last_modified, "");
  EXPECT_EQ(Slurp(entry->body_path()), "body\n");
}

TEST_F(ElementCacheTest, ARecordOfAnotherUrlWithTheSameHashIsNoCopy) {
  auto entry = Open();
  Store(entry.get(), "body\n", {true, 1797900000, "", ""});
  std::ofstream(RecordPath()) << "url https://127.0.0.1/other.tle\nfetched 1797900000\n";
  EXPECT_FALSE(entry->Read().present);
}

TEST_F(ElementCacheTest, ABodyWhoseRecordWasLostCountsFromItsFileTime) {
  auto entry = Open();
  Store(entry.get(), "body\n", {true, 1797900000, "\"v1\"", ""});
  std::filesystem::remove(RecordPath());
  const CachedCopy copy = entry->Read();
  EXPECT_TRUE(copy.present);
  EXPECT_EQ(copy.etag, "");  // validators of unknown age are not sent
  const auto written = std::filesystem::last_write_time(entry->body_path());
  EXPECT_EQ(copy.fetched, std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::file_clock::to_sys(written).time_since_epoch())
                              .count());
}

TEST_F(ElementCacheTest, ANewDownloadClearsWhatADeadRunLeft) {
  auto entry = Open();
  const std::string leftover = directory_ + "/" + CacheKey(kUrl) + ".part.abcdef";
  const std::string other = directory_ + "/0000000000000000.part.abcdef";
  std::ofstream(leftover) << "half a body";
  std::ofstream(other) << "another URL's download";
  std::string temporary, error;
  int fd = -1;
  ASSERT_TRUE(entry->NewTemporary(&temporary, &fd, &error)) << error;
  ::close(fd);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(temporary));
}

TEST(CacheDirectory, IsUnderAnAbsoluteXdgCacheHomeOrElseUnderHome) {
  const struct {
    std::optional<std::string> xdg, home;
    const char* expected;  // nullptr: no directory
  } cases[] = {
      {"/var/cache/user", "/home/user", "/var/cache/user/tletrack"},
      {"relative/cache", "/home/user", "/home/user/.cache/tletrack"},
      {std::nullopt, "/home/user", "/home/user/.cache/tletrack"},
      {"", "/home/user", "/home/user/.cache/tletrack"},
      {std::nullopt, std::nullopt, nullptr},
  };
  const char* old_xdg = std::getenv("XDG_CACHE_HOME");
  const char* old_home = std::getenv("HOME");
  const std::optional<std::string> saved_xdg =
      old_xdg ? std::optional<std::string>(old_xdg) : std::nullopt;
  const std::optional<std::string> saved_home =
      old_home ? std::optional<std::string>(old_home) : std::nullopt;
  auto set = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const auto& c : cases) {
    set("XDG_CACHE_HOME", c.xdg);
    set("HOME", c.home);
    std::string directory, error;
    const bool found = CacheDirectory(&directory, &error);
    EXPECT_EQ(found, c.expected != nullptr) << (c.xdg ? *c.xdg : "unset");
    if (found && c.expected) {
      EXPECT_EQ(directory, c.expected);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  set("XDG_CACHE_HOME", saved_xdg);
  set("HOME", saved_home);
}

TEST(CacheKey, IsSixteenHexDigitsThatDifferForDifferentUrls) {
  const std::string a = CacheKey("https://127.0.0.1/a.tle");
  const std::string b = CacheKey("https://127.0.0.1/b.tle");
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, CacheKey("https://127.0.0.1/a.tle"));
  // Published 64-bit FNV-1a values: the offset basis (nothing hashed) and "a".
  EXPECT_EQ(CacheKey(""), "cbf29ce484222325");
  EXPECT_EQ(CacheKey("a"), "af63dc4c8601ec8c");
}

}  // namespace
}  // namespace tletrack::cli
