// The signal files: names, record numbering, field layout, scaling and limits, reading and writing
// single records, runs of records and single fields.
#include "signals/signal_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/data_dir.h"
#include "support/test_system.h"
#include "support/temp_dir.h"

namespace tlx::signals {
namespace {

using testing::FileBytes;
using testing::Int16At;

TEST(SignalFileNameTest, BlockNumberWithoutSignOrBlanks) {
  EXPECT_EQ(SignalFileName(1), "\\T\\SIG1.T");
  EXPECT_EQ(SignalFileName(8), "\\T\\SIG8.T");
  EXPECT_EQ(SignalFileName(10), "\\T\\SIG10.T");
  EXPECT_EQ(SignalFileName(42), "\\T\\SIG42.T");
}

// A block holds 16 shares of 520 records, 8320 in all, and numbering restarts at 1 in the next
// block. Share 15, period 3 is 14 * 520 + 3 = 7283.
TEST(SignalRecordNoTest, BlocksAndRecordsOfShares) {
  struct Case {
    int share, period, block;
    int64_t record;
  };
  const Case cases[] = {
      {1, 1, 1, 1},      {1, 520, 1, 520},   {2, 1, 1, 521},    {15, 3, 1, 7283},   {16, 1, 1, 7801},
      {16, 520, 1, 8320}, {17, 1, 2, 1},      {18, 520, 2, 1040}, {32, 520, 2, 8320}, {33, 1, 3, 1},
      {128, 520, 8, 8320},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignalBlock(c.share), c.block) << c.share;
    EXPECT_EQ(SignalRecordNo(c.share, c.period), c.record) << c.share << "/" << c.period;
  }
}

// The base is the part of the record number that stays the same for a whole block, so a loop need
// only add 520 * s and p. Share 17, period 1 gives 8840 - 8840 + 1 = 1.
TEST(SignalRecordNoTest, RecordBaseGivesTheSameNumbers) {
  for (int s = 1; s <= 128; ++s) {
    const int b = SignalBlock(s);
    for (int p = 1; p <= 520; ++p) {
      ASSERT_EQ(520 * s + SignalRecordBase(b) + p, SignalRecordNo(s, p)) << s << "/" << p;
    }
  }
  EXPECT_EQ(SignalRecordBase(1), -520);
  EXPECT_EQ(SignalRecordBase(8), 7800 - 8320 * 8);
}

TEST(StoreFieldTest, ScalingRoundingAndLimits) {
  struct Case {
    int field;
    float value;
    int16_t stored;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {1, 123.4f, 1234},   {1, 0.25f, 2},        {1, 0.75f, 8},      {2, -0.25f, -2},   {3, -1.0f, -10},
      {3, 1.0f, 10},       {5, 5.0f, 50},        {10, 3276.7f, 32767}, {11, 5000.0f, 32767},
      {1, -5000.0f, -32768}, {1, inf, 32767},    {1, -inf, -32768},  {1, nan, 0},
      // trend and strength indices and the combined signal are stored as they are, rounded
      {7, 400.5f, 400},    {7, 401.5f, 402},     {8, -1000.0f, -1000}, {9, 24.0f, 24}, {8, 40000.0f, 32767},
      // the channel centre: below 1 as 0, above 3200 as 3200 x 10
      {4, 0.6f, 0},        {4, 0.999f, 0},       {4, 1.0f, 10},      {4, 123.4f, 1234}, {4, 3200.0f, 32000},
      {4, 3200.01f, 32000}, {4, 4000.0f, 32000}, {4, -7.0f, 0},      {4, nan, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StoreField(c.field, c.value, 0), c.stored) << c.field << " " << c.value;
}

TEST(SignalRecordTest, ValuesAsReadersUseThem) {
  SignalRecord r;
  for (int f = 1; f <= 11; ++f) r[f] = static_cast<int16_t>(100 * f + 5);
  EXPECT_FLOAT_EQ(r.Value(1, 0), 10.5f);
  EXPECT_FLOAT_EQ(r.Value(4, 0), 40.5f);
  EXPECT_FLOAT_EQ(r.Value(6, 0), 60.5f);
  EXPECT_FLOAT_EQ(r.Value(7, 0), 705.0f);
  EXPECT_FLOAT_EQ(r.Value(8, 0), 805.0f);
  EXPECT_FLOAT_EQ(r.Value(9, 0), 905.0f);
  EXPECT_FLOAT_EQ(r.Value(11, 0), 110.5f);
}

TEST(SignalRecordTest, ElevenLittleEndianFields) {
  SignalRecord r;
  // Both bytes of a field equal its number, which shows the field's place but not its byte order;
  // -10 in field 3 shows that, with the low byte 0xF6 first.
  for (int f = 1; f <= 11; ++f) r[f] = static_cast<int16_t>(f == 3 ? -10 : 0x0100 * f + f);
  uint8_t bytes[22];
  EncodeSignalRecord(r, bytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[4], 0xF6);  // -10
  EXPECT_EQ(bytes[5], 0xFF);
  EXPECT_EQ(bytes[20], 11);
  EXPECT_EQ(bytes[21], 11);
  SignalRecord back;
  DecodeSignalRecord(bytes, back);
  EXPECT_EQ(back, r);
}

// Declaration order matters: dir is built from tmp and channel from dir, and destruction runs the
// other way, so the channel goes before its directory.
class SignalChannelTest : public ::testing::Test {
 protected:
  std::filesystem::path PathOf(const char* name) { return tmp / name; }
  tlx::testing::TempDir tmp;
  platform::DataDir dir{tmp.Path()};
  SignalChannel channel{dir};
};

TEST_F(SignalChannelTest, MissingFileCreatedEmptyAndRecordsReadAsZeros) {
  OpenSignalFile(channel, 3);
  EXPECT_EQ(channel.OpenBlock(), 3);
  ASSERT_TRUE(std::filesystem::exists(PathOf("SIG3.T")));
  EXPECT_EQ(std::filesystem::file_size(PathOf("SIG3.T")), 0u);
  // Share 40 belongs to block 3, shares 33 to 48. Reading beyond the end of the file is no error
  // and gives a zero record.
  EXPECT_EQ(channel.Read(40, 17), SignalRecord{});
}

TEST_F(SignalChannelTest, LastRecordOfAFullFile) {
  OpenSignalFile(channel, 1);
  SignalRecord r;
  r[9] = 24;
  r[11] = -3;
  channel.Write(16, 520, r);
  std::string bytes = FileBytes(PathOf("SIG1.T"));
  // 8320 records of 22 bytes make 183040. Field 9 begins at byte 16 of its record and field 11 at
  // byte 20; the gap before the record must read as zeros.
  ASSERT_EQ(bytes.size(), 183040u);
  EXPECT_EQ(Int16At(bytes, (8320 - 1) * 22 + 16), 24);
  EXPECT_EQ(Int16At(bytes, (8320 - 1) * 22 + 20), -3);
  for (size_t i = 0; i < (8320 - 1) * 22; ++i) ASSERT_EQ(bytes[i], 0) << i;

  OpenSignalFile(channel, 2);
  channel.Write(17, 1, r);
  EXPECT_EQ(std::filesystem::file_size(PathOf("SIG2.T")), 22u);
  // Going back to block 1 shows that switching files kept the record.
  OpenSignalFile(channel, 1);
  EXPECT_EQ(channel.Read(16, 520), r);
}

TEST_F(SignalChannelTest, WritingSomeFieldsKeepsTheOthers) {
  OpenSignalFile(channel, 1);
  SignalRecord before;
  for (int f = 1; f <= 11; ++f) before[f] = static_cast<int16_t>(f * 11);
  channel.Write(5, 30, before);
  SignalRecord values;
  // Every field gets a new value here, so one written without being listed would show as a
  // negative number.
  for (int f = 1; f <= 11; ++f) values[f] = static_cast<int16_t>(-f);
  const int fields[] = {1, 2};
  channel.WriteFields(5, 30, fields, values);
  SignalRecord after = channel.Read(5, 30);
  EXPECT_EQ(after[1], -1);
  EXPECT_EQ(after[2], -2);
  for (int f = 3; f <= 11; ++f) EXPECT_EQ(after[f], f * 11) << f;
}

TEST_F(SignalChannelTest, ShareRecordsHeldInMemoryWriteOnlyTheChangedRun) {
  // Another share's records lie beyond this share's; the file ends in the middle of share 3.
  OpenSignalFile(channel, 1);
  SignalRecord mark;
  mark[1] = 77;
  channel.Write(3, 100, mark);
  for (int p = 1; p <= 5; ++p) channel.Write(2, p, mark);
  const std::string original = FileBytes(PathOf("SIG1.T"));

  // One record at a time ...
  std::string expected;
  {
    testing::WriteBytes(PathOf("SIG1.T"), original);
    OpenSignalFile(channel, 1);
    for (int p = 3; p <= 60; p += 3) {
      SignalRecord r = channel.Read(2, p);
      r[4] = static_cast<int16_t>(p);
      channel.Write(2, p, r);
    }
    expected = FileBytes(PathOf("SIG1.T"));
  }
  // ... and in memory.
  testing::WriteBytes(PathOf("SIG1.T"), original);
  OpenSignalFile(channel, 1);
  ShareSignals share;
  share.Load(channel, 2);
  EXPECT_EQ(share.At(4)[1], 77);
  EXPECT_EQ(share.At(6)[1], 0);
  for (int p = 3; p <= 60; p += 3) {
    share.At(p)[4] = static_cast<int16_t>(p);
    share.Touch(p);
  }
  share.Store(channel, 2);
  EXPECT_EQ(FileBytes(PathOf("SIG1.T")), expected);
  EXPECT_EQ(expected.size(), original.size());

  // A share past the end of the file grows it only to its last changed record.
  ShareSignals last;
  last.Load(channel, 16);
  last.At(7).Set(9, 19.0f, 0);
  last.Touch(7);
  last.Store(channel, 16);
  EXPECT_EQ(std::filesystem::file_size(PathOf("SIG1.T")), (520u * 15 + 7) * 22);
  EXPECT_EQ(channel.Read(16, 7)[9], 19);
  EXPECT_EQ(channel.Read(3, 100)[1], 77);
}

// Loading a share from an empty file must not make Store write zero records.
TEST_F(SignalChannelTest, NothingChangedNothingWritten) {
  OpenSignalFile(channel, 2);
  ShareSignals share;
  share.Load(channel, 20);
  share.Store(channel, 20);
  EXPECT_EQ(std::filesystem::file_size(PathOf("SIG2.T")), 0u);
}

}  // namespace
}  // namespace tlx::signals
