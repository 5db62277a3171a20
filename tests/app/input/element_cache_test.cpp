// The cache of fetched element files on its own: where it lives, what a
// stored copy reads back as, and the states a run that died can leave.
#include "input/element_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "support/run_program.h"
#include "support/temp_file.h"

namespace tletrack::cli {
namespace {

using testing_support::Slurp;

const char* const kUrl = "https://127.0.0.1/elements.tle";

// What a caller stores: the record's size and hash are the entry's own work.
CachedCopy Copy(std::int64_t fetched, const std::string& etag, const std::string& last_modified) {
  CachedCopy copy;
  copy.present = true;
  copy.fetched = fetched;
  copy.etag = etag;
  copy.last_modified = last_modified;
  return copy;
}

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

  // The entry, locked.
  std::unique_ptr<CacheEntry> Open() const {
    std::string error;
    EXPECT_TRUE(PrepareCacheDirectory(directory_, &error)) << error;
    auto entry = std::make_unique<CacheEntry>(directory_, kUrl);
    EXPECT_EQ(entry->TakeLock(1, nullptr, &error), CacheEntry::Lock::held) << error;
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
  Store(entry.get(), "body\n", Copy(1797900000, "\"v1\"", "Tue, 22 Dec 2026 01:00:00 GMT"));
  const CachedCopy copy = entry->Read();
  EXPECT_TRUE(copy.present);
  EXPECT_EQ(copy.fetched, 1797900000);
  EXPECT_EQ(copy.etag, "\"v1\"");
  EXPECT_EQ(copy.last_modified, "Tue, 22 Dec 2026 01:00:00 GMT");
  EXPECT_EQ(Slurp(entry->body_path()), "body\n");
  EXPECT_EQ(entry->body_path(), directory_ + "/" + CacheKey(kUrl) + ".elements");
  // A confirmation changes the record, not the body.
  std::string error;
  CachedCopy confirmed = entry->Read();
  confirmed.fetched = 1797910000;
  confirmed.last_modified = "";
  ASSERT_TRUE(entry->Confirm(confirmed, &error)) << error;
  EXPECT_EQ(entry->Read().fetched, 1797910000);
  EXPECT_EQ(entry->Read().last_modified, "");
  EXPECT_EQ(Slurp(entry->body_path()), "body\n");
}

TEST_F(ElementCacheTest, ARecordOfAnotherUrlWithTheSameHashIsNoCopy) {
  auto entry = Open();
  Store(entry.get(), "body\n", Copy(1797900000, "", ""));
  std::ofstream(RecordPath()) << "url https://127.0.0.1/other.tle\nfetched 1797900000\n";
  EXPECT_FALSE(entry->Read().present);
}

TEST_F(ElementCacheTest, ABodyThatDoesNotMatchItsRecordIsNoCopy) {
  const std::string body = "1 25544U\n2 25544\n";
  const struct {
    const char* name;
    std::function<void(const std::string& body_path, const std::string& record_path)> damage;
  } cases[] = {
      {"cut to half",
       [&](const std::string& path, const std::string&) {
         std::filesystem::resize_file(path, body.size() / 2);
       }},
      {"one byte changed",
       [&](const std::string& path, const std::string&) {
         std::string changed = body;
         changed[2] = '3';
         std::ofstream(path, std::ios::binary) << changed;
       }},
      {"record lost",
       [](const std::string&, const std::string& record) { std::filesystem::remove(record); }},
      {"a link to the same text",
       [&](const std::string& path, const std::string&) {
         const std::string elsewhere = path + ".elsewhere";
         std::ofstream(elsewhere, std::ios::binary) << body;
         std::filesystem::remove(path);
         std::filesystem::create_symlink(elsewhere, path);
       }},
      {"a FIFO",
       [](const std::string& path,
          const std::string&) {  // would block a reader that waited on it
         std::filesystem::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       }},
  };
  for (const auto& c : cases) {
    auto entry = Open();
    Store(entry.get(), body, Copy(1797900000, "\"v1\"", ""));
    int fd = -1;
    ASSERT_TRUE(entry->Read(&fd).present) << c.name;
    EXPECT_EQ(Slurp("/dev/fd/" + std::to_string(fd)), body);
    ::close(fd);
    c.damage(entry->body_path(), RecordPath());
    fd = -1;
    const CachedCopy copy = entry->Read(&fd);
    EXPECT_FALSE(copy.present) << c.name;
    EXPECT_TRUE(copy.damaged) << c.name;
    EXPECT_EQ(copy.etag, "") << c.name;  // no validators for a body that is not this one
    EXPECT_EQ(fd, -1) << c.name;
    std::filesystem::remove(entry->body_path());
    std::filesystem::remove(entry->body_path() + ".elsewhere");
  }
}

TEST_F(ElementCacheTest, ARecordWithoutTheCheckIsNoCopyButNoDamageEither) {
  auto entry = Open();
  Store(entry.get(), "body\n", Copy(1797900000, "\"v1\"", ""));
  std::ofstream(RecordPath()) << "url " << kUrl << "\nfetched 1797900000\netag \"v1\"\n";
  const CachedCopy copy = entry->Read();
  EXPECT_FALSE(copy.present);
  EXPECT_FALSE(copy.damaged);
  EXPECT_EQ(copy.etag, "");
}

TEST_F(ElementCacheTest, TheCopyHandedOutIsTheOneCheckedWhateverReplacesItLater) {
  auto entry = Open();
  Store(entry.get(), "first\n", Copy(1797900000, "", ""));
  int fd = -1;
  ASSERT_TRUE(entry->Read(&fd).present);
  Store(entry.get(), "second\n", Copy(1797900001, "", ""));
  EXPECT_EQ(Slurp("/dev/fd/" + std::to_string(fd)), "first\n");
  ::close(fd);
  EXPECT_EQ(entry->Read().fetched, 1797900001);
}

TEST_F(ElementCacheTest, ALockHeldElsewhereIsWaitedForOnlyAsLongAsAsked) {
  auto holder = Open();
  CacheEntry other(directory_, kUrl);
  int waited = 0;
  std::string error;
  EXPECT_EQ(other.TakeLock(
                0.2, [&waited] { ++waited; }, &error),
            CacheEntry::Lock::timed_out);
  EXPECT_EQ(waited, 1);
  holder.reset();  // released
  EXPECT_EQ(other.TakeLock(
                0.2, [&waited] { ++waited; }, &error),
            CacheEntry::Lock::held);
  EXPECT_EQ(waited, 1);  // free at once: nothing said
}

TEST(CacheFolder, OnlyTheUsersOwnFolderThatNoOneElseMayWriteHoldsTheCache) {
  const uid_t user = 1000;
  const struct {
    uid_t owner;
    mode_t mode;
    const char* problem;  // empty: usable
  } cases[] = {
      {1000, S_IFDIR | 0700, ""},
      {1000, S_IFDIR | 0755, ""},
      {1000, S_IFDIR | 0500, ""},  // read-only: used for its copies
      {0, S_IFDIR | 0700, "belongs to another user"},
      {1001, S_IFDIR | 0700, "belongs to another user"},
      {1000, S_IFDIR | 0770,
       "may be written by users other than its owner (chmod go-w mends that)"},
      {1000, S_IFDIR | 0702,
       "may be written by users other than its owner (chmod go-w mends that)"},
      {1000, S_IFDIR | 01777,
       "may be written by users other than its owner (chmod go-w mends that)"},
      {1000, S_IFREG | 0600, "is not a directory"},
  };
  for (const auto& c : cases) {
    struct stat folder {};
    folder.st_uid = c.owner;
    folder.st_mode = c.mode;
    EXPECT_EQ(CacheFolderProblem(folder, user), c.problem) << c.owner << " " << std::oct << c.mode;
  }
}

TEST(HashFile, GivesThePublishedSha256) {
  const struct {
    std::string text;
    const char* sha256;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    testing_support::TempFile file(c.text);
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    std::int64_t size = -1;
    std::string sha256;
    ASSERT_TRUE(HashFile(fd, &size, &sha256));
    ::close(fd);
    EXPECT_EQ(size, static_cast<std::int64_t>(c.text.size()));
    EXPECT_EQ(sha256, c.sha256);
  }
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
