// The streams that take none or only part of what a writer hands them, and
// the check that a writer of a stream answers false into each of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/ByteBuffer.h"
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "platform/Errors.h"
#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"
#include "tests/support/HostFiles.h"
#include "tests/support/Programs.h"

namespace TestStreams {

using Writer = std::function<bool(IIOStream&)>;

// What the writer writes into a memory stream, where it must answer true.
inline std::string Written(const Writer& write) {
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  EXPECT_TRUE(write(out)) << "into a memory stream that takes every byte";
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

// Runs the writer into a memory stream that reads, a closed one, a file
// opened for reading, a file on a full disk, and a file that the host lets
// grow to half of what the writer writes (in a program of its own, which the
// limit is set for): it must answer false into each. The writer writes at
// least two bytes. Answers the bytes that reached the last file, which were
// cut at the limit.
inline std::string ExpectRefusedEverywhere(const Writer& write) {
  const std::string whole = Written(write);
  EXPECT_GE(whole.size(), 2u);

  {
    SCOPED_TRACE("a memory stream that reads");
    MemoryStream reading(whole.data(), static_cast<std::uint32_t>(whole.size()), 1);
    EXPECT_FALSE(write(reading));
  }
  {
    SCOPED_TRACE("a closed memory stream");
    ByteBuffer bytes;
    MemoryStream closed(bytes, 2);
    closed.Close();
    EXPECT_FALSE(write(closed));
    EXPECT_EQ(bytes.Size(), 0u);
  }

  Platform::Test::TempFolder folder;
  EXPECT_FALSE(folder.Host().empty());
  {
    SCOPED_TRACE("a file opened for reading");
    EXPECT_TRUE(folder.WriteFile("read.dat", "kept"));
    Vek::IO::FileStream reading(folder.Windows("read.dat").c_str(), 1);
    EXPECT_TRUE(reading.IsOpen());
    EXPECT_FALSE(write(reading));
    reading.Close();
    EXPECT_EQ(TestFiles::ReadHostFile(folder.Host() + "/read.dat"), "kept");
  }
  {
    SCOPED_TRACE("a file on a full disk");
    Vek::IO::FileStream full(folder.Windows("full.dat").c_str(), 2);
    EXPECT_TRUE(full.IsOpen());
    Platform::Faults::Fail("WriteFile", ERROR_DISK_FULL, Platform::Faults::kAlways);
    EXPECT_FALSE(write(full));
    Platform::Faults::ClearAll();
  }

  SCOPED_TRACE("a file the host lets grow only to a limit");
  const std::size_t limit = whole.size() / 2;
  const std::string name = folder.Windows("limited.dat");
  TestPrograms::Programs programs;
  const pid_t program = programs.Start([&] {
    if (!TestPrograms::LimitFileSize(limit)) return 1;
    Vek::IO::FileStream out(name.c_str(), 2);
    if (!out.IsOpen()) return 3;
    return write(out) ? 2 : 0;
  });
  EXPECT_GT(program, 0);
  EXPECT_EQ(programs.Wait(program), 0) << "1: no limit; 2: answered true; 3: not opened";
  const std::string cut = TestFiles::ReadHostFile(folder.Host() + "/limited.dat");
  EXPECT_EQ(cut, whole.substr(0, limit)) << "the file holds what the host let through";
  return cut;
}

}  // namespace TestStreams
