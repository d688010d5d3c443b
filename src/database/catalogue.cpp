#include "database/catalogue.h"

#include <algorithm>
#include <array>

#include "platform/data_dir.h"
#include "shell/tlx.h"

namespace tlx::database {

ShareRecord DecodeShareRecord(const uint8_t* bytes) {
  ShareRecord r;
  r.name.assign(reinterpret_cast<const char*>(bytes), 24);
  std::replace(r.name.begin(), r.name.end(), '\0', ' ');
  r.sectorNo = platform::GetInt16(bytes + 24);
  r.indexCode = platform::GetInt16(bytes + 26);
  r.holding = platform::GetInt16(bytes + 28);
  r.cost = platform::GetInt16(bytes + 30);
  return r;
}

void EncodeShareRecord(const ShareRecord& r, uint8_t* bytes) {
  std::string name = r.name.substr(0, 24);
  name.resize(24, ' ');
  std::copy(name.begin(), name.end(), bytes);
  platform::PutInt16(bytes + 24, r.sectorNo);
  platform::PutInt16(bytes + 26, r.indexCode);
  platform::PutInt16(bytes + 28, r.holding);
  platform::PutInt16(bytes + 30, r.cost);
}

void ReadShareRecord(shell::Tlx& t) {
  std::array<uint8_t, kShareRecordLength> buf{};
  {
    platform::RecordFile file(t.Dir().Resolve(kShareCatalogue), kShareRecordLength);
    file.Read(std::max(t.ShareNo, 1), buf);
  }
  ShareRecord r = DecodeShareRecord(buf.data());
  t.ShareName = r.name.substr(0, 15);
  if (t.ShareNo >= 1 && t.ShareNo <= shell::kMaxShares) {
    t.ShareSectorNo[t.ShareNo] = r.sectorNo;
    t.ShareIndexCode[t.ShareNo] = r.indexCode;
    t.SharesHeld[t.ShareNo] = r.holding;
    t.HoldingCost[t.ShareNo] = r.cost;
  }
}

}  // namespace tlx::database
